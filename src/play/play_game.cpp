#include "play/play_game.h"

#include "app/base/player_choices.h"
#include "app/base/random.h"
#include "app/base/resource.h"
#include "app/display/screen.h"
#include "app/input/focus_watch.h"
#include "app/loop/ticks.h"
#include "app/loop/waits.h"
#include "app/media/images.h"
#include "board/board.h"
#include "play/control_map.h"
#include "play/device_commands.h"
#include "play/game_over.h"
#include "play/opening_wipe.h"
#include "play/play_draw.h"
#include "play/play_screen.h"
#include "play/play_sounds.h"
#include "play/recorded_commands.h"

namespace {

void show_opening(const PlayState& state, const Board& board) {
  BitmapPtr opening(copy_bitmap(g_back_buffer));
  if (!opening) return;
  draw_opening_frame(opening.get(), state, board);
  opening_wipe(opening.get());
}

}  // namespace

void play_ending(BITMAP* picture) {
  wait_while_key_down(KEY_ESC);
  game_over_sequence(picture);
}

int play_game(Recording* recorded) {
  g_ticks.store(0);
  wait_for_tick(g_ticks);
  // A focus lost during the opening wipe pauses the game at its first pass.
  const std::uint32_t focus_losses_at_start = focus_losses();

  const std::uint32_t seed = fresh_game_seed();
  Board board(BOARD_SIZE, seed);
  board.set_bubble_images(&g_images[SLOT_BUBBLE_FIRST]);
  board.fill_opening();
  PlayState state = start_play_state(g_images[SLOT_BUBBLE_FIRST]->w);
  PlaySounds sounds;

  show_opening(state, board);
  state.row_key_latch = false;
  state.row_period = state.row_timer;

  // The keys may have changed on the options screen since the last game.
  g_controls.use_keys(play_keys(), pad_buttons());
  DeviceCommands player(focus_losses_at_start);
  player.look_for_pads = true;
  PlayScreen game(state, board, sounds, player);
  GameRecorder recorder(seed);
  game.record_into(&recorder);
  run_tick_loop(game, false);
  recorder.recording.score = state.game_score;
  // A game too long to keep leaves an empty recording, which no save keeps.
  if (recorded) *recorded = recorder.too_long ? Recording() : recorder.recording;

  play_ending(g_images[SLOT_GAME_OVER_PICTURE]);
  fade_between(data_palette(OBJ_GAME_PALETTE), g_white_palette, FADE_OUT_SPEED);
  clear_for_handover();
  return state.game_score;
}
