// The simulator's text: one line per game and a summary, the same bytes for
// the same games, so that runs can be compared with diff.
#pragma once

#include <string>
#include <vector>

#include "sim/headless_game.h"

const char* end_name(HeadlessEnd end);
std::string game_line(int number, const GameFigures& game);
std::string summary_lines(const std::vector<GameFigures>& games);
