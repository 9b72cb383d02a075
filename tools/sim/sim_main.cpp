// zirk-sim: plays whole games headless and prints their figures.
//
//   zirk-sim [--seed S] [--games N] [--max-ticks T] [--script FILE] [--record FILE]
//            [--save-replay FILE [--name NAME]]
//   zirk-sim --replay FILE
//
// Game i (from 1) is seeded with S + i - 1, so any one game can be replayed
// alone. Without --script a bot plays; with it every game replays the held
// keys of FILE (see ScriptedPlayer). --record writes the keys of the first
// game as such a script; --save-replay writes the first game as the game
// records it, under NAME (default "ZIRKULON").
//
// --replay plays a game's recording and prints its final score and ticks;
// a file it refuses, or a game that does not end as recorded, exits 1.
#include <allegro.h>

#include <algorithm>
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
#include "store/kept_file.h"
#include "store/recording.h"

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
  std::string save_replay_file;
  std::string replay_name = "ZIRKULON";
  std::string replay_file;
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
    "usage: zirk-sim [--seed S] [--games N] [--max-ticks T] [--script FILE] [--record FILE]\n"
    "                [--save-replay FILE [--name NAME]]\n"
    "       zirk-sim --replay FILE\n";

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
    else if (!std::strcmp(argv[i], "--save-replay") && i + 1 < argc)
      o.save_replay_file = argv[++i];
    else if (!std::strcmp(argv[i], "--name") && i + 1 < argc)
      o.replay_name = argv[++i];
    else if (!std::strcmp(argv[i], "--replay") && i + 1 < argc)
      o.replay_file = argv[++i];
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

// Plays a recording back headless: 0 when it ends its game as recorded.
int replay_file(const std::string& file) {
  std::string bytes;
  const KeptRead read = read_kept_file(file.c_str(), 0, RECORDING_MAX_BYTES + 1, &bytes);
  if (read != KeptRead::READ) {
    std::fprintf(stderr, "zirk-sim: %s: cannot be read\n", file.c_str());
    return 1;
  }
  Recording recording;
  const std::string problem = decode_recording(bytes, &recording);
  if (!problem.empty()) {
    std::fprintf(stderr, "zirk-sim: %s: refused: %s\n", file.c_str(), problem.c_str());
    return 1;
  }
  const GameFigures game = replay_headless(recording);
  std::printf("score %d, %d ticks\n", game.score, game.ticks);
  if (game.score != recording.score || game.ticks != static_cast<int>(recording.ticks)) {
    std::fprintf(stderr,
                 "zirk-sim: %s: the game does not replay as recorded (score %d, %u ticks on "
                 "file)\n",
                 file.c_str(), static_cast<int>(recording.score), recording.ticks);
    return 1;
  }
  return 0;
}

void save_replay(const std::string& file, const std::string& name, const Recording& recorded) {
  Recording recording = recorded;
  HighScoreEntry row{};
  store_high_score_name(row, name.c_str());
  std::copy(row.name, row.name + HIGH_SCORE_NAME_BYTES, recording.name);
  const std::string bytes = encode_recording(recording);
  if (bytes.empty()) throw std::runtime_error("the first game cannot be kept as a replay");
  std::ofstream out(file, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + file);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = read_options(argc, argv);
  // The board keeps a small bitmap, so the library is needed, but no display.
  if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) return 1;
  set_color_depth(8);
  if (!options.replay_file.empty()) return replay_file(options.replay_file);
  try {
    const std::string script = options.script_file.empty() ? "" : read_file(options.script_file);
    std::vector<GameFigures> games;
    for (int i = 0; i < options.games; ++i) {
      std::unique_ptr<HeadlessPlayer> player;
      if (options.script_file.empty())
        player = std::make_unique<BotPlayer>();
      else
        player = std::make_unique<ScriptedPlayer>(script);
      if (i == 0 && (!options.record_file.empty() || !options.save_replay_file.empty())) {
        RecordingPlayer recorder(*player);
        Recording recording;
        games.push_back(play_headless_game(options.seed, recorder, options.tick_limit, &recording));
        if (!options.record_file.empty()) {
          std::ofstream out(options.record_file);
          out << recorder.script;
          if (!out) throw std::runtime_error("cannot write " + options.record_file);
        }
        if (!options.save_replay_file.empty())
          save_replay(options.save_replay_file, options.replay_name, recording);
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
