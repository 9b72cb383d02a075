#include "app/main_flow.h"

#include <allegro.h>

#include <cstdlib>
#include <string>

#include "app/close_request.h"
#include "app/datafile_check.h"
#include "app/images.h"
#include "app/system.h"
#include "front/high_scores.h"
#include "front/score_screens.h"
#include "front/title.h"
#include "play/control_map.h"
#include "play/play_screen.h"

namespace {

const char* const WINDOW_TITLE = "Zirkulon";
const char* const DATAFILE_NAME = "gfx.dat";
const char* const SCORE_FILE = "hiscores.bin";
const char* const DEFAULT_NAME = "Gamer";
constexpr int DEFAULT_SCORE = 10;
constexpr int GREY_STEP = 4;

void load_data() {
  g_data = load_datafile(DATAFILE_NAME);
  if (!g_data) fatal_error("Datafile gfx.dat not found.");
  const std::string problem = check_datafile(g_data);
  if (!problem.empty()) fatal_error(problem.c_str());
}

// The intro is shown in grey whatever the file's intro palette holds.
void make_intro_palette_grey() {
  RGB* grey = data_palette(OBJ_INTRO_PALETTE);
  for (int i = 0; i < PAL_SIZE; ++i) grey[i].r = grey[i].g = grey[i].b = i / GREY_STEP;
}

void release_data() {
  free_images();
  if (g_data) unload_datafile(g_data);
  g_data = nullptr;
  g_font = nullptr;
}

void play_one_game() {
  const int score = play_game();
  if (score > g_high_scores[HIGH_SCORE_ROWS - 1].score) {
    enter_name(score);
    // Saved at once: a closed window or a killed process must not lose it.
    save_high_scores(SCORE_FILE);
  }
  show_high_scores();
}

void main_cycle() {
  int choice = 0;
  while (choice != TITLE_QUIT) {
    choice = run_title();
    if (choice == TITLE_PLAY) play_one_game();
  }
}

void shut_down() {
  fade_from(data_palette(OBJ_GAME_PALETTE), g_white_palette, FADE_OUT_SPEED);
  clear_to_color(g_back_buffer, HANDOVER_COLOUR);
  clear_to_color(screen, HANDOVER_COLOUR);
  save_high_scores(SCORE_FILE);
}

}  // namespace

int run_zirkulon() {
  system_setup(SCREEN_WIDTH, SCREEN_HEIGHT, TICKS_PER_SECOND, false);
  set_up_controls();
  set_window_title(WINDOW_TITLE);
  load_data();
  set_palette(data_palette(OBJ_GAME_PALETTE));
  load_images();
  LOCK_FUNCTION(on_close_button);
  set_close_button_callback(on_close_button);

  reset_high_scores(DEFAULT_NAME, DEFAULT_SCORE);
  load_high_scores(SCORE_FILE);
  make_intro_palette_grey();

  try {
    run_intro();
    main_cycle();
    shut_down();
  } catch (const CloseRequested&) {
    // Closing the window keeps what is on disk; every screen has already
    // released its own resources on the way here.
  }
  release_data();
  return EXIT_SUCCESS;
}
