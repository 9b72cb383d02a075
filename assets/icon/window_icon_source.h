// Writes the window's icon as C++ source for the game to link: the same
// pictures the icon theme gets, as the X properties want them.
#pragma once

#include <string>

namespace icon {

bool write_window_icon_source(const std::string& path);

}  // namespace icon
