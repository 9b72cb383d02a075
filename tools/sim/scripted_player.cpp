/*
 * Turns the whole script into a list of key changes at construction, then steps through it as the
 * game asks for each pass. The position in the list only moves forward, so passes must be asked
 * for in rising order and each game needs a player of its own.
 */
#include "sim/scripted_player.h"

#include <cstdio>
#include <stdexcept>

ScriptedPlayer::ScriptedPlayer(const std::string& script) {
  std::size_t start = 0;
  int line_number = 0;
  // With <=, an empty script or one ending in a newline gives a last blank line, which is skipped.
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
    int pass = 0;
    if (std::sscanf(line.c_str(), "%d %31s", &pass, keys) != 2 ||
        (!changes.empty() && pass < changes.back().pass))
      throw std::runtime_error("script line " + std::to_string(line_number) +
                               " cannot be read: " + line);
    // Starts with no keys held, so "9 F" after "5 L" also lets go of left.
    Change change{pass, PlayCommand()};
    for (const char* k = keys; *k; ++k) {
      switch (*k) {
        case 'L': change.keys.left = true; break;
        case 'R': change.keys.right = true; break;
        case 'F': change.keys.fire = true; break;
        case '0': change.keys.next_row = true; break;
        case 'Q': change.keys.quit = true; break;
        case '-': break;
        default:
          throw std::runtime_error("script line " + std::to_string(line_number) +
                                   " has an unknown key: " + line);
      }
    }
    changes.push_back(change);
  }
}

PlayCommand ScriptedPlayer::command(int pass, const PlayState&, const Board&) {
  // Of two changes for the same pass, the later one wins.
  while (next_change < changes.size() && changes[next_change].pass <= pass)
    current = changes[next_change++].keys;
  return current;
}

std::string script_keys(const PlayCommand& keys) {
  std::string held;
  if (keys.left) held += 'L';
  if (keys.right) held += 'R';
  if (keys.fire) held += 'F';
  if (keys.next_row) held += '0';
  if (keys.quit) held += 'Q';
  // The dash keeps a second word on the line, which the constructor's sscanf requires.
  return held.empty() ? "-" : held;
}
