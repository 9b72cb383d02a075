// Once the window is closed, every wait of the front end gives up at once.
// Its own binary: the close request cannot be taken back.
#include <gtest/gtest.h>

#include "app/close_request.h"
#include "front/menu.h"
#include "front/name_entry.h"
#include "front/score_table.h"
#include "key_script.h"
#include "menu_test_support.h"
#include "support/headless.h"

namespace {

void no_redraw(const NameEntry&) {}

TEST(FrontAfterClose, EveryWaitThrows) {
  KeyScript keys;
  keys.batches = {{}, {}};
  install_key_script(&keys);
  release_all_input();
  on_close_button();

  NameEntry entry;
  EXPECT_THROW(read_name(entry, no_redraw), CloseRequested);
  EXPECT_THROW(wait_for_fresh_key(), CloseRequested);

  BitmapPtr target = make_test_bitmap(100, 100);
  MenuPtr menu(menu_create(nullptr));
  menu->flags = MENU_KEYBOARD;
  MenuScript script;
  script.frames = {{}};
  EXPECT_THROW(script.run(menu.get(), target.get()), CloseRequested);
  EXPECT_EQ(script.frames_presented, 0);
  remove_key_script();
}

}  // namespace
