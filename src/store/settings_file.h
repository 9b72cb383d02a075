// The settings file: read at start, written whenever a setting changes,
// through the same careful reader and writer as the scores. Nothing about
// the file or its folder can stop the game: at worst the defaults hold and
// nothing is written.
#pragma once

#include <string>

#include "app/base/player_settings.h"

// The file's name: $XDG_CONFIG_HOME/zirkulon/settings.ini, or under
// ~/.config when XDG_CONFIG_HOME is unset or relative; empty when HOME is
// no absolute path either. `xdg_config_home` and `home` may be null.
std::string settings_path(const char* xdg_config_home, const char* home);

// The folder the file's folder sits in: the base the checks go up to.
std::string settings_base(const char* xdg_config_home, const char* home);

// The settings over `defaults`. A missing or unreadable file gives the
// defaults. A file that cannot be read gives one line on stderr, and so do
// the lines ignored: the first three, then how many more. So does anything
// that a look shows would stop a change being kept: something that is no
// file at the name, a loop of links or one that leads nowhere, a folder that
// cannot be locked or written.
PlayerSettings load_settings(const std::string& path, const PlayerSettings& defaults);

// Makes `folder` (and `base`, when missing) unless it or `base` belongs to
// someone else or can be written by others; nothing is made when either is
// refused. True when the folder is there and safe.
bool make_private_folder(const std::string& base, const std::string& folder);

// Writes `values` into the file as it is on disk now, its other lines kept.
// A file that is there but cannot be read, is too large, or would grow past
// what the load reads, is never replaced. True once the new file is in place;
// otherwise one line on stderr names the file and why.
bool save_settings(const std::string& base, const std::string& path, const PlayerSettings& values);
