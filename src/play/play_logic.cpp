/*
 * Runs a game's rules over plain state, in an order the caller must keep: a tick updates the
 * board, the row timer and the step under way, then a command may move the figure or fire, and the
 * quit test closes the pass. Countdowns set by a command are worked off by later ticks. Losing and
 * quitting go through one gate, which reports a single ending.
 */
#include "play/play_logic.h"

#include "app/display/screen_layout.h"
#include "board/board.h"

namespace {

// The first reason to end a game is the one that counts.
void end_game(PlayState& s, GameEnd why, PlayListener& listener) {
  if (!s.running) return;
  s.running = false;
  listener.ended(why);
}

bool off_board(int figure_x) { return figure_x < REST_X_FIRST || figure_x > REST_X_LAST; }

// Moves half a step at once; advance_step adds the other 16 pixels ten ticks later and then sets
// five ticks of rest, so a whole step takes 15 ticks.
void start_step(PlayState& s, int dir) {
  s.step_dir = dir;
  s.step_cooldown = HALF_STEP_TICKS;
  s.figure_x += dir * HALF_STEP;
}

void run_row_timer(PlayState& s, Board& board, PlayListener& listener) {
  --s.row_timer;
  if (s.row_timer > 0) return;
  s.row_period = row_period_after(board.popped_total());
  s.row_timer = s.row_period;
  const bool alive = board.push_row();
  listener.row_pushed();
  if (!alive) end_game(s, GameEnd::ROW_PUSH_LOST, listener);
}

void advance_step(PlayState& s) {
  if (s.step_cooldown != 0) --s.step_cooldown;
  if (s.step_dir != 0 && s.step_cooldown <= 0) {
    s.figure_x += s.step_dir * HALF_STEP;
    s.step_dir = 0;
    s.step_cooldown = STEP_REST_TICKS;
  }
  if (s.figure_x <= WRAP_LEFT_EDGE)
    s.figure_x = WRAP_RIGHT_ENTRY;
  else if (s.figure_x > SCREEN_WIDTH)
    s.figure_x = WRAP_LEFT_ENTRY;
}

void fire(PlayState& s, Board& board, PlayListener& listener) {
  const int column = column_under(s.figure_x);
  if (column < 0 || column >= board.columns()) return;
  if (s.held_count == 0) {
    const int taken = board.grab(column);
    if (taken != 0) {
      s.held_colour = Board::grabbed_colour(taken);
      s.held_count = Board::grabbed_count(taken);
    }
    return;
  }
  listener.threw();
  // The hands are empty after a throw, even one that loses the game.
  const bool alive = board.throw_bubbles(column, s.held_colour, s.held_count);
  s.held_count = 0;
  if (!alive) end_game(s, GameEnd::THROW_LOST, listener);
}

}  // namespace

PlayState start_play_state(int bubble_width) {
  PlayState s;
  s.figure_x = START_COLUMN_WIDTHS * bubble_width;
  return s;
}

// Truncation goes toward zero, so x from -19 to 43 gives column 0, and -20 is the first to give
// -1.
int column_under(int figure_x) { return (figure_x - COLUMN_REACH_OFFSET) / COLUMN_PITCH; }

// After 100 pops the period is 960 - 200 = 760 ticks; from 455 pops on it stays at 50.
int row_period_after(int popped_total) {
  const int period = FIRST_ROW_PERIOD - ROW_PERIOD_CUT_PER_POP * popped_total;
  return period <= ROW_PERIOD_FLOOR ? ROW_PERIOD_FLOOR : period;
}

bool takes_press(bool& latch, bool down, bool new_press) {
  if (!down) {
    latch = false;
    return false;
  }
  if (latch && !new_press) return false;
  latch = true;
  return true;
}

void play_tick(PlayState& s, Board& board, bool next_row_key, bool next_row_pressed,
               PlayListener& listener) {
  // The update comes first because the row timer below depends on its answer. If KEY_0 is pressed
  // while the board still resolves, row_timer waits at 0 and the row comes on the first stable
  // tick.
  s.board_stable = board.update();
  s.game_score += board.take_score_gain();
  const int pops = board.take_pop_count();
  if (pops != 0) listener.popped(pops);

  // Holding KEY_0 calls one row only.
  if (takes_press(s.row_key_latch, next_row_key, next_row_pressed)) s.row_timer = 0;
  // The timer stands still while the board resolves.
  if (s.board_stable) run_row_timer(s, board, listener);

  advance_step(s);
  // Runs on below 0 while no command resets it, which is why ready_for_command tests for <= 0.
  --s.input_delay;
}

bool ready_for_command(const PlayState& s) {
  return s.board_stable && s.step_cooldown == 0 && s.input_delay <= 0;
}

void play_command(PlayState& s, Board& board, const PlayCommand& command, PlayListener& listener) {
  if (command.left) {
    start_step(s, -1);
    s.last_move = MOVE_LEFT;
  } else if (command.right) {
    start_step(s, +1);
    s.last_move = MOVE_RIGHT;
  } else if (off_board(s.figure_x)) {
    // Once off the board the figure walks on, across the wrap, until it
    // stands over a column again.
    if (s.last_move == MOVE_LEFT)
      start_step(s, -1);
    else if (s.last_move == MOVE_RIGHT)
      start_step(s, +1);
  }

  // A move in the same command has already shifted figure_x: from 64, right gives 80 and column 2,
  // left gives 48 and still column 1.
  if (takes_press(s.fire_latch, command.fire, command.fire_pressed)) fire(s, board, listener);
  s.input_delay = INPUT_DELAY_TICKS;
}

void end_pass(PlayState& s, bool quit_key, PlayListener& listener) {
  if (quit_key) end_game(s, GameEnd::QUIT, listener);
}
