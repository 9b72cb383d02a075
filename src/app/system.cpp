#include "app/system.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/close_request.h"
#include "app/display_mode.h"
#include "app/display_scale.h"
#include "app/platform/ending_signals.h"
#include "app/platform/frame_copy.h"
#include "app/platform/key_presses.h"
#include "app/platform/tick_wait.h"
#include "app/platform/timer_slack.h"
#include "app/platform/window.h"
#include "app/quiet_stderr.h"
#include "app/random.h"
#include "app/resource.h"
#include "app/unique_fd.h"

std::atomic<std::int32_t> g_ticks{0};
BITMAP* g_back_buffer = nullptr;
PALETTE g_white_palette;

namespace {

const int COLOUR_DEPTHS[] = {8, 16, 15, 32, 24};
constexpr int FULL_INTENSITY = 63;
constexpr int SPLASH_HOLD_MS = 1000;
constexpr int SPLASH_HOLD_SLICE_MS = 20;
constexpr int SPLASH_FADE_SPEED = 8;
constexpr int LIBRARY_START_ATTEMPTS = 5;
constexpr int LIBRARY_RETRY_MS = 200;

// The card, centred on a picture of the game's size that is blank (index 0,
// as a new screen is) around it, copied to the screen as every frame is.
void show_splash_card(BITMAP* image) {
  const BitmapPtr picture(create_bitmap(screen_width(), screen_height()));
  if (picture) {
    clear_bitmap(picture.get());
    blit(image, picture.get(), 0, 0, (picture->w - image->w) / 2, (picture->h - image->h) / 2,
         image->w, image->h);
    copy_to_screen(picture.get());
  }
}

// A request to close (a signal, this early) cuts the hold short.
void hold_unless_closing(int ms) {
  for (int waited = 0; waited < ms && !close_requested(); waited += SPLASH_HOLD_SLICE_MS)
    rest(SPLASH_HOLD_SLICE_MS);
}

void show_splash(bool fullscreen) {
  PALETTE splash_palette;
  for (int i = 0; i < PAL_SIZE; ++i) splash_palette[i] = g_white_palette[i];
  const BitmapPtr image = load_splash_card(splash_palette);
  if (image) {
    show_splash_card(image.get());
    fade_from(g_white_palette, splash_palette, SPLASH_FADE_SPEED);
  } else {
    // Without the card the window stays white through the hold and the fade.
    for (int i = 0; i < PAL_SIZE; ++i) splash_palette[i] = g_white_palette[i];
  }
  if (fullscreen) hold_unless_closing(SPLASH_HOLD_MS);
  hold_unless_closing(SPLASH_HOLD_MS);
  if (close_requested()) return;
  fade_from(splash_palette, g_white_palette, SPLASH_FADE_SPEED);
}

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

BitmapPtr load_splash_card(RGB* palette) {
  return BitmapPtr(load_checked_tga(SPLASH_FILE, palette));
}

bool try_graphics_mode(int driver_kind, int width, int height) {
  for (int depth : COLOUR_DEPTHS) {
    set_color_depth(depth);
    if (set_gfx_mode(driver_kind, width, height, 0, 0) >= 0) return true;
  }
  return false;
}

void timer_tick() { count_tick(g_ticks); }
END_OF_FUNCTION(timer_tick)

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

  for (int i = 0; i < PAL_SIZE; ++i) {
    g_white_palette[i].r = g_white_palette[i].g = g_white_palette[i].b = FULL_INTENSITY;
    g_white_palette[i].filler = 0;
  }
  set_palette(g_white_palette);

  g_back_buffer = make_off_screen_video_bitmap(width, height);
  if (!g_back_buffer) g_back_buffer = create_bitmap(width, height);
  if (!g_back_buffer) fatal_error("Unable to create double buffer");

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

void wait_for_tick(const std::atomic<std::int32_t>& counter) {
  const std::int32_t start = counter.load();
  do {
    throw_if_close_requested();
  } while (!wait_while_counter_is(counter, start, TICK_WAIT_SLICE_MS));
}

void present() { copy_to_screen(g_back_buffer); }

void clear_for_handover() {
  clear_to_color(g_back_buffer, HANDOVER_COLOUR);
  clear_to_color(screen, HANDOVER_COLOUR);
  screen_was_overdrawn();
}

int screen_width() { return gfx_driver ? SCREEN_W / display_scale() : SCREEN_WIDTH; }
int screen_height() { return gfx_driver ? SCREEN_H / display_scale() : SCREEN_HEIGHT; }

void fatal_error(const char* text) {
  std::fprintf(stderr, "zirkulon: %s\n", text);
  std::fflush(stderr);
  // The library's box runs xmessage, and where that cannot show the text it
  // prints it on stdout, with xmessage's own complaint on stderr. The text is
  // on stderr already: stdout goes to /dev/null for good, as the process
  // ends, and stderr while the box is tried.
  std::fflush(stdout);
  const UniqueFd null_device(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (null_device.valid() && ::dup2(null_device.get(), STDOUT_FILENO) >= 0)
    QuietStderr::run([text] { allegro_message("%s\n", text); });
  std::exit(EXIT_FAILURE);
}
