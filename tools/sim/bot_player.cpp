#include "sim/bot_player.h"

#include <cstdlib>

#include "board/board.h"

namespace {

constexpr int MATCH_RUN = 3;
constexpr int NO_COLUMN = BotPlayer::NO_COLUMN;

struct Foot {
  int colour = 0;  // 0 for an empty column
  int run = 0;     // bubbles of that colour at the foot
  int height = 0;
};

Foot foot_of(const Board& board, int c) {
  Foot f;
  f.height = board.height_of(c);
  if (f.height <= 0) return f;
  f.colour = board.cell_at(c, f.height - 1);
  for (int r = f.height - 1; r >= 0 && board.cell_at(c, r) == f.colour; --r) ++f.run;
  return f;
}

// Where to put `count` bubbles of `colour`: first a column they complete into
// a run of three, then one whose foot they lengthen, then the shortest; never
// a column they would overflow while another will take them. Near columns win
// ties.
int throw_target(const Board& board, int colour, int count, int from, int avoid) {
  int best = NO_COLUMN, best_value = 0;
  for (int c = 0; c < board.columns(); ++c) {
    if (c == avoid) continue;
    const Foot f = foot_of(board, c);
    const bool overflows = f.height + count >= board.rows();
    int value = 0;
    if (!overflows) {
      value = 100 - f.height;
      if (f.colour == colour)
        value += f.run + count >= MATCH_RUN ? 1000 + 10 * (f.run + count) : 200;
    }
    value = value * 16 - std::abs(c - from);
    if (best == NO_COLUMN || value > best_value) {
      best = c;
      best_value = value;
    }
  }
  return best;
}

// The column to grab from: one whose foot run completes a run elsewhere,
// else the tallest.
int grab_source(const Board& board, int from) {
  int best = NO_COLUMN, best_value = 0;
  for (int c = 0; c < board.columns(); ++c) {
    const Foot f = foot_of(board, c);
    if (f.height <= 0) continue;
    int value = f.height;
    for (int t = 0; t < board.columns(); ++t) {
      if (t == c) continue;
      const Foot other = foot_of(board, t);
      if (other.colour == f.colour && other.run + f.run >= MATCH_RUN &&
          other.height + f.run < board.rows())
        value = 1000 + 10 * (other.run + f.run);
    }
    value = value * 16 - std::abs(c - from);
    if (best == NO_COLUMN || value > best_value) {
      best = c;
      best_value = value;
    }
  }
  return best;
}

// The bot sees the state before its pass's tick, and the figure takes the
// command after that tick: it asks whether the figure will be ready then.
bool ready_after_tick(const PlayState& s) {
  const bool at_rest = s.step_cooldown == 0 || (s.step_cooldown == 1 && s.step_dir == 0);
  return s.board_stable && at_rest && s.input_delay <= 1;
}

}  // namespace

PlayCommand BotPlayer::command(int, const PlayState& state, const Board& board) {
  PlayCommand keys;
  if (!ready_after_tick(state)) return keys;
  // Fire counts once per press: let go before pressing again.
  if (fire_down) {
    fire_down = false;
    return keys;
  }
  const int here = column_under(state.figure_x);
  int goal = NO_COLUMN;
  if (state.held_count > 0)
    goal = throw_target(board, state.held_colour, state.held_count, here, grabbed_from);
  else
    goal = grab_source(board, here);
  if (goal == NO_COLUMN) return keys;  // an empty board: wait for rows

  if (goal < here)
    keys.left = true;
  else if (goal > here)
    keys.right = true;
  else {
    keys.fire = fire_down = true;
    // Throwing a run back where it came from would only waste the time.
    grabbed_from = state.held_count > 0 ? NO_COLUMN : here;
  }
  return keys;
}
