/*
 * Drives a silent, undrawn play screen through run_tick_pass until a pass reports the end or the
 * tick limit is reached. Live play and replay share this loop and differ only in the source of
 * commands: a wrapped player or a recording. A listener gathers the chain, row and end figures
 * during play; score and pops are read from the state and board afterwards.
 */
#include "sim/headless_game.h"

#include "app/base/resource.h"
#include "app/display/screen_layout.h"
#include "app/loop/ticks.h"
#include "app/media/images.h"
#include "app/media/sound.h"
#include "board/board.h"
#include "play/play_screen.h"
#include "play/play_sounds.h"
#include "play/recorded_commands.h"

namespace {

// No sound card: nothing loads or plays, but play_jittered still draws.
class NoSound : public SoundSink {
 public:
  SamplePtr load(const char*) override { return nullptr; }
  void play(SAMPLE*, int, int, int) override {}
  void stop(SAMPLE*) override {}
};

// The game's own sounds, and the figures the simulator reports.
class FigureCounter : public PlayListener {
 public:
  // Two calls after one throw make a chain of 2; the next throw zeroes chain, but longest_chain
  // stays 2.
  void popped(int count) override {
    sounds.popped(count);
    ++chain;
    if (chain > longest_chain) longest_chain = chain;
  }
  void threw() override {
    sounds.threw();
    chain = 0;
  }
  void row_pushed() override { ++rows; }
  void ended(GameEnd why) override {
    switch (why) {
      case GameEnd::ROW_PUSH_LOST: end = HeadlessEnd::ROW_PUSH_LOST; break;
      case GameEnd::THROW_LOST: end = HeadlessEnd::THROW_LOST; break;
      case GameEnd::QUIT: end = HeadlessEnd::QUIT; break;
    }
  }
  PlaySounds sounds;
  int chain = 0;
  int longest_chain = 0;
  int rows = 0;
  // Stands unless ended() is called, so a game cut off by the loop's limit needs no case of its
  // own.
  HeadlessEnd end = HeadlessEnd::TICK_LIMIT;
};

class PlayerCommands : public CommandSource {
 public:
  explicit PlayerCommands(HeadlessPlayer& source) : player(source) {}
  PlayCommand command(const PlayState& state, const Board& board) override {
    // Passes are numbered from 0 by counting calls, so each game needs a fresh instance.
    return player.command(pass++, state, board);
  }

 private:
  HeadlessPlayer& player;
  int pass = 0;
};

// The play screen with its drawing off: nobody watches.
class UnseenPlayScreen : public PlayScreen {
 public:
  using PlayScreen::PlayScreen;
  void draw() override {}

 protected:
  void show_pause(bool) override {}
};

GameFigures play_game_on(unsigned seed, CommandSource& commands, int tick_limit,
                         TickRecorder* recorder) {
  // Declared before no_sound, so it is destroyed after it.
  NoSound silence;
  SoundSinkInPlace no_sound(silence);
  Board board(BOARD_SIZE, seed);  // never drawn, so it needs no images
  board.fill_opening();
  PlayState state = start_play_state(BUBBLE_SIZE);
  FigureCounter counter;
  UnseenPlayScreen game(state, board, counter, commands);
  game.record_into(recorder);
  int tick = 0;
  bool ended = false;
  while (!ended && tick < tick_limit) {
    // One tick due per pass keeps `tick` equal to the passes run.
    g_ticks.store(1);
    run_tick_pass(game, ended);
    ++tick;
  }
  GameFigures f;
  f.seed = seed;
  f.score = state.game_score;
  f.ticks = tick;
  f.popped = board.popped_total();
  f.longest_chain = counter.longest_chain;
  f.rows_pushed = counter.rows;
  f.end = counter.end;
  return f;
}

}  // namespace

GameFigures play_headless_game(unsigned seed, HeadlessPlayer& player, int tick_limit,
                               Recording* recording) {
  PlayerCommands commands(player);
  GameRecorder recorder(seed);
  const GameFigures f = play_game_on(seed, commands, tick_limit, recording ? &recorder : nullptr);
  if (recording) {
    *recording = recorder.recording;
    // The score is known only once the game is over, and must be set after the copy above, which
    // would overwrite it.
    recording->score = f.score;
  }
  return f;
}

GameFigures replay_headless(const Recording& recording) {
  ReplayCommands commands(recording);
  // The recorded length is the limit: a game still running then reports TICK_LIMIT.
  return play_game_on(recording.seed, commands, static_cast<int>(recording.ticks), nullptr);
}
