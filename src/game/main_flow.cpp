#include "game/main_flow.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "app/base/close_request.h"
#include "app/base/fatal_error.h"
#include "app/base/player_choices.h"
#include "app/display/display_mode.h"
#include "app/display/platform/window.h"
#include "app/display/screen.h"
#include "app/display/screen_layout.h"
#include "app/input/focus_watch.h"
#include "app/input/global_keys.h"
#include "app/input/platform/pad_reader.h"
#include "app/loop/ticks.h"
#include "app/loop/waits.h"
#include "app/media/datafile_load.h"
#include "app/media/grey_ramp.h"
#include "app/media/images.h"
#include "app/media/sound.h"
#include "front/intro.h"
#include "front/name_entry.h"
#include "front/options_screen.h"
#include "front/score_table.h"
#include "front/title.h"
#include "game/screen_cycle.h"
#include "game/system_setup.h"
#include "play/control_map.h"
#include "play/play_game.h"
#include "play/play_screen.h"
#include "play/replay_screen.h"
#include "store/high_scores.h"
#include "store/recording_file.h"
#include "store/settings_file.h"

namespace {

const char* const WINDOW_TITLE = "Zirkulon";
const char* const DATAFILE_NAME = "gfx.dat";
const char* const SCORE_FILE = "hiscores.bin";
// The bot's game, made at build time and installed with the data: the demo
// until the player has a recorded game of their own.
const char* const BUILT_IN_DEMO = "demo.replay";
const char* const DEFAULT_NAME = "Gamer";
constexpr int DEFAULT_SCORE = 10;
constexpr int FAILURE_MESSAGE_BYTES = 256;

// Where the player's settings are kept; empty when there is no home.
std::string g_settings_base;
std::string g_settings_path;

void keep_settings(const PlayerSettings& settings) {
  save_settings(g_settings_base, g_settings_path, settings);
}

// Read before the display opens, which they shape.
void apply_settings() {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  g_settings_base = settings_base(config_home, home);
  g_settings_path = settings_path(config_home, home);
  const PlayerSettings settings = load_settings(g_settings_path, PlayerSettings{});
  want_display({settings.window_scale, settings.full_screen});
  set_sound_on(settings.sound_on);
  set_sound_volume(settings.volume);
  set_bubble_symbols(settings.symbols);
  set_title_demo(settings.title_demo);
  set_play_keys(settings.keys);
  set_pad_buttons(settings.pad);
  on_settings_changed(keep_settings);
}

void load_data() {
  std::string problem;
  g_data = load_checked_datafile(DATAFILE_NAME, problem);
  if (!g_data) fatal_error(problem.c_str());
}

void watch_from_table(const Recording& recording) { watch_replay(recording, ReplayKind::WATCH); }

void show_scores(int chosen_row, bool saved) {
  TableReplays replays;
  replays.paths = replays_of_rows(SCORE_FILE, g_high_scores);
  replays.watch = watch_from_table;
  show_high_scores(chosen_row, replays, saved);
}

// The best row's game that can be read, else the built-in one.
bool find_demo(Recording* demo) {
  for (const std::string& path : replays_of_rows(SCORE_FILE, g_high_scores))
    if (!path.empty() && load_replay(path, demo)) return true;
  return load_replay(BUILT_IN_DEMO, demo);
}

// Without a demo to play, the title rests as after one.
bool play_demo() {
  Recording demo;
  const bool left = find_demo(&demo) && watch_replay(demo, ReplayKind::DEMO);
  // The key that ended the demo does nothing on the title.
  wait_until_no_key_down();
  drain_keyboard();
  return left;
}

const CycleScreens GAME_SCREENS = {run_title,   play_game, enter_name,
                                   show_scores, play_demo, run_options};

void release_data() {
  free_images();
  if (g_data) unload_datafile(g_data);
  g_data = nullptr;
  g_font = nullptr;
}

void shut_down() {
  fade_from(data_palette(OBJ_GAME_PALETTE), g_white_palette, FADE_OUT_SPEED);
  clear_for_handover();
  save_scores(SCORE_FILE);
}

}  // namespace

// Any failure that unwinds this far ends the run plainly, never in
// std::terminate: the image table and the datafile go first, then the message
// and status 1. The close button alone unwinds to a normal end.
int run_zirkulon() try {
  apply_settings();
  system_setup(SCREEN_WIDTH, SCREEN_HEIGHT, TICKS_PER_SECOND, false);
  try {
    // A signal may already have asked the game to end during set-up.
    throw_if_close_requested();
    set_up_controls();
    // The pad's presses are read from here on, as they come.
    const PadReading pad_reading;
    install_focus_watch();
    name_window(WINDOW_TITLE);
    load_data();
    set_palette(data_palette(OBJ_GAME_PALETTE));
    load_images();
    LOCK_FUNCTION(on_close_button);
    set_close_button_callback(on_close_button);

    reset_high_scores(DEFAULT_NAME, DEFAULT_SCORE);
    load_high_scores(SCORE_FILE);
    // The intro is shown in grey whatever the file's intro palette holds.
    make_grey_ramp(data_palette(OBJ_INTRO_PALETTE));

    run_intro();
    run_screen_cycle(GAME_SCREENS, SCORE_FILE);
    shut_down();
  } catch (const CloseRequested&) {
    // Closing the window, or a signal to end, adds to the disk only the rows
    // a failed save left waiting (the cycle saved them on its way out);
    // every screen has already released its own resources on the way here.
  }
  release_data();
  return EXIT_SUCCESS;
} catch (const std::bad_alloc&) {
  release_data();
  fatal_error("Zirkulon ran out of memory.");
} catch (const std::exception& failure) {
  release_data();
  // Formatted without allocating: memory may be what ran out.
  static char message[FAILURE_MESSAGE_BYTES];
  std::snprintf(message, sizeof message, "Zirkulon stopped on an error: %s", failure.what());
  fatal_error(message);
} catch (...) {
  release_data();
  fatal_error("Zirkulon stopped on an unexpected error.");
}
