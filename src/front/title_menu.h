// The title's two-item menu, apart from the screen so it can be run headless.
#pragma once

#include <allegro.h>

#include "front/menu.h"

struct TitleImages {
  BITMAP* background;
  BITMAP* play_normal;
  BITMAP* play_highlighted;
  BITMAP* quit_normal;
  BITMAP* quit_highlighted;
};

// Play above quit, play selected first; the keys move and choose, and the
// mouse highlights the item it points at and chooses it with a click. Throws
// std::bad_alloc when memory runs out.
MenuPtr build_title_menu(const TitleImages& images);

// ESC still held after the menu closed means quit, whatever the menu said.
int title_choice(int menu_result, bool escape_held);
