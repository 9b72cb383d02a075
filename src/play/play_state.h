// Everything a game on the play screen remembers between ticks, apart from the
// board itself. Plain data that tests and the simulator can build and inspect.
#pragma once

// Figure geometry in pixels: a step is two half-steps, the figure rests under
// column c at REST_X_FIRST + COLUMN_PITCH * c.
constexpr int HALF_STEP = 16;
constexpr int COLUMN_PITCH = 32;
constexpr int REST_X_FIRST = 32;
constexpr int REST_X_LAST = 320;
// The column the figure acts on is (figure_x - COLUMN_REACH_OFFSET) / COLUMN_PITCH.
constexpr int COLUMN_REACH_OFFSET = 12;
// The walkway wraps: at or left of WRAP_LEFT_EDGE the figure reappears at
// WRAP_RIGHT_ENTRY; right of the screen it reappears at WRAP_LEFT_ENTRY.
constexpr int WRAP_LEFT_EDGE = -64;
constexpr int WRAP_RIGHT_ENTRY = 384;
constexpr int WRAP_LEFT_ENTRY = -32;
constexpr int START_COLUMN_WIDTHS = 5;

// Ticks between the two half-steps of a step, and of rest after it.
constexpr int HALF_STEP_TICKS = 10;
constexpr int STEP_REST_TICKS = 5;
// Ticks between two command steps.
constexpr int INPUT_DELAY_TICKS = 3;

// The row timer: 2 ticks shorter per popped bubble, never below the floor.
constexpr int FIRST_ROW_PERIOD = 960;
constexpr int ROW_PERIOD_CUT_PER_POP = 2;
constexpr int ROW_PERIOD_FLOOR = 50;

enum LastMove { MOVE_NONE = 0, MOVE_LEFT = 1, MOVE_RIGHT = 2 };

// Why a game ended.
enum class GameEnd { ROW_PUSH_LOST, THROW_LOST, QUIT };

struct PlayState {
  bool running = true;
  // The last update's answer: no pop or fall in progress.
  bool board_stable = false;
  int figure_x = 0;
  // -1 or +1 while the second half of a step is pending.
  int step_dir = 0;
  // Ticks to the pending half-step, then ticks of rest.
  int step_cooldown = 0;
  int input_delay = INPUT_DELAY_TICKS;
  int last_move = MOVE_NONE;
  int held_colour = 0;
  int held_count = 0;
  // Fire was seen down and not yet seen up.
  bool fire_latch = false;
  int row_timer = FIRST_ROW_PERIOD;
  // What row_timer was last loaded with; scales the timer bar.
  int row_period = FIRST_ROW_PERIOD;
  // KEY_0 was seen down and not yet seen up.
  bool row_key_latch = false;
  int game_score = 0;
};

// A fresh game with the figure under the middle column; `bubble_width` is the
// width of a bubble image.
PlayState start_play_state(int bubble_width);
