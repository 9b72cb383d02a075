// The rules of the play screen, one tick and one command step at a time, over
// plain state and the board. Nothing here draws, plays a sound or reads a
// device, so tests and the simulator drive whole games without a window.
#pragma once

#include "play/play_state.h"

class Board;

// What the player is doing, frozen before the logic reads it. Made from the
// control map's presses and held keys by read_command (press_commands.h):
// a walk or fire press stands alone in its command, so presses act one at a
// time in the order they came; KEY_0, Esc and pause count as down while held
// and while a press of them waits.
struct PlayCommand {
  bool left = false;
  bool right = false;
  bool fire = false;
  bool next_row = false;  // KEY_0: call the next row now
  bool quit = false;      // KEY_ESC: abandon the game
  bool pause = false;     // KEY_P or KEY_PAUSE: pause, or go on
  // A pad's button 1 pressed: in a pause it gives the game up; in play it
  // does nothing, so no button brushed by accident ends a game.
  bool back = false;
  // A press that came since a read last took one. The key acts on it even
  // when it was already down at that read: it was let go in between.
  bool fire_pressed = false;
  bool next_row_pressed = false;
  bool pause_pressed = false;
  // The window lost the keyboard's focus since the last read.
  bool focus_lost = false;
};

// Told of events the moment they happen, so that the sounds' random draws fall
// in the game's order among the board's.
class PlayListener {
 public:
  virtual ~PlayListener() = default;
  // Some bubbles burst this tick (one pop sound however many).
  virtual void popped(int /*count*/) {}
  // The figure is throwing; called before the board takes the bubbles.
  virtual void threw() {}
  virtual void row_pushed() {}
  // The game is over, for the first of these reasons; running is false.
  virtual void ended(GameEnd /*why*/) {}
};

// The column the figure acts on, by truncating division; may be off the board.
int column_under(int figure_x);
// The row period once `popped_total` bubbles have burst.
int row_period_after(int popped_total);

// A key that acts once a press: true when this read starts a press. `latch`
// holds that the key was seen down and not yet seen up.
bool takes_press(bool& latch, bool down, bool new_press);

// One logic tick; `next_row_key` is KEY_0's state at this tick, and
// `next_row_pressed` whether a new press of it comes with this tick.
void play_tick(PlayState& state, Board& board, bool next_row_key, bool next_row_pressed,
               PlayListener& listener);
// The figure takes a command only on a stable board, at rest, after the delay.
bool ready_for_command(const PlayState& state);
// The command step: movement and fire. Call it only when ready_for_command.
void play_command(PlayState& state, Board& board, const PlayCommand& command,
                  PlayListener& listener);
// The test at the end of every pass.
void end_pass(PlayState& state, bool quit_key, PlayListener& listener);
