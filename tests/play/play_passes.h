// The play screen's own adapter, driven pass by pass from a test: the keys the
// test holds are its command source, and the logic's events are logged.
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>

#include "app/loop/ticks.h"
#include "board/board.h"
#include "play/play_screen.h"
#include "play/press_commands.h"

class HeldKeys : public CommandSource {
 public:
  PlayCommand command(const PlayState&, const Board&) override {
    ++asked;
    return keys;
  }
  PlayCommand keys;
  int asked = 0;
};

class EventLog : public PlayListener {
 public:
  void popped(int count) override {
    ++pop_sounds;
    pops += count;
  }
  void threw() override { ++throws; }
  void row_pushed() override { ++rows; }
  void ended(GameEnd why) override {
    ++endings;
    end = why;
  }
  int pop_sounds = 0, pops = 0, throws = 0, rows = 0, endings = 0;
  GameEnd end = GameEnd::QUIT;
};

// The adapter with its frames counted instead of drawn, for tests of the
// logic that have no art.
class UndrawnPlayScreen : public PlayScreen {
 public:
  using PlayScreen::PlayScreen;
  void draw() override { ++frames; }
  int frames = 0;
  // How often the paused picture was put up and taken down.
  int pauses_shown = 0, pauses_ended = 0;

 protected:
  void show_pause(bool on) override { ++(on ? pauses_shown : pauses_ended); }
};

// One pass of the shared tick loop with `ticks` pending; true when it ended
// the screen.
inline bool run_pass(TickScreen& active, int ticks) {
  g_ticks.store(ticks);
  bool ended = false;
  run_tick_pass(active, ended);
  return ended;
}

inline PlayCommand keys_held(bool left, bool right, bool fire, bool next_row = false,
                             bool quit = false) {
  PlayCommand c;
  c.left = left;
  c.right = right;
  c.fire = fire;
  c.next_row = next_row;
  c.quit = quit;
  return c;
}
const PlayCommand NOTHING;
const PlayCommand LEFT = keys_held(true, false, false);
const PlayCommand RIGHT = keys_held(false, true, false);
const PlayCommand FIRE = keys_held(false, false, true);
const PlayCommand NEXT_ROW = keys_held(false, false, false, true);
const PlayCommand QUIT_HELD = keys_held(false, false, false, false, true);

// Everything a replay would have to restore: the state and the whole board.
inline std::string game_position(const PlayState& s, const Board& board) {
  std::ostringstream out;
  out << s.running << s.board_stable << ' ' << s.figure_x << ' ' << s.step_dir << ' '
      << s.step_cooldown << ' ' << s.input_delay << ' ' << s.last_move << ' ' << s.held_colour
      << ' ' << s.held_count << ' ' << s.fire_latch << ' ' << s.row_timer << ' ' << s.row_period
      << ' ' << s.row_key_latch << ' ' << s.game_score << " popped " << board.popped_total()
      << " cells";
  for (int r = 0;; ++r) {
    try {
      for (int c = 0; c < board.columns(); ++c)
        out << ' ' << board.cell_at(c, r) << '/' << board.state_at(c, r);
    } catch (const std::out_of_range&) {
      break;
    }
    out << " |";
  }
  return out.str();
}
