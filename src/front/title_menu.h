// The title's menu of three items, apart from the screen so it can be run
// headless, and the lines of keys under it.
#pragma once

#include <allegro.h>

#include <string>
#include <vector>

#include "app/base/player_settings.h"
#include "front/menu.h"

struct TitleImages {
  BITMAP* background;
  BITMAP* play_normal;
  BITMAP* play_highlighted;
  BITMAP* options_normal;
  BITMAP* options_highlighted;
  BITMAP* quit_normal;
  BITMAP* quit_highlighted;
};

// Play, options, quit from the top, play selected first; the keys move and choose, and the
// mouse highlights the item it points at and chooses it with a click. Throws
// std::bad_alloc when memory runs out.
MenuPtr build_title_menu(const TitleImages& images);

// ESC still held after the menu closed means quit, whatever the menu said.
int title_choice(int menu_result, bool escape_held);

// One key and what it does, in the lines under the menu.
struct TitleKey {
  std::string key;
  std::string action;
};
// The keys of a game as bound, in lines that fit `width` pixels of
// `text_font` with a gap of at least `gap` between two keys: as few lines as
// that allows, keys in their order.
std::vector<std::vector<TitleKey>> title_key_lines(const PlayKeys& keys, FONT* text_font, int width,
                                                   int gap);
// Those lines, each centred, from TITLE_CONTROLS_Y down: keys in the text
// colour, what they do in the line colour.
void draw_title_keys(BITMAP* target, FONT* text_font, const PlayKeys& keys);
