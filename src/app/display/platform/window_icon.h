// The window's own icon, the desktop icon's art at several sizes. The
// definitions are made at build time by make_icons (assets/icon).
#pragma once

#include <cstddef>
#include <cstdint>

// _NET_WM_ICON's payload: for each size its width, its height, then its
// pixels row by row as 0xAARRGGBB, straight alpha.
extern const std::uint32_t WINDOW_ICON_CARDINALS[];
extern const std::size_t WINDOW_ICON_CARDINAL_COUNT;
// One size as an XPM picture, for window managers that read only the
// window's hints.
extern const char* const WINDOW_ICON_XPM[];
