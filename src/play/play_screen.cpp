#include "play/play_screen.h"

#include <allegro.h>

#include <new>

#include "app/base/player_choices.h"
#include "app/display/screen.h"
#include "app/media/images.h"
#include "board/board.h"
#include "play/play_draw.h"
#include "play/press_commands.h"
#include "play/recorded_commands.h"

void PlayScreen::begin_pass() {
  if (paused_) frozen = commands.command(state, board);
}

void PlayScreen::step() {
  // The ticks a pass holds after the one that ended or paused the game are
  // not the game's.
  if (!state.running || paused_ || pause_due) return;
  const PlayCommand command = commands.command(state, board);
  play_tick(state, board, command.next_row, command.next_row_pressed, listener);
  int parts = PART_NEXT_ROW | PART_QUIT_AND_PAUSE;
  // Asked after play_tick, which can end the game, unsettle the board or finish the figure's rest.
  // If the command step does not run, a waiting walk or fire press stays queued for a later tick.
  const bool command_step = state.running && ready_for_command(state);
  if (command_step) {
    play_command(state, board, command, listener);
    parts |= PART_MOVES_AND_FIRE;
  }
  end_pass(state, command.quit, listener);
  const bool pause_key = takes_press(pause_latch, command.pause, command.pause_pressed);
  // Records whether the pause key acted, not whether it was down, so a key held for many ticks is
  // recorded once.
  if (tick_recorder) tick_recorder->tick_took(taken_command(command, command_step, pause_key));
  if (state.running && (pause_key || command.focus_lost)) pause_due = true;
  commands.taken(parts);
}

void PlayScreen::draw() {
  draw_play_frame(g_back_buffer, state, board);
  present();
}

void PlayScreen::after_draw() {
  if (pause_due) {
    pause_due = false;
    set_paused(true);
    return;
  }
  if (!paused_) return;
  // In a pause the pad's back button gives up, as Esc does.
  end_pass(state, frozen.quit || frozen.back, listener);
  const bool go_on = takes_press(pause_latch, frozen.pause, frozen.pause_pressed);
  if (go_on || !state.running) set_paused(false);
  // Keys pressed during a pause are spent on it.
  commands.taken(ALL_COMMAND_PARTS | PART_EVERY_PRESS_SEEN);
}

void PlayScreen::set_paused(bool on) {
  paused_ = on;
  if (on) commands.pausing();
  show_pause(on);
  if (on)
    resting = std::make_unique<TickTimerStop>();
  else
    resting.reset();
}

void PlayScreen::show_pause(bool on) {
  if (!on) {
    if (last_frame) blit(last_frame.get(), g_back_buffer, 0, 0, 0, 0, last_frame->w, last_frame->h);
    last_frame.reset();
    return;
  }
  // The game-over sequence starts from the back buffer, so it gets the
  // frame back undimmed whichever way the pause ends.
  last_frame.reset(copy_bitmap(g_back_buffer));
  if (!last_frame) throw std::bad_alloc();
  draw_pause(g_back_buffer, data_palette(OBJ_GAME_PALETTE), pause_hint(play_keys()),
             num_joysticks > 0 ? pad_pause_hint(pad_buttons()) : std::string());
  present();
}
