// Many seeded games played through the public operations in the play
// screen's order, with the board's invariants checked after every tick; and a
// caller that ignores that order, which must never break the board.
#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <sstream>

#include "board_fixture.h"

using namespace board_test;

namespace {

constexpr int GAMES = 120;
constexpr int TICKS_PER_GAME = 2500;
// The starting term of the bubble count checked in play_seeded_game, so it must equal what
// fill_opening deals.
constexpr int OPENING_BUBBLES = 33;

// Scans up from the lowest visible row, so gaps count towards the height: bubbles in rows 0 and 3
// alone give 4. Storage rows are not looked at, and an empty column gives 0.
int true_height(const Board& board, int c) {
  for (int r = board.rows() - 1; r >= 0; --r)
    if (board.cell_at(c, r) != 0) return r + 1;
  return 0;
}

// Empty when every invariant holds, else what broke. `heights_fresh` after a
// call that ends in update_heights; `lost` relaxes the storage rows, where a
// losing throw's marking can leave a cleared pixel under an idle cell.
std::string broken_invariant(const Board& board, bool heights_fresh, bool lost) {
  std::ostringstream why;
  // getpixel takes a non-const BITMAP*, hence the cast; the shadow is only read here.
  BITMAP* shadow = const_cast<BITMAP*>(board.shadow_bitmap());
  int counts[6] = {};
  // Covers the visible rows and then as many storage rows below them.
  for (int r = 0; r < 2 * board.rows(); ++r) {
    for (int c = 0; c < board.columns(); ++c) {
      const int v = board.cell_at(c, r);
      const int s = board.state_at(c, r);
      // This must come before counts[v] is touched, since v is the index. The comma operator
      // streams the message first and then yields its text as the return value.
      if (v < 0 || v > 5) return why << "cell " << c << "," << r << " holds " << v, why.str();
      ++counts[v];
      const bool visible = r < board.rows();
      if (!visible && s != Board::STATE_IDLE)
        return why << "storage state at " << c << "," << r, why.str();
      if (s == Board::STATE_BURST && v != 0)
        return why << "burst cell holds a bubble at " << c << "," << r, why.str();
      if ((s == Board::STATE_MARKED || s == Board::STATE_FALLING) && v == 0)
        return why << "empty cell in state " << s << " at " << c << "," << r, why.str();
      if (!board.is_busy() && s != Board::STATE_IDLE)
        return why << "stable board with state " << s << " at " << c << "," << r, why.str();
      if (visible || !lost) {
        // A marked cell keeps its colour while its shadow pixel is already cleared, so a marked 3
        // must read 0 in the shadow and an idle or falling 3 must read 3.
        const int expected = s == Board::STATE_MARKED ? 0 : v;
        if (getpixel(shadow, c, r) != expected)
          return why << "shadow " << getpixel(shadow, c, r) << " for cell " << v << " at " << c
                     << "," << r,
                 why.str();
      }
    }
  }
  // Starts at 1 because counts[0] holds the empty cells, which have no colour count to match.
  for (int k = 1; k <= 5; ++k)
    if (board.colour_count(k) != counts[k])
      return why << "colour_counts[" << k << "] " << board.colour_count(k) << " for " << counts[k]
                 << " cells",
             why.str();
  int tallest = 0;
  for (int c = 0; c < board.columns(); ++c) {
    // Applies even when heights are stale: with ten rows the limit is 2 * 10 - 1 = 19, the last
    // row index including storage.
    if (board.height_of(c) > 2 * board.rows() - 1)
      return why << "height of column " << c << " past 19", why.str();
    tallest = std::max(tallest, true_height(board, c));
    if (heights_fresh && board.height_of(c) != true_height(board, c))
      return why << "height " << board.height_of(c) << " of column " << c << " for "
                 << true_height(board, c),
             why.str();
  }
  if (heights_fresh && board.max_height() != tallest)
    return why << "max_height " << board.max_height() << " for " << tallest, why.str();
  return "";
}

struct GameRecord {
  int ticks = 0;
  int score = 0;
  int bursts = 0;
  int chained_bursts = 0;  // bursts of a chain reaction, worth more than 10 a bubble
  int throws = 0;
  int pushes = 0;
  bool lost = false;
  std::vector<std::string> final_rows;
};

// A player that acts now and then in stable ticks and prefers throwing onto
// its own colour, so that matches and chains come often. Its choices come from
// its own generator: the board alone draws from rand().
class GamePlayer {
 public:
  explicit GamePlayer(unsigned seed) : rng(seed) {}

  bool wants_to_act() { return chance(4); }
  int column() { return pick(BOARD_COLUMNS); }
  bool chance(int one_in) { return pick(one_in) == 0; }
  // The distribution includes both ends, so n must be at least 1; pick(4) gives 0 to 3.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  int throw_column(const Board& board, int colour) {
    std::vector<int> matching;
    for (int c = 0; c < board.columns(); ++c) {
      // The h > 0 test keeps an empty column from reading row -1; otherwise row h - 1 is the foot
      // of the column, where a thrown bubble would join.
      const int h = board.height_of(c);
      if (h > 0 && board.cell_at(c, h - 1) == colour) matching.push_back(c);
    }
    // Takes a matching column about three times in four and otherwise any column, which may still
    // match. Testing for empty first keeps pick from being called with 0.
    if (!matching.empty() && !chance(4)) return matching[pick(static_cast<int>(matching.size()))];
    return column();
  }

 private:
  static constexpr int BOARD_COLUMNS = SIZE;
  std::mt19937 rng;
};

// Runs one game: update, collect points and pops, check, then push a row or let the player act,
// but only on stable ticks. A failed check is reported to the running test and ends the game
// early, so callers must look at HasFailure before using the record.
GameRecord play_seeded_game(unsigned seed) {
  GameRecord game;
  Board board(SIZE, seed);
  board.fill_opening();
  GamePlayer player(seed);
  int held_colour = 0;
  int held_count = 0;
  int pushed_bubbles = 0;
  int collected_pops = 0;
  int last_multiplier = 0;
  int ticks_since_throw = 0;
  int row_timer = 200;

  // ADD_FAILURE is used because the ASSERT macros need a void function. The lambda only builds the
  // result; the caller has to return it to stop the game.
  auto fail = [&](const std::string& what) {
    ADD_FAILURE() << "seed " << seed << ", tick " << game.ticks << ": " << what;
    return game;
  };

  for (game.ticks = 1; game.ticks <= TICKS_PER_GAME; ++game.ticks) {
    // Taken before update, which turns marked cells into burst ones. Cells are packed as c + r *
    // columns: with ten columns, column 3 of row 2 is 23, unpacked as 23 % 10 and 23 / 10.
    std::vector<int> marked_before;
    for (int r = 0; r < board.rows(); ++r)
      for (int c = 0; c < board.columns(); ++c)
        if (board.state_at(c, r) == Board::STATE_MARKED)
          marked_before.push_back(c + r * board.columns());

    const bool stable = board.update();
    const int gain = board.take_score_gain();
    const int pops = board.take_pop_count();
    ++ticks_since_throw;

    int burst_now = 0;
    for (int i : marked_before)
      burst_now += board.state_at(i % board.columns(), i / board.columns()) == Board::STATE_BURST;
    if (pops != burst_now)
      return fail("popped " + std::to_string(pops) + " but " + std::to_string(burst_now) +
                  " burst");
    if (pops > 0) {
      ++game.bursts;
      // 10 x chain a bubble, the chain growing within one resolution.
      if (gain % (10 * pops) != 0)
        return fail("gain " + std::to_string(gain) + " for " + std::to_string(pops));
      // For example, 150 points for 3 pops give 150 / 30 = 5.
      const int multiplier = gain / (10 * pops);
      // Within one throw's resolution the multiplier must rise with each burst and cannot exceed
      // the updates made since the throw. Both trackers restart at the throw below.
      if (multiplier <= last_multiplier || multiplier > ticks_since_throw)
        return fail("chain multiplier " + std::to_string(multiplier));
      last_multiplier = multiplier;
      if (multiplier > 1) ++game.chained_bursts;
    } else if (gain != 0) {
      return fail("points without a burst");
    }
    game.score += gain;
    collected_pops += pops;
    if (collected_pops != board.popped_total())
      return fail("pops collected differ from popped_total");

    // Heights are compared only when update reports stable, as they may lag while bubbles are
    // still moving.
    std::string broken = broken_invariant(board, stable, false);
    if (!broken.empty()) return fail(broken);
    const int on_board = bubble_count(board);
    // Bubbles are conserved, counting those in the player's hand. After one pushed row of 10 and 3
    // pops, 33 + 10 - 3 = 40 must remain, say 38 on the board and 2 held.
    if (on_board + held_count != OPENING_BUBBLES + pushed_bubbles - board.popped_total())
      return fail("bubbles appeared or vanished");

    if (!stable) continue;

    // Reached only on stable ticks, so a resolution holds the timer still.
    if (--row_timer <= 0) {
      // The interval shrinks as bubbles pop: 120 popped give 180 stable ticks, and from 250 on it
      // stays at 50.
      row_timer = std::max(50, 300 - board.popped_total());
      // An empty board is dealt no row, so the push adds to the expected total only if there were
      // bubbles before it.
      const bool had_bubbles = on_board > 0;
      ++game.pushes;
      if (!board.push_row()) {
        game.lost = true;
        break;
      }
      if (had_bubbles) pushed_bubbles += board.columns();
    }
    if (!player.wants_to_act()) continue;
    // The player alternates between grabbing and throwing the whole hand. A grab that yields a
    // count of 0 leaves the hand empty, so the next action grabs again.
    if (held_count == 0) {
      const int taken = board.grab(player.column());
      held_count = Board::grabbed_count(taken);
      held_colour = Board::grabbed_colour(taken);
      broken = broken_invariant(board, true, false);
      if (!broken.empty()) return fail("after grab: " + broken);
    } else {
      ++game.throws;
      const bool alive =
          board.throw_bubbles(player.throw_column(board, held_colour), held_colour, held_count);
      // The hand is emptied before the next tick's count, where the thrown bubbles are already on
      // the board.
      held_count = 0;
      last_multiplier = 0;
      ticks_since_throw = 0;
      if (!alive) {
        game.lost = true;
        break;
      }
    }
  }
  // Reached by a loss or by running out of ticks; heights and the storage rows' shadow are left
  // out because a losing move may have just ended the loop.
  const std::string broken = broken_invariant(board, false, true);
  if (!broken.empty()) return fail("at the end: " + broken);
  game.final_rows = rows_of(board);
  return game;
}

TEST(BoardProperty, SeededGamesKeepEveryInvariantEveryTick) {
  int bursts = 0, throws = 0, pushes = 0, losses = 0, chained = 0;
  for (unsigned seed = 1; seed <= GAMES; ++seed) {
    const GameRecord game = play_seeded_game(seed);
    // Stops at the first failing game, whose record is incomplete and would distort the totals.
    if (::testing::Test::HasFailure()) return;
    bursts += game.bursts;
    throws += game.throws;
    pushes += game.pushes;
    losses += game.lost;
    chained += game.chained_bursts;
  }
  // The games must have reached what they are meant to exercise.
  EXPECT_GT(throws, GAMES * 10);
  // These floors keep the test from passing on games where little happened: with 120 games, more
  // than 240 bursts are needed.
  EXPECT_GT(bursts, GAMES * 2);
  EXPECT_GT(pushes, GAMES);
  EXPECT_GT(losses, 0);
  // A quarter of the games reach a chain (exactly a quarter with the board's generator).
  EXPECT_GE(chained, GAMES / 4);
}

// Seeded alike, a deal and a whole game come out the same.
TEST(BoardProperty, TheSameSeedGivesTheSameBoard) {
  struct Case {
    const char* what;
    // Plays a scenario from its seed and returns the result as text, so one comparison covers it
    // all.
    std::function<std::string(unsigned)> run;
  };
  const auto joined = [](const std::vector<std::string>& rows) {
    std::string text;
    // The separator keeps row boundaries visible: rows "1" and "2" give "1/2/", while a single
    // "12" gives "12/".
    for (const std::string& row : rows) text += row + "/";
    return text;
  };
  const Case cases[] = {
      {"the opening deal",
       [&](unsigned seed) {
         Board board(SIZE, seed);
         board.fill_opening();
         return joined(rows_of(board));
       }},
      {"a seeded game",
       [&](unsigned seed) {
         const GameRecord game = play_seeded_game(seed);
         return std::to_string(game.ticks) + " ticks, score " + std::to_string(game.score) + ": " +
                joined(game.final_rows);
       }},
  };
  // Each scenario runs twice in one process, so equality also requires that a new Board does not
  // depend on draws made by the previous one.
  for (const Case& c : cases)
    for (unsigned seed : {3u, 17u, 58u})
      EXPECT_EQ(c.run(seed), c.run(seed)) << c.what << ", seed " << seed;
}

// Calls in any order and with any arguments, as a buggy caller might make
// them: the board must stay within its arrays and keep its bookkeeping.
TEST(BoardProperty, AnyOrderOfCallsKeepsTheBoardSound) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    Board board(SIZE, seed);
    board.fill_opening();
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int call = 0; call < 3000; ++call) {
      // Six values in ten fall to update, so resolutions progress between the other calls, which
      // may also land in the middle of one.
      switch (pick(0, 9)) {
        case 0: board.grab(pick(-3, 12)); break;
        // The ranges overshoot on purpose: columns outside 0 to 9, colours outside 1 to 5, and
        // counts that are negative or larger than the 20 rows.
        case 1: board.throw_bubbles(pick(-3, 12), pick(-1, 7), pick(-2, 25)); break;
        case 2: board.push_row(); break;
        case 3:
          // About one call in 310 deals a new opening over whatever is there, roughly ten times
          // per seed.
          if (pick(0, 30) == 0) board.fill_opening();
          break;
        default: board.update(); break;
      }
      board.take_score_gain();
      board.take_pop_count();
      for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 10; ++c) {
          const int v = board.cell_at(c, r);
          ASSERT_TRUE(v >= 0 && v <= 5) << "seed " << seed << " call " << call;
        }
      for (int k = 1; k <= 5; ++k) {
        int n = 0;
        for (int r = 0; r < 20; ++r)
          for (int c = 0; c < 10; ++c) n += board.cell_at(c, r) == k;
        ASSERT_EQ(board.colour_count(k), n) << "seed " << seed << " call " << call;
      }
      // Only the bound is checked, not the exact height, because this runs after any call,
      // including updates in mid-resolution.
      for (int c = 0; c < 10; ++c)
        ASSERT_LE(board.height_of(c), 19) << "seed " << seed << " call " << call;
      ASSERT_LE(board.max_height(), 19);
    }
  }
}

}  // namespace
