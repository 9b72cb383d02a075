// Presses of every play key, from the keyboard's latch through the control
// map's queue to what the figure does: each script of taps, holds and passes
// must give exactly the half-steps, grabs, throws and rows listed, at the
// passes listed.
#include <gtest/gtest.h>

#include <allegro.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/input/focus_watch.h"
#include "app/input/platform/key_presses.h"
#include "board/board.h"
#include "board_setup.h"
#include "play/control_map.h"
#include "play/device_commands.h"
#include "play/press_commands.h"
#include "play_passes.h"

namespace {

constexpr int RELEASE = 0x80;

// The game's own source, with taps that arrive just after a pass's poll, so
// that the pass reads without them.
class LateTaps : public CommandSource {
 public:
  LateTaps(CommandSource& source, KeyLatch& key_latch) : inner(source), latch(key_latch) {}
  PlayCommand command(const PlayState& s, const Board& b) override {
    const PlayCommand c = inner.command(s, b);
    for (int scancode : after_poll) {
      latch.event(scancode, at);
      latch.event(scancode | RELEASE, at);
    }
    after_poll.clear();
    return c;
  }
  void taken(int parts) override { inner.taken(parts); }
  std::vector<int> after_poll;
  const KeyLatch::Clock::time_point at = KeyLatch::Clock::now() - std::chrono::hours(1);

 private:
  CommandSource& inner;
  KeyLatch& latch;
};

class TraceLog : public EventLog {
 public:
  void threw() override {
    EventLog::threw();
    events += 't';
  }
  void row_pushed() override {
    EventLog::row_pushed();
    events += 'w';
  }
  std::string events;
};

// The keys a script's letters stand for: the defaults, or any the player
// bound instead.
int scancode_of(char k, const PlayKeys& keys) {
  switch (k) {
    case 'L': return keys.scancode[PLAY_KEY_LEFT];
    case 'R': return keys.scancode[PLAY_KEY_RIGHT];
    case 'F': return keys.scancode[PLAY_KEY_FIRE];
    case '0': return keys.scancode[PLAY_KEY_NEXT_ROW];
    case 'P': return keys.scancode[PLAY_KEY_PAUSE];
    default: return 0;
  }
}

// Runs a script and returns the trace: for every pass that did something,
// "<pass><events>" with events '<' and '>' for half-steps, 'g' for a grab,
// 't' for a throw, 'w' for a row, 'p' for paused.
//
// Script tokens, separated by spaces:
//   L R F 0 P   a tap of the key of Left, Right, Fire, Next row or Pause
//               (Left, Right, Space, KEY_0 and P unless `keys` says others)
//               before the next pass
//   ~X          a tap of X that comes just after the next pass's poll
//   X+ X-       X pressed and held (the library repeats it before every
//               pass), or let go
//   .  :  3     a pass of one tick, of none, or of three
//   N.          N passes of one tick
// After the script, one-tick passes run up to pass 120.
std::string play_script(const std::string& script, const PlayKeys& keys = PlayKeys{}) {
  const auto scancode_of = [&keys](char k) { return ::scancode_of(k, keys); };
  std::memset(const_cast<char*>(key), 0, KEY_MAX);
  KeyLatch latch;
  ControlMap controls(latch, keys);
  DeviceCommands player(focus_losses(), controls);
  LateTaps source(player, latch);
  auto board = board_with({{1, 2}, {3}, {4, 5}, {1}, {1, 2}, {4}, {5}, {1}, {2}, {3}});
  PlayState state = start_play_state(32);
  TraceLog log;
  UndrawnPlayScreen game(state, *board, log, source);
  const KeyLatch::Clock::time_point at = source.at;
  std::vector<int> held;
  std::ostringstream trace;
  int passes = 0;
  auto pass = [&](int ticks) {
    for (int scancode : held) latch.event(scancode, at);  // the library's repeats
    ++passes;
    const int x = state.figure_x;
    const int in_hand = state.held_count;
    log.events.clear();
    run_pass(game, ticks);
    std::string events;
    for (int d = x; d > state.figure_x; d -= HALF_STEP) events += '<';
    for (int d = x; d < state.figure_x; d += HALF_STEP) events += '>';
    if (in_hand == 0 && state.held_count > 0) events += 'g';
    events += log.events;
    if (game.paused()) events += 'p';
    if (!events.empty()) trace << (trace.tellp() > 0 ? " " : "") << passes << events;
  };
  std::istringstream tokens(script);
  for (std::string t; tokens >> t;) {
    if (t == ".") {
      pass(1);
    } else if (t == ":") {
      pass(0);
    } else if (t == "3") {
      pass(3);
    } else if (t.size() > 1 && t.back() == '.') {
      for (int n = std::stoi(t); n > 0; --n) pass(1);
    } else if (t[0] == '~') {
      source.after_poll.push_back(scancode_of(t[1]));
    } else if (t.size() == 2 && t[1] == '+') {
      latch.event(scancode_of(t[0]), at);
      key[scancode_of(t[0])] = 1;
      held.push_back(scancode_of(t[0]));
    } else if (t.size() == 2 && t[1] == '-') {
      latch.event(scancode_of(t[0]) | RELEASE, at);
      key[scancode_of(t[0])] = 0;
      held.erase(std::find(held.begin(), held.end(), scancode_of(t[0])));
    } else {
      latch.event(scancode_of(t[0]), at);
      latch.event(scancode_of(t[0]) | RELEASE, at);
    }
  }
  while (passes < 120) pass(1);
  std::memset(const_cast<char*>(key), 0, KEY_MAX);
  g_ticks.store(0);
  return trace.str();
}

struct OrderCase {
  const char* name;
  const char* script;
  const char* trace;
};

// A fresh game reads its first command at pass 3. A step is a half-step at
// its read and one 10 passes later, then 5 of rest: reads at 3, 18, 33, ...
// A grab or a throw is read again 3 passes later.
TEST(PressOrder, EachPressActsOnceInTheOrderItCame) {
  const OrderCase cases[] = {
      {"right, left, right before the first read", "R L R", "3> 13> 18< 28< 33> 43>"},
      {"left, right, right", "L R R", "3< 13< 18> 28> 33> 43>"},
      {"taps during a step wait for it to end", ". . . R . . L . . . R", "6> 16> 21< 31< 36> 46>"},
      {"walk, fire, walk back: the grab under the new column", "R F L", "3> 13> 18g 21< 31<"},
      {"fire, walk, fire: grab here, throw there", "F R F", "3g 6> 16> 21t"},
      {"a tap just after the poll waits for the next read", ". . ~R", "6> 16>"},
      {"a tap after the poll behind an earlier one", ". . R ~L", "3> 13> 18< 28<"},
      {"a held key walks on; a tap still comes in turn", "L+ . . . R 31. L-",
       "3< 13< 18> 28> 33< 43<"},
      {"a held fire key acts once", "F+ . . . . . . . . . . . . . F- . . . F", "3g 18t"},
      {"let go and pressed again between reads acts again", "F+ . . . F- F+", "3g 6t"},
      {"more than eight walks: the ones beyond are dropped", "R R R R R L L L L L",
       "3> 13> 18> 28> 33> 43> 48> 58> 63> 73> 78< 88< 93< 103< 108< 118<"},
      {"KEY_0 among walks acts at once, the walks in turn", "R 0 L", "1w 3> 13> 18< 28<"},
      {"KEY_0 in a pass of three ticks is one row", "0 3", "1w"},
      {"two KEY_0 taps in one pass of three: a row each, at ticks of their own", "0 0 3 .", "1ww"},
      {"KEY_0 read by a pass without a tick waits for one", "0 : : .", "3w"},
      {"a held KEY_0 is one row", "0+ . . . . 3 . . 0- .", "1w"},
      {"walks tapped during a pause are spent on it", ". P . R L . P . R", "2p 3p 5> 15>"},
  };
  // The same with keys of the player's own, those of the menus among them;
  // the Pause key pauses beside the one bound.
  PlayKeys rebound;
  rebound.scancode = {KEY_A, KEY_UP, KEY_LCONTROL, KEY_ENTER, KEY_SPACE};
  for (const OrderCase& c : cases) {
    EXPECT_EQ(play_script(c.script), c.trace) << c.name;
    EXPECT_EQ(play_script(c.script, rebound), c.trace) << c.name << ", with keys rebound";
  }
}

// The queue itself: arrival order, a bound per kind, presses taken by id.
TEST(PressOrder, TheQueueKeepsOrderAndDropsWhatFindsNoRoom) {
  PressQueue q;
  for (int i = 0; i < PressQueue::FIGURE_PRESSES_KEPT; ++i)
    EXPECT_TRUE(q.push(i % 2 ? ACTION_LEFT : ACTION_RIGHT));
  EXPECT_FALSE(q.push(ACTION_FIRE)) << "a ninth walk or fire press";
  EXPECT_TRUE(q.push(ACTION_ESC)) << "Esc has room of its own";
  EXPECT_TRUE(q.push(ACTION_NEXT_ROW));
  ASSERT_EQ(q.size(), 10);
  EXPECT_EQ(q.oldest_of({ACTION_LEFT, ACTION_FIRE})->id, 2u);
  EXPECT_EQ(q.oldest(ACTION_ESC)->id, 9u) << "a dropped press takes no number";
  q.take(1);
  q.take(1);
  EXPECT_EQ(q.size(), 9);
  EXPECT_EQ(q.oldest_of({ACTION_LEFT, ACTION_RIGHT})->action, ACTION_LEFT);
  q.take_up_to(8);
  ASSERT_EQ(q.size(), 2);
  EXPECT_EQ(q[0].action, ACTION_ESC);
  EXPECT_EQ(q[1].action, ACTION_NEXT_ROW);
}

// What one read makes of the queue and the held keys.
TEST(PressOrder, AReadTakesTheOldestFigurePressAndNothingHeldActsForAWaitingOne) {
  struct ReadCase {
    const char* name;
    std::vector<ControlAction> queued;
    std::vector<ControlAction> held;
    bool left, right, fire, fire_pressed;
  };
  const ReadCase cases[] = {
      {"nothing", {}, {}, false, false, false, false},
      {"held left walks", {}, {ACTION_LEFT}, true, false, false, false},
      {"a right press beats held left", {ACTION_RIGHT}, {ACTION_LEFT}, false, true, false, false},
      {"right then left: right", {ACTION_RIGHT, ACTION_LEFT}, {}, false, true, false, false},
      {"fire then left: fire alone", {ACTION_FIRE, ACTION_LEFT}, {}, false, false, true, true},
      {"fire held, its press behind a walk: not yet",
       {ACTION_LEFT, ACTION_FIRE},
       {ACTION_FIRE},
       true,
       false,
       false,
       false},
      {"fire held, no press waits: held", {}, {ACTION_FIRE}, false, false, true, false},
      {"Esc and KEY_0 do not stand in a walk's way",
       {ACTION_ESC, ACTION_NEXT_ROW, ACTION_LEFT},
       {},
       true,
       false,
       false,
       false},
  };
  for (const ReadCase& c : cases) {
    PressQueue q;
    for (ControlAction a : c.queued) q.push(a);
    int held[ACTION_COUNT] = {};
    for (ControlAction a : c.held) held[a] = 1;
    const CommandRead r = read_command(q, held);
    EXPECT_EQ(r.command.left, c.left) << c.name;
    EXPECT_EQ(r.command.right, c.right) << c.name;
    EXPECT_EQ(r.command.fire, c.fire) << c.name;
    EXPECT_EQ(r.command.fire_pressed, c.fire_pressed) << c.name;
  }
}

TEST(PressOrder, APassSpendsOnlyThePressesOfThePartsItActedOn) {
  PressQueue q;
  for (ControlAction a : {ACTION_LEFT, ACTION_NEXT_ROW, ACTION_ESC, ACTION_PAUSE, ACTION_BACK})
    q.push(a);
  const int none[ACTION_COUNT] = {};
  const CommandRead r = read_command(q, none);
  q.push(ACTION_RIGHT);  // after the read: nobody saw it
  PressQueue no_tick = q;
  spend_presses(no_tick, r, PART_QUIT_AND_PAUSE);
  ASSERT_EQ(no_tick.size(), 3) << "left and KEY_0 wait; B is taken with the quit and pause part";
  EXPECT_EQ(no_tick[0].action, ACTION_LEFT);
  EXPECT_EQ(no_tick[1].action, ACTION_NEXT_ROW);
  EXPECT_EQ(no_tick[2].action, ACTION_RIGHT);
  PressQueue all = q;
  spend_presses(all, r, ALL_COMMAND_PARTS);
  ASSERT_EQ(all.size(), 1);
  EXPECT_EQ(all[0].action, ACTION_RIGHT) << "the press that came after the read stays";
  PressQueue paused = q;
  spend_presses(paused, r, ALL_COMMAND_PARTS | PART_EVERY_PRESS_SEEN);
  ASSERT_EQ(paused.size(), 1);
  EXPECT_EQ(paused[0].action, ACTION_RIGHT);
}

}  // namespace
