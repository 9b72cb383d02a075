// A game is its seed and the command of each tick: the same seed and commands
// give the same board, score and tick count at every frame rate and with
// pauses anywhere, whether a player, a bot or a recording gives them.
#include <gtest/gtest.h>

#include <allegro.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/input/focus_watch.h"
#include "app/input/global_keys.h"
#include "app/input/platform/key_presses.h"
#include "app/media/images.h"
#include "app/media/palette_indices.h"
#include "app/media/sound.h"
#include "board/board.h"
#include "play/control_map.h"
#include "play/device_commands.h"
#include "play/play_draw.h"
#include "play/recorded_commands.h"
#include "play/replay_screen.h"
#include "play_passes.h"
#include "sim/bot_player.h"
#include "sim/headless_game.h"
#include "support/headless.h"
#include "support/stand_in_art.h"

namespace {

constexpr unsigned SEED = 9;
constexpr int TICK_LIMIT = 60 * 60 * 60;

// The bot asked once for every tick, as the game asks its player.
class BotCommands : public CommandSource {
 public:
  PlayCommand command(const PlayState& state, const Board& board) override {
    return bot.command(asked++, state, board);
  }
  int asked = 0;

 private:
  BotPlayer bot;
};

// Pauses another source at the ticks given, for a few passes each, holding
// keys a paused game must ignore, then goes on.
class Pausing : public CommandSource {
 public:
  Pausing(CommandSource& inner, std::vector<int> at_ticks, int passes_held)
      : source(inner), pauses(std::move(at_ticks)), hold(passes_held) {}
  PlayCommand command(const PlayState& state, const Board& board) override {
    if (left >= 0) {
      PlayCommand c = keys_held(true, true, true, true);
      if (left-- == 0) {
        c = PlayCommand();
        c.pause = c.pause_pressed = true;
      }
      return c;
    }
    PlayCommand c = source.command(state, board);
    ++tick;
    for (int at : pauses)
      if (at == tick) {
        c.pause = c.pause_pressed = true;
        left = hold;
      }
    return c;
  }

 private:
  CommandSource& source;
  std::vector<int> pauses;
  int hold;
  int tick = 0;
  int left = -1;
};

struct Outcome {
  std::string position;
  int ticks = 0;
  std::vector<std::uint8_t> commands;  // pause bits left out
};

// Plays a game on `source` with the passes holding `ticks_of(pass)` ticks
// each, recording it.
Outcome play(CommandSource& source, const std::function<int(int)>& ticks_of) {
  Board board(BOARD_SIZE, SEED);
  board.fill_opening();
  PlayState state = start_play_state(32);
  EventLog log;
  UndrawnPlayScreen game(state, board, log, source);
  GameRecorder recorder(SEED);
  game.record_into(&recorder);
  for (int pass = 0; state.running && recorder.recording.ticks < TICK_LIMIT; ++pass)
    run_pass(game, ticks_of(pass));
  g_ticks.store(0);
  Outcome out;
  out.position = game_position(state, board);
  out.ticks = static_cast<int>(recorder.recording.ticks);
  for (std::uint8_t c : recorder.recording.tick_commands()) out.commands.push_back(c & ~REC_PAUSE);
  return out;
}

// Frame rates: one tick a pass (60 frames a second), three, none then five
// (a fast machine's empty passes, then a stall), and a seeded jumble.
const std::vector<std::pair<const char*, std::function<int(int)>>> FRAME_RATES = {
    {"1 a pass", [](int) { return 1; }},
    {"3 a pass", [](int) { return 3; }},
    {"0, 0, 5", [](int pass) { return pass % 3 == 2 ? 5 : 0; }},
    {"0 to 8 at random",
     [](int pass) { return static_cast<int>(std::mt19937(static_cast<unsigned>(pass))() % 9); }},
};

TEST(Determinism, ALiveGameIsTheSameAtEveryFrameRateAndWithPausesAnywhere) {
  BotCommands first_bot;
  const Outcome expected = play(first_bot, FRAME_RATES[0].second);
  ASSERT_FALSE(expected.position.rfind("1", 0) == 0) << "the bot's game ends by the rules";
  ASSERT_GT(expected.ticks, 2000);
  for (const auto& [name, ticks_of] : FRAME_RATES) {
    for (const bool pausing : {false, true}) {
      SCOPED_TRACE(std::string(name) + (pausing ? " with pauses" : ""));
      BotCommands bot;
      Pausing paused(bot, {1, 7, 500, 1234, expected.ticks - 1}, 4);
      const Outcome got = play(pausing ? static_cast<CommandSource&>(paused) : bot, ticks_of);
      EXPECT_EQ(got.position, expected.position);
      EXPECT_EQ(got.ticks, expected.ticks);
      EXPECT_EQ(got.commands, expected.commands) << "one command per tick, whatever the passes";
      EXPECT_EQ(bot.asked, expected.ticks);
    }
  }
}

TEST(Determinism, ARecordingReplaysItsGameAtEveryFrameRate) {
  Recording recording;
  BotPlayer bot;
  const GameFigures recorded = play_headless_game(SEED, bot, TICK_LIMIT, &recording);
  ASSERT_EQ(recording.ticks, static_cast<std::uint32_t>(recorded.ticks));
  ASSERT_EQ(recording.score, recorded.score);
  ASSERT_GT(recorded.score, 0);

  BotCommands live;
  const Outcome expected = play(live, FRAME_RATES[0].second);
  for (const auto& [name, ticks_of] : FRAME_RATES) {
    SCOPED_TRACE(name);
    ReplayCommands replay(recording);
    const Outcome got = play(replay, ticks_of);
    EXPECT_EQ(got.position, expected.position);
    EXPECT_EQ(got.ticks, recorded.ticks);
    EXPECT_TRUE(replay.exhausted());
  }
  // Through the file and back, as zirk-sim --replay plays it.
  Recording back;
  ASSERT_EQ(decode_recording(encode_recording(recording), &back), "");
  const GameFigures replayed = replay_headless(back);
  EXPECT_EQ(replayed.score, recorded.score);
  EXPECT_EQ(replayed.ticks, recorded.ticks);
  EXPECT_EQ(replayed.popped, recorded.popped);
}

// A game given up during a pause has no tick of its own for the quit: its
// recording runs out where the game stopped, and the replay stops there too.
TEST(Determinism, AGameGivenUpInAPauseReplaysToWhereItStopped) {
  BotCommands bot;
  Board board(BOARD_SIZE, SEED);
  board.fill_opening();
  PlayState state = start_play_state(32);
  EventLog log;
  HeldKeys keys;
  UndrawnPlayScreen game(state, board, log, keys);
  GameRecorder recorder(SEED);
  game.record_into(&recorder);
  for (int i = 0; i < 300; ++i) {
    keys.keys = bot.command(state, board);
    run_pass(game, 1);
  }
  keys.keys = PlayCommand();
  keys.keys.pause = keys.keys.pause_pressed = true;
  run_pass(game, 1);
  ASSERT_TRUE(game.paused());
  keys.keys = QUIT_HELD;
  run_pass(game, 2);
  ASSERT_FALSE(state.running);
  g_ticks.store(0);
  recorder.recording.score = state.game_score;
  EXPECT_EQ(recorder.recording.ticks, 301u);
  const GameFigures replayed = replay_headless(recorder.recording);
  EXPECT_EQ(replayed.ticks, 301);
  EXPECT_EQ(replayed.score, state.game_score);
}

// A player at the keyboard, made up from a seed: before every read, between
// passes and between the ticks of a pass, a key may be pressed and held, let
// go, let go and pressed again, or tapped, so that presses fall in every
// phase of the game (a step, the board's resolution, a pause) and between
// every two reads. The library repeats the keys held.
class KeyScript : public CommandSource {
 public:
  KeyScript(unsigned seed, KeyLatch& key_latch, CommandSource& device)
      : random(seed), latch(key_latch), inner(device) {}
  PlayCommand command(const PlayState& state, const Board& board) override {
    touch_keys();
    resolving = !state.board_stable;
    return inner.command(state, board);
  }
  void taken(int parts) override { inner.taken(parts); }
  void touch_keys() {
    for (int scancode : SCRIPT_KEYS)
      if (key[scancode]) latch.event(scancode, at);
    if (random() % CHANGE_ONE_IN != 0) return;
    const int scancode = pick_key();
    switch (random() % 3) {
      case 0:  // pressed, or let go
        key[scancode] = key[scancode] ? 0 : 1;
        latch.event(key[scancode] ? scancode : scancode | RELEASE, at);
        break;
      case 1:  // let go and pressed again before the next read
        if (key[scancode] && resolving) ++pressed_again_while_resolving[scancode];
        latch.event(scancode | RELEASE, at);
        latch.event(scancode, at);
        key[scancode] = 1;
        break;
      default:  // a tap that no read sees held
        latch.event(scancode, at);
        latch.event(scancode | RELEASE, at);
        key[scancode] = 0;
    }
  }
  // Keys held, let go and pressed again while the last read saw the board
  // resolve, by scancode.
  std::map<int, int> pressed_again_while_resolving;

 private:
  static constexpr int RELEASE = 0x80;
  static constexpr unsigned CHANGE_ONE_IN = 5;
  // Esc ends the game, 0 hastens its end, P pauses it: each comes seldom
  // enough that games run long and resolve many throws.
  static constexpr unsigned ESC_ONE_IN = 1500;
  static constexpr unsigned NEXT_ROW_ONE_IN = 40;
  static constexpr unsigned PAUSE_ONE_IN = 40;
  static constexpr int SCRIPT_KEYS[] = {KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_0, KEY_P, KEY_ESC};
  int pick_key() {
    if (random() % ESC_ONE_IN == 0) return KEY_ESC;
    if (random() % PAUSE_ONE_IN == 0) return KEY_P;
    if (random() % NEXT_ROW_ONE_IN == 0) return KEY_0;
    const int common[] = {KEY_LEFT, KEY_RIGHT, KEY_SPACE};
    return common[random() % std::size(common)];
  }
  std::mt19937 random;
  KeyLatch& latch;
  CommandSource& inner;
  const KeyLatch::Clock::time_point at = KeyLatch::Clock::now() - std::chrono::hours(1);
  bool resolving = false;
};

struct ScriptedGame {
  std::string position;
  int score = 0;
  Recording recording;
  GameEnd end = GameEnd::QUIT;
  int pauses = 0;
  std::map<int, int> pressed_again_while_resolving;
};

// Everything a replay restores; `running` is left out, since a game given up
// in a pause has no tick of its own that a replay could end it at.
std::string position_of(PlayState state, const Board& board) {
  state.running = false;
  return game_position(state, board);
}

// One game of the script of `seed` on the live play screen, the game's own
// device source reading the keys, in passes of 0 to 3 ticks.
ScriptedGame play_key_script(unsigned seed) {
  constexpr int PASS_LIMIT = 3000;
  constexpr unsigned MOST_TICKS_A_PASS = 3;
  std::memset(const_cast<char*>(key), 0, KEY_MAX);
  KeyLatch latch;
  ControlMap controls(latch);
  DeviceCommands device(focus_losses(), controls);
  KeyScript script(seed, latch, device);
  Board board(BOARD_SIZE, seed);
  board.fill_opening();
  PlayState state = start_play_state(32);
  EventLog log;
  UndrawnPlayScreen game(state, board, log, script);
  GameRecorder recorder(seed);
  game.record_into(&recorder);
  std::mt19937 passes(seed);
  for (int pass = 0; state.running && pass < PASS_LIMIT; ++pass) {
    script.touch_keys();
    run_pass(game, static_cast<int>(passes() % (MOST_TICKS_A_PASS + 1)));
  }
  std::memset(const_cast<char*>(key), 0, KEY_MAX);
  g_ticks.store(0);
  recorder.recording.score = state.game_score;
  return {position_of(state, board), state.game_score,
          recorder.recording,        log.end,
          game.pauses_shown,         script.pressed_again_while_resolving};
}

TEST(RecordedGame, EverySeededKeyScriptReplaysToTheSameBoardScoreAndTicks) {
  constexpr unsigned SCRIPTS = 60;
  // What the scripts went through, so that a change to them cannot quietly
  // leave out the phases this test is for.
  std::map<std::string, int> seen;
  for (unsigned seed = 1; seed <= SCRIPTS; ++seed) {
    SCOPED_TRACE("script " + std::to_string(seed));
    const ScriptedGame live = play_key_script(seed);
    Recording back;
    ASSERT_EQ(decode_recording(encode_recording(live.recording), &back), "");
    Board board(BOARD_SIZE, back.seed);
    board.fill_opening();
    PlayState state = start_play_state(32);
    EventLog log;
    ReplayCommands commands(back);
    UndrawnPlayScreen replay(state, board, log, commands);
    while (state.running && !commands.exhausted()) run_pass(replay, 1);
    g_ticks.store(0);
    EXPECT_EQ(position_of(state, board), live.position);
    EXPECT_EQ(state.game_score, live.score);
    EXPECT_EQ(commands.ticks_given(), static_cast<int>(back.ticks));

    seen["Space pressed again while the board resolves"] +=
        live.pressed_again_while_resolving.count(KEY_SPACE);
    seen["0 pressed again while the board resolves"] +=
        live.pressed_again_while_resolving.count(KEY_0);
    seen["a pause"] += live.pauses > 0;
    const bool quit_at_a_tick = (back.runs.back().command & REC_QUIT) != 0;
    seen["Esc at a tick"] += live.end == GameEnd::QUIT && quit_at_a_tick;
    seen["Esc in a pause"] += live.end == GameEnd::QUIT && !quit_at_a_tick;
    seen["a game lost"] += live.end != GameEnd::QUIT;
  }
  for (const auto& [phase, games] : seen) EXPECT_GT(games, 0) << phase;
}

// The replay's own pass with its frames counted and the viewer scripted.
class ScriptedReplay : public ReplayScreen {
 public:
  using ReplayScreen::ReplayScreen;
  void draw() override { ++frames; }
  int frames = 0;
  int passes = 0;
  std::function<ViewerInput(int pass)> viewer = [](int) { return ViewerInput(); };

 protected:
  ViewerInput viewer_input() override { return viewer(passes++); }
};

class ReplayScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BotPlayer bot;
    expected = play_headless_game(SEED, bot, TICK_LIMIT, &recording);
  }
  void TearDown() override { g_ticks.store(0); }
  // Runs the replay one tick a pass until it is finished; returns the passes.
  int run(ScriptedReplay& replay) {
    int passes = 0;
    while (!replay.finished() && passes < 2 * TICK_LIMIT) {
      run_pass(replay, 1);
      ++passes;
    }
    return passes;
  }
  Recording recording;
  GameFigures expected;
  Board board{BOARD_SIZE, SEED};
  PlayState state = start_play_state(32);
  EventLog log;
};

TEST_F(ReplayScreenTest, PlaysToTheSameScoreThenHoldsTheLastFrame) {
  board.fill_opening();
  ReplayCommands commands(recording);
  ScriptedReplay replay(ReplayKind::WATCH, state, board, log, commands);
  const int passes = run(replay);
  EXPECT_EQ(state.game_score, expected.score);
  EXPECT_FALSE(state.running);
  EXPECT_FALSE(replay.left());
  EXPECT_EQ(passes, expected.ticks + REPLAY_END_HOLD_TICKS);
  EXPECT_EQ(replay.frames, passes);
}

TEST_F(ReplayScreenTest, SpaceHeldPlaysFourTicksATick) {
  board.fill_opening();
  ReplayCommands commands(recording);
  ScriptedReplay replay(ReplayKind::WATCH, state, board, log, commands);
  // Fast through the first 1000 passes only.
  replay.viewer = [](int pass) {
    ViewerInput in;
    in.fast = pass < 1000;
    return in;
  };
  const int passes = run(replay);
  EXPECT_EQ(state.game_score, expected.score);
  EXPECT_EQ(passes, expected.ticks - 3 * 1000 + REPLAY_END_HOLD_TICKS);
}

// A game given up in a pause after `ticks` ticks of the bot, and where it
// stood then.
Recording given_up_in_a_pause(int ticks, std::string* position) {
  BotCommands bot;
  Board board(BOARD_SIZE, SEED);
  board.fill_opening();
  PlayState state = start_play_state(32);
  EventLog log;
  HeldKeys keys;
  UndrawnPlayScreen game(state, board, log, keys);
  GameRecorder recorder(SEED);
  game.record_into(&recorder);
  for (int i = 1; i < ticks; ++i) {
    keys.keys = bot.command(state, board);
    run_pass(game, 1);
  }
  keys.keys = PlayCommand();
  keys.keys.pause = keys.keys.pause_pressed = true;
  run_pass(game, 1);
  keys.keys = QUIT_HELD;
  run_pass(game, 1);
  g_ticks.store(0);
  recorder.recording.score = state.game_score;
  *position = position_of(state, board);
  return recorder.recording;
}

// Four ticks a pass, from a recording that runs out at every place within
// the last four: the replay ends where the recording does, never past it.
TEST_F(ReplayScreenTest, AFastReplayStopsAtTheRecordingsLastCommand) {
  for (int ticks = 301; ticks <= 300 + FAST_REPLAY_TICKS; ++ticks) {
    SCOPED_TRACE(ticks);
    std::string live;
    const Recording given_up = given_up_in_a_pause(ticks, &live);
    ASSERT_EQ(given_up.ticks, static_cast<std::uint32_t>(ticks));
    Board replayed_board(BOARD_SIZE, SEED);
    replayed_board.fill_opening();
    PlayState replayed = start_play_state(32);
    ReplayCommands commands(given_up);
    ScriptedReplay replay(ReplayKind::WATCH, replayed, replayed_board, log, commands);
    replay.viewer = [](int) {
      ViewerInput in;
      in.fast = true;
      return in;
    };
    const int passes = run(replay);
    EXPECT_EQ(position_of(replayed, replayed_board), live);
    EXPECT_EQ(passes, (ticks + FAST_REPLAY_TICKS - 1) / FAST_REPLAY_TICKS + REPLAY_END_HOLD_TICKS);
  }
}

// Watching, the frame's last line says that Space plays faster and Esc
// leaves; the demo, which any key leaves, says nothing there.
TEST_F(ReplayScreenTest, AWatchedReplaySaysSpacePlaysFasterAndEscLeaves) {
  StandInArt art;
  art.show_screen();
  board.set_bubble_images(&g_images[SLOT_BUBBLE_FIRST]);
  board.fill_opening();
  // The stand-in font is 8 pixels high: the last line's top is at 392.
  BitmapPtr keys = make_test_bitmap(400, 400, 0);
  textout_centre_ex(keys.get(), font, "Space: faster   Esc: leave", 200, 392, LINE_COLOUR, -1);
  for (const ReplayKind kind : {ReplayKind::WATCH, ReplayKind::DEMO}) {
    const bool watching = kind == ReplayKind::WATCH;
    SCOPED_TRACE(watching ? "watching" : "the demo");
    ReplayCommands commands(recording);
    ReplayScreen replay(kind, state, board, log, commands);
    replay.draw();
    int hint = 0, stray = 0;
    for (int y = PANEL_Y; y < 400; ++y)
      for (int x = 0; x < 400; ++x) {
        const bool line = getpixel(g_back_buffer, x, y) == LINE_COLOUR;
        const bool wanted = watching && getpixel(keys.get(), x, y) == LINE_COLOUR;
        hint += line && wanted;
        stray += line != wanted;
      }
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(hint > 100, watching);
    EXPECT_EQ(getpixel(screen, 200, 396), getpixel(g_back_buffer, 200, 396)) << "shown";
  }
}

TEST_F(ReplayScreenTest, LeavingEndsItAtOnce) {
  board.fill_opening();
  ReplayCommands commands(recording);
  ScriptedReplay replay(ReplayKind::DEMO, state, board, log, commands);
  replay.viewer = [](int pass) {
    ViewerInput in;
    in.leave = pass == 200;
    return in;
  };
  const int passes = run(replay);
  EXPECT_EQ(passes, 201);
  EXPECT_TRUE(replay.left());
  EXPECT_TRUE(state.running);
  EXPECT_EQ(commands.ticks_given(), 200) << "the pass that leaves runs no tick";
}

// The demo reads the player's own keys: each press ends it, the keys of
// every screen too, which no screen sees held.
class DemoOnTheKeys : public ReplayScreen {
 public:
  using ReplayScreen::ReplayScreen;
  void draw() override {}
};

TEST_F(ReplayScreenTest, ADemoEndsOnAPressOfAnyKeyTheKeysOfEveryScreenToo) {
  constexpr int RELEASE = 0x80;
  constexpr int PASSES_BEFORE = 100;
  install_key_latch();
  const bool sound_before = sound_on();
  for (const int scancode : {KEY_M, KEY_F11, KEY_X}) {
    Board demo_board{BOARD_SIZE, SEED};
    demo_board.fill_opening();
    PlayState demo_state = start_play_state(32);
    ReplayCommands commands(recording);
    DemoOnTheKeys demo(ReplayKind::DEMO, demo_state, demo_board, log, commands);
    for (int i = 0; i < PASSES_BEFORE; ++i) run_pass(demo, 1);
    ASSERT_FALSE(demo.finished()) << scancode;
    keyboard_lowlevel_callback(scancode);
    keyboard_lowlevel_callback(scancode | RELEASE);
    run_pass(demo, 1);
    EXPECT_TRUE(demo.finished()) << scancode;
    EXPECT_TRUE(demo.left()) << scancode;
    EXPECT_EQ(commands.ticks_given(), PASSES_BEFORE) << scancode;
    // Without a display F11 changes nothing; M's change is undone below.
    handle_global_keys();
  }
  set_sound_on(sound_before);
  keyboard_lowlevel_callback = nullptr;
  keyboard_callback = nullptr;
}

}  // namespace
