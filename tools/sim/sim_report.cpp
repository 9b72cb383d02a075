/*
 * Turns the figures of finished games into text: one line for a game, and a block of means,
 * extremes and counts for a list. Both go through a bounded printf-style helper and return
 * strings, leaving output to the caller. No state is kept between calls.
 */
#include "sim/sim_report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "app/loop/ticks.h"

namespace {

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  // One call yields at most 511 characters; vsnprintf cuts the rest, final newline included.
  char text[512];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(text, sizeof text, pattern, args);
  va_end(args);
  return text;
}

double seconds(double ticks) { return ticks / TICKS_PER_SECOND; }

}  // namespace

const char* end_name(HeadlessEnd end) {
  switch (end) {
    case HeadlessEnd::ROW_PUSH_LOST: return "row push";
    case HeadlessEnd::THROW_LOST: return "throw";
    case HeadlessEnd::QUIT: return "quit";
    default: return "tick limit";
  }
}

std::string game_line(int number, const GameFigures& g) {
  return format(
      "game %d seed %u: score %d, %d ticks (%.1f s), popped %d, longest chain %d, rows pushed %d, "
      "ended by %s\n",
      number, g.seed, g.score, g.ticks, seconds(g.ticks), g.popped, g.longest_chain, g.rows_pushed,
      end_name(g.end));
}

std::string summary_lines(const std::vector<GameFigures>& games) {
  // Protects games[0] and the divisions by n below.
  if (games.empty()) return "no games\n";
  long long score = 0, ticks = 0, popped = 0, rows = 0;
  // Starting from the first game keeps the lowest honest: scores 30 and 50 give 30, where a start
  // at 0 would give 0.
  int best_score = games[0].score, worst_score = games[0].score, longest_chain = 0;
  int ends[4] = {};
  for (const GameFigures& g : games) {
    score += g.score;
    ticks += g.ticks;
    popped += g.popped;
    rows += g.rows_pushed;
    best_score = std::max(best_score, g.score);
    worst_score = std::min(worst_score, g.score);
    longest_chain = std::max(longest_chain, g.longest_chain);
    // The enum value is the index, so it must stay within 0 to 3, in the order the last line
    // prints.
    ++ends[static_cast<int>(g.end)];
  }
  // A double keeps fractions: scores 3 and 4 average 3.5, not 3.
  const double n = static_cast<double>(games.size());
  std::string text = format("summary of %zu games:\n", games.size());
  text += format("  score: mean %.1f, lowest %d, highest %d\n", score / n, worst_score, best_score);
  text += format("  length: mean %.1f ticks (%.1f s), %lld ticks in all\n", ticks / n,
                 seconds(ticks / n), ticks);
  text += format("  popped: mean %.1f; longest chain %d; rows pushed: mean %.1f\n", popped / n,
                 longest_chain, rows / n);
  text += format("  ended by: row push %d, throw %d, quit %d, tick limit %d\n", ends[0], ends[1],
                 ends[2], ends[3]);
  return text;
}
