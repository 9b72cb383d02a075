#include "game/system_setup.h"

#include <allegro.h>

#include <chrono>
#include <thread>

#include "app/base/fatal_error.h"
#include "app/base/platform/ending_signals.h"
#include "app/base/quiet_stderr.h"
#include "app/base/random.h"
#include "app/display/display_mode.h"
#include "app/display/platform/window.h"
#include "app/display/screen.h"
#include "app/input/platform/key_presses.h"
#include "app/loop/platform/timer_slack.h"
#include "app/loop/ticks.h"
#include "game/splash.h"

namespace {

constexpr int LIBRARY_START_ATTEMPTS = 5;
constexpr int LIBRARY_RETRY_MS = 200;

// The library's background thread, started with it, runs its jobs (the
// window's events, the ALSA driver's mixing) every 10 ms, yet sleeps only
// 1 ms between looks at its clock. Started under a timer slack of 15 ms, it
// wakes some 60 times a second instead of a thousand: keys reach key[] up to
// a tick later (the key latch keeps short taps), frames are flushed by the
// game itself, and the ALSA driver, which sends one fragment of about 23 ms
// per job, still gets more jobs than fragments are played. Threads started
// later, the timer's among them, keep the main thread's exact timing.
constexpr unsigned long BACKGROUND_THREAD_SLACK_NS = 15'000'000;

// The window system now and then turns the library away just after it has
// started itself; a moment later it takes it.
bool start_library() {
  const LentTimerSlack slack(BACKGROUND_THREAD_SLACK_NS);
  end_on_lost_display();
  const EndingSignalsHeld signals;
  prepare_window_identity();
  for (int attempt = 0; attempt < LIBRARY_START_ATTEMPTS; ++attempt) {
    if (allegro_init() == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(LIBRARY_RETRY_MS));
  }
  return false;
}

}  // namespace

void system_setup(int width, int height, int rate, bool fullscreen) {
  g_effects_random.reseed(fresh_game_seed());
  // Without a system driver the library would crash in set_gfx_mode rather
  // than fail, so a start that did not take is caught here.
  if (!start_library()) fatal_error("Unable to set a graphics mode");

  bool mode_set = fullscreen && try_graphics_mode(GFX_AUTODETECT_FULLSCREEN, width, height);
  if (!mode_set && !open_wanted_display(width, height))
    fatal_error("Unable to set a graphics mode");
  look_for_window_events_cheaply();
  set_window_icons();

  install_timer();
  if (!make_drawing_surface(width, height)) fatal_error("Unable to create double buffer");

  vsync();
  LOCK_FUNCTION(timer_tick);
  install_int_ex(timer_tick, BPS_TO_TIMER(rate));

  show_splash(fullscreen);

  clear_for_handover();

  install_keyboard();
  install_key_latch();
  install_joystick(JOY_TYPE_AUTODETECT);
  install_mouse();
  install_mouse_latch();
  QuietStderr::run([] { install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, nullptr); });

  set_uformat(U_ASCII);
}
