// zirk-sim: plays whole games headless and prints their figures.
//
//   zirk-sim [--seed S] [--games N] [--max-ticks T] [--script FILE] [--record FILE]
//
// Game i (from 1) is seeded with S + i - 1, so any one game can be replayed
// alone. Without --script a bot plays; with it every game replays the held
// keys of FILE (see ScriptedPlayer). --record writes the keys of the first
// game as such a script.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/bot_player.h"
#include "sim/headless_game.h"
#include "sim/scripted_player.h"
#include "sim/sim_report.h"

namespace {

constexpr unsigned DEFAULT_SEED = 1;
constexpr int DEFAULT_GAMES = 10;
// An hour of play: a game that lasts longer is stopped and reported as such.
constexpr int DEFAULT_TICK_LIMIT = 60 * 60 * 60;

struct Options {
  unsigned seed = DEFAULT_SEED;
  int games = DEFAULT_GAMES;
  int tick_limit = DEFAULT_TICK_LIMIT;
  std::string script_file;
  std::string record_file;
};

// Writes down the keys another player holds, whenever they change, in the
// script form ScriptedPlayer reads back.
class RecordingPlayer : public HeadlessPlayer {
 public:
  explicit RecordingPlayer(HeadlessPlayer& recorded) : player(recorded) {}
  PlayCommand command(int pass, const PlayState& state, const Board& board) override {
    const PlayCommand keys = player.command(pass, state, board);
    const std::string held = script_keys(keys);
    if (held != last) script += std::to_string(pass) + " " + held + "\n";
    last = held;
    return keys;
  }
  std::string script;

 private:
  HeadlessPlayer& player;
  std::string last = "-";
};

const char* const USAGE =
    "usage: zirk-sim [--seed S] [--games N] [--max-ticks T] [--script FILE] [--record FILE]\n";

[[noreturn]] void usage(const char* problem) {
  std::fprintf(stderr, "zirk-sim: %s\n%s", problem, USAGE);
  std::exit(2);
}

long number_after(int& i, int argc, char** argv) {
  if (i + 1 >= argc) usage("a number is missing");
  char* end = nullptr;
  const long value = std::strtol(argv[++i], &end, 10);
  if (*end != '\0' || value < 0) usage("not a number");
  return value;
}

Options read_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seed"))
      o.seed = static_cast<unsigned>(number_after(i, argc, argv));
    else if (!std::strcmp(argv[i], "--games"))
      o.games = static_cast<int>(number_after(i, argc, argv));
    else if (!std::strcmp(argv[i], "--max-ticks"))
      o.tick_limit = static_cast<int>(number_after(i, argc, argv));
    else if (!std::strcmp(argv[i], "--script") && i + 1 < argc)
      o.script_file = argv[++i];
    else if (!std::strcmp(argv[i], "--record") && i + 1 < argc)
      o.record_file = argv[++i];
    else if (!std::strcmp(argv[i], "--help")) {
      std::fputs(USAGE, stdout);
      std::exit(0);
    } else
      usage("unknown argument");
  }
  return o;
}

std::string read_file(const std::string& name) {
  std::ifstream in(name);
  if (!in) throw std::runtime_error("cannot read " + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = read_options(argc, argv);
  // The board keeps a small bitmap, so the library is needed, but no display.
  if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) return 1;
  set_color_depth(8);
  try {
    const std::string script = options.script_file.empty() ? "" : read_file(options.script_file);
    std::vector<GameFigures> games;
    for (int i = 0; i < options.games; ++i) {
      std::unique_ptr<HeadlessPlayer> player;
      if (options.script_file.empty())
        player = std::make_unique<BotPlayer>();
      else
        player = std::make_unique<ScriptedPlayer>(script);
      if (i == 0 && !options.record_file.empty()) {
        RecordingPlayer recorder(*player);
        games.push_back(play_headless_game(options.seed, recorder, options.tick_limit));
        std::ofstream out(options.record_file);
        out << recorder.script;
        if (!out) throw std::runtime_error("cannot write " + options.record_file);
      } else {
        games.push_back(play_headless_game(options.seed + i, *player, options.tick_limit));
      }
      std::fputs(game_line(i + 1, games.back()).c_str(), stdout);
    }
    std::fputs(summary_lines(games).c_str(), stdout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zirk-sim: %s\n", e.what());
    return 1;
  }
  return 0;
}
