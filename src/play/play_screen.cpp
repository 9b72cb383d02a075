#include "play/play_screen.h"

#include <allegro.h>

#include "app/images.h"
#include "app/key_latch.h"
#include "app/sound.h"
#include "app/system.h"
#include "app/waits.h"
#include "board/board.h"
#include "play/control_map.h"
#include "play/game_over.h"
#include "play/opening_wipe.h"
#include "play/play_draw.h"

namespace {

void show_opening(const PlayState& state, const Board& board) {
  BitmapPtr opening(copy_bitmap(g_back_buffer));
  if (!opening) return;
  draw_opening_frame(opening.get(), state, board);
  opening_wipe(opening.get());
}

}  // namespace

PlayCommand DeviceCommands::command(const PlayState&, const Board&) {
  g_controls.poll();
  PlayCommand c;
  c.left = g_controls.pressed[ACTION_LEFT] != 0;
  c.right = g_controls.pressed[ACTION_RIGHT] != 0;
  c.fire = g_controls.pressed[ACTION_FIRE] != 0;
  c.next_row = key_down(KEY_0);
  c.quit = key_down(KEY_ESC);
  return c;
}

PlaySounds::PlaySounds() : pop(load_sound("peng.wav")), throw_(load_sound("up.wav")) {}
void PlaySounds::popped(int) { play_jittered(pop.get(), POP_VOLUME); }
void PlaySounds::threw() { play_jittered(throw_.get(), THROW_VOLUME); }

void PlayScreen::begin_pass() { frozen = commands.command(state, board); }

void PlayScreen::step() { play_tick(state, board, frozen.next_row, listener); }

void PlayScreen::draw() {
  draw_play_frame(g_back_buffer, state, board);
  present();
}

void PlayScreen::after_draw() {
  if (ready_for_command(state)) play_command(state, board, frozen, listener);
  end_pass(state, frozen.quit, listener);
}

int play_game() {
  g_ticks.store(0);
  wait_for_tick(g_ticks);

  Board board(BOARD_SIZE);
  board.set_bubble_images(&g_images[SLOT_BUBBLE_FIRST]);
  board.fill_opening();
  PlayState state = start_play_state(g_images[SLOT_BUBBLE_FIRST]->w);
  PlaySounds sounds;

  show_opening(state, board);
  state.row_key_latch = false;
  state.row_period = state.row_timer;

  DeviceCommands player;
  PlayScreen game(state, board, sounds, player);
  run_tick_loop(game, false);

  // A held KEY_ESC must not skip the game-over sequence as well.
  wait_while_key_down(KEY_ESC);
  game_over_sequence(g_images[SLOT_GAME_OVER_PICTURE]);
  fade_between(data_palette(OBJ_GAME_PALETTE), g_white_palette, FADE_OUT_SPEED);
  clear_to_color(g_back_buffer, HANDOVER_COLOUR);
  clear_to_color(screen, HANDOVER_COLOUR);
  return state.game_score;
}
