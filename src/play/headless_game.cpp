/*
 * Plays a whole game as one fixed pass repeated: the tick, the player's command, then the end of
 * the pass. The player supplies the keys, and FigureCounter listens to the play logic for the
 * chains and rows. rand() is seeded once at the start, so the order of calls inside a pass must
 * stay as it is for a seed to give the same game again.
 */
#include "play/headless_game.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "app/images.h"
#include "app/random.h"
#include "board/board.h"
#include "play/play_screen.h"

namespace {

// Counts what the figures report and makes the sounds' random draws.
class FigureCounter : public PlayListener {
 public:
  // The draw keeps rand() in step with a game that has sound. chain counts the calls since the
  // last throw: throw, pop, pop, throw, pop leaves longest_chain at 2.
  void popped(int) override {
    draw_jitter(POP_VOLUME);
    ++chain;
    if (chain > longest_chain) longest_chain = chain;
  }
  void threw() override {
    draw_jitter(THROW_VOLUME);
    chain = 0;
  }
  void row_pushed() override { ++rows; }
  int chain = 0;
  int longest_chain = 0;
  int rows = 0;
};

HeadlessEnd headless_end(GameEnd end) {
  switch (end) {
    case GameEnd::ROW_PUSH_LOST: return HeadlessEnd::ROW_PUSH_LOST;
    case GameEnd::THROW_LOST: return HeadlessEnd::THROW_LOST;
    case GameEnd::QUIT: return HeadlessEnd::QUIT;
    default: return HeadlessEnd::TICK_LIMIT;
  }
}

}  // namespace

GameFigures play_headless_game(unsigned seed, HeadlessPlayer& player, int tick_limit) {
  std::srand(seed);
  Board board(BOARD_SIZE);  // never drawn, so it needs no images
  board.fill_opening();
  PlayState state = start_play_state(BUBBLE_SIZE);
  FigureCounter counter;
  int tick = 0;
  while (state.running && tick < tick_limit) {
    play_tick(state, board, player.next_row_held(tick), counter);
    // Asked on every tick, even when no command can be taken, so its quit key still reaches
    // end_pass.
    const PlayCommand keys = player.command(tick, state, board);
    if (ready_for_command(state)) play_command(state, board, keys, counter);
    end_pass(state, keys.quit);
    ++tick;
  }
  GameFigures f;
  f.seed = seed;
  f.score = state.game_score;
  f.ticks = tick;
  f.popped = board.popped_total();
  f.longest_chain = counter.longest_chain;
  f.rows_pushed = counter.rows;
  f.end = headless_end(state.end);
  return f;
}

ScriptedPlayer::ScriptedPlayer(const std::string& script) {
  std::size_t start = 0;
  int line_number = 0;
  while (start <= script.size()) {
    std::size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    std::string line = script.substr(start, end - start);
    start = end + 1;
    ++line_number;
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;

    char keys[32] = {};
    int tick = 0;
    // Ticks may repeat but not go back, as keys_at walks the changes in order; of two lines for
    // one tick the later wins.
    if (std::sscanf(line.c_str(), "%d %31s", &tick, keys) != 2 ||
        (!changes.empty() && tick < changes.back().tick))
      throw std::runtime_error("script line " + std::to_string(line_number) + " cannot be read: " + line);
    // Starts from an empty command, so a line replaces the keys held before: after "10 L" and "20
    // F" only fire is held from tick 20.
    Change change{tick, PlayCommand()};
    for (const char* k = keys; *k; ++k) {
      switch (*k) {
        case 'L': change.keys.left = true; break;
        case 'R': change.keys.right = true; break;
        case 'F': change.keys.fire = true; break;
        case '0': change.keys.next_row = true; break;
        case 'Q': change.keys.quit = true; break;
        case '-': break;
        default:
          throw std::runtime_error("script line " + std::to_string(line_number) + " has an unknown key: " + line);
      }
    }
    changes.push_back(change);
  }
}

// next_change only moves forward, so ticks must not be asked for in falling order; asking twice
// for one tick, as a pass does, gives the same keys.
PlayCommand ScriptedPlayer::keys_at(int tick) {
  while (next_change < changes.size() && changes[next_change].tick <= tick) current = changes[next_change++].keys;
  return current;
}
