// The settings file's text: "key = value" lines a person can read and edit.
// Lines the game does not know, or whose value it cannot use, are left to
// the person who wrote them: ignored on reading, kept as they stand on
// writing.
#pragma once

#include <string>
#include <vector>

#include "app/base/player_settings.h"

// The values the text sets over `defaults`; the last good line of a key wins.
// Each line ignored adds one complaint naming its number and why.
PlayerSettings parse_settings(const std::string& text, const PlayerSettings& defaults,
                              std::vector<std::string>* complaints);

// `old_text` with `values` in it: every good line of a known key takes the
// new value, every other line stays as it stands, and the keys it lacks are
// added at the end. A window scale of 0 is left out.
std::string format_settings(const std::string& old_text, const PlayerSettings& values);
