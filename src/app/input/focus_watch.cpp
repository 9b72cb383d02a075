#include "app/input/focus_watch.h"

#include <allegro.h>

#include <atomic>

#include "app/input/platform/key_presses.h"
#include "app/loop/platform/tick_wait.h"

namespace {
std::atomic<std::uint32_t> g_losses{0};
// The game itself moves the focus away while it remakes its window.
std::atomic<bool> g_own_change{false};

}  // namespace

// Sleeping loops look again at once; a paused game waits for this.
void on_focus_back() {
  set_key_latch_focus(true);
  g_own_change.store(false);
  wake_waiters();
}
END_OF_FUNCTION(on_focus_back)

void on_focus_lost() {
  set_key_latch_focus(false);
  if (!g_own_change.load()) g_losses.fetch_add(1);
  wake_waiters();
}
END_OF_FUNCTION(on_focus_lost)

void install_focus_watch() {
  LOCK_FUNCTION(on_focus_lost);
  LOCK_FUNCTION(on_focus_back);
  LOCK_VARIABLE(g_losses);
  LOCK_VARIABLE(g_own_change);
  // Where the driver cannot tell, the game simply never hears of a loss.
  set_display_switch_callback(SWITCH_OUT, on_focus_lost);
  set_display_switch_callback(SWITCH_IN, on_focus_back);
}

std::uint32_t focus_losses() { return g_losses.load(); }

void expect_focus_back() { g_own_change.store(true); }

void reinstall_focus_watch() {
  remove_display_switch_callback(on_focus_lost);
  remove_display_switch_callback(on_focus_back);
  install_focus_watch();
}
