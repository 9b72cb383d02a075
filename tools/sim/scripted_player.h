// Replays held keys from a script. Each line is "<pass> <keys>": from that
// pass on the keys held are <keys>, letters L, R, F (fire), 0 (next row) and
// Q (quit), or "-" for none. Blank lines and lines from '#' are ignored.
#pragma once

#include <string>
#include <vector>

#include "sim/headless_game.h"

class ScriptedPlayer : public HeadlessPlayer {
 public:
  // Throws std::runtime_error naming the line that cannot be read.
  explicit ScriptedPlayer(const std::string& script);
  PlayCommand command(int pass, const PlayState&, const Board&) override;

 private:
  struct Change {
    int pass;
    PlayCommand keys;
  };
  std::vector<Change> changes;
  std::size_t next_change = 0;
  PlayCommand current;
};

// The keys of a command in the script's letters, "-" for none.
std::string script_keys(const PlayCommand& keys);
