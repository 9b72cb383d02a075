// Once the window is closed, every wait of the front end gives up at once.
#include <gtest/gtest.h>

#include "app/base/close_request.h"
#include "front/menu.h"
#include "front/name_entry.h"
#include "front/score_table.h"
#include "key_script.h"
#include "menu_test_support.h"
#include "support/headless.h"

namespace {

void no_redraw(const NameEntry&) {}

// The window closes in the test; the next test starts with it open again.
class FrontAfterClose : public ::testing::Test {
 protected:
  void SetUp() override {
    install_key_script(&keys_);
    release_all_input();
    on_close_button();
  }
  void TearDown() override {
    remove_key_script();
    clear_close_request();
  }
  KeyScript keys_;
};

TEST_F(FrontAfterClose, EveryWaitThrows) {
  keys_.batches = {{}, {}};

  NameEntry entry;
  EXPECT_THROW(read_name(entry, no_redraw), CloseRequested);
  EXPECT_THROW(wait_for_fresh_key(), CloseRequested);

  BitmapPtr target = make_test_bitmap(100, 100);
  Menu menu;
  MenuScript script;
  script.frames = {{}};
  EXPECT_THROW(script.run(&menu, target.get()), CloseRequested);
  EXPECT_EQ(script.frames_presented, 0);
}

}  // namespace
