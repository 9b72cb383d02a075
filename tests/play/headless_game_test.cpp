/*
 * Plays whole games without a screen and checks their figures. A seed and a player go into
 * play_headless_game, and the GameFigures that come back are compared as text or held against the
 * scoring rules. The player is either a script of held keys or the bot.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "sim/bot_player.h"
#include "sim/headless_game.h"
#include "sim/scripted_player.h"
#include "sim/sim_report.h"

namespace {

// 216000 ticks, the cap that stops a game no rule has ended.
constexpr int HOUR_OF_TICKS = 60 * 60 * 60;

std::string read_test_file(const std::string& name) {
  std::ifstream in(std::string(ZIRK_PLAY_TEST_DIR) + "/" + name);
  // A missing file is reported here, but the function goes on and returns an empty text.
  EXPECT_TRUE(in) << name;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fixed seed and held keys (walks, grabs, throws, a chain, KEY_0 and
// KEY_ESC) must give the figures on file. When a rule changes on purpose,
// regenerate with: zirk-sim --seed 13 --games 1 --script golden_replay_script.txt
TEST(GoldenReplay, FiguresMatchTheExpectedText) {
  ScriptedPlayer player(read_test_file("golden_replay_script.txt"));
  const GameFigures game = play_headless_game(13, player, HOUR_OF_TICKS);
  EXPECT_EQ(game_line(1, game) + summary_lines({game}),
            read_test_file("golden_replay_expected.txt"));
}

TEST(HeadlessGame, TheSameSeedPlaysTheSameGame) {
  for (unsigned seed : {3u, 11u}) {
    // Each game gets a new bot, so nothing one has gathered can carry over into the other.
    BotPlayer first, second;
    const std::string a = game_line(1, play_headless_game(seed, first, HOUR_OF_TICKS));
    const std::string b = game_line(1, play_headless_game(seed, second, HOUR_OF_TICKS));
    EXPECT_EQ(a, b);
  }
}

TEST(HeadlessGame, TheBotMakesMatchesAndSometimesChains) {
  int games_with_pops = 0, longest_chain = 0, lost = 0;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    BotPlayer bot;
    const GameFigures g = play_headless_game(seed, bot, HOUR_OF_TICKS);
    if (g.popped > 0) ++games_with_pops;
    if (g.end == HeadlessEnd::ROW_PUSH_LOST || g.end == HeadlessEnd::THROW_LOST) ++lost;
    longest_chain = std::max(longest_chain, g.longest_chain);
    EXPECT_EQ(g.score % 10, 0);
    // Four popped bubbles must give at least 40 points; a chain may only add to that.
    EXPECT_GE(g.score, 10 * g.popped) << "every pop is worth 10 times its chain at least";
  }
  EXPECT_EQ(games_with_pops, 20);
  EXPECT_GE(longest_chain, 2);
  EXPECT_GE(lost, 15) << "games end by the rules, not by the tick limit";
}

TEST(HeadlessGame, AScriptThatQuitsEndsThere) {
  // KEY_LEFT's walk is held from tick 0, nothing from tick 20, and tick 100 quits. Ticks start at
  // 0, so that one is the 101st.
  ScriptedPlayer player("# quit after a walk\n0 L\n20 -\n100 Q\n");
  const GameFigures g = play_headless_game(1, player, HOUR_OF_TICKS);
  EXPECT_EQ(g.end, HeadlessEnd::QUIT);
  EXPECT_EQ(g.ticks, 101);
  EXPECT_EQ(g.score, 0);
}

TEST(ScriptedPlayer, RefusesLinesItCannotRead) {
  // In turn: no keys after the tick, a tick that is no number, an unknown key letter, and a tick
  // earlier than the line before.
  for (const char* bad : {"5\n", "x L\n", "5 LX\n", "9 L\n3 R\n"})
    EXPECT_THROW(ScriptedPlayer player(bad), std::runtime_error) << bad;
}

}  // namespace
