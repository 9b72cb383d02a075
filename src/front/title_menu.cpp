/*
 * Builds the title's menu from bitmaps the caller owns, turns its result into the title's answer,
 * and lays out the key hints below it. For the hints, title_key_lines breaks the keys into lines
 * by measured width, and draw_title_keys picks the gap, centres the lines and paints them. Both
 * measure through width_of, so a line is centred by the same width it was fitted by.
 */
#include "front/title_menu.h"

#include <memory>

#include "app/display/screen_layout.h"
#include "app/input/key_names.h"
#include "app/media/palette_indices.h"
#include "front/title.h"

namespace {

MenuItem title_item(BITMAP* normal, BITMAP* highlighted, int y, int id) {
  MenuItem item;
  item.normal = normal;
  item.highlighted = highlighted;
  item.x = TITLE_ITEM_X;
  item.y = y;
  // The pictures are as wide as the screen; only the panel is the item.
  item.hit_x = TITLE_PANEL_X;
  item.hit_y = TITLE_PANEL_Y;
  item.hit_w = TITLE_PANEL_W;
  item.hit_h = TITLE_PANEL_H;
  item.id = id;
  return item;
}

}  // namespace

MenuPtr build_title_menu(const TitleImages& images) {
  auto menu = std::make_unique<Menu>();
  menu->background = images.background;
  // The ids are the title's own answers, so title_choice can hand a menu result on untranslated.
  menu->items = {
      title_item(images.play_normal, images.play_highlighted, PLAY_ITEM_Y, TITLE_PLAY),
      title_item(images.options_normal, images.options_highlighted, OPTIONS_ITEM_Y, TITLE_OPTIONS),
      title_item(images.quit_normal, images.quit_highlighted, QUIT_ITEM_Y, TITLE_QUIT),
  };
  return menu;
}

// A result of -1 becomes TITLE_QUIT while ESC is held; otherwise it stays -1, which the screen
// cycle answers by running the title again.
int title_choice(int menu_result, bool escape_held) {
  return escape_held ? TITLE_QUIT : menu_result;
}

namespace {

// Room between a key and what it does.
constexpr int AFTER_KEY = 8;
// The widest gap between two keys, as the lines had before keys were bound.
constexpr int WIDE_GAP = 26;
constexpr int NARROW_GAP = 12;
// Allegro paints no box behind text for a background of -1, so the picture shows through.
constexpr int TRANSPARENT = -1;

std::string name_of(const PlayKeys& keys, PlayKey action) {
  return shown_key_name(keys.scancode[static_cast<std::size_t>(action)]);
}

int width_of(const TitleKey& k, FONT* f) {
  return text_length(f, k.key.c_str()) + AFTER_KEY + text_length(f, k.action.c_str());
}

int width_of(const std::vector<TitleKey>& line, FONT* f, int gap) {
  // Starts one gap short because the loop adds a gap after the last key too: widths 60, 70 and 50
  // with a gap of 26 give 180 + 52 = 232.
  int w = -gap;
  for (const TitleKey& k : line) w += width_of(k, f) + gap;
  return w;
}

}  // namespace

std::vector<std::vector<TitleKey>> title_key_lines(const PlayKeys& keys, FONT* text_font, int width,
                                                   int gap) {
  const TitleKey all[] = {
      {name_of(keys, PLAY_KEY_LEFT) + "/" + name_of(keys, PLAY_KEY_RIGHT), "walk"},
      {name_of(keys, PLAY_KEY_FIRE), "grab/throw"},
      {name_of(keys, PLAY_KEY_NEXT_ROW), "next row"},
      {name_of(keys, PLAY_KEY_PAUSE), "pause"},
      {"Esc", "leave"},
  };
  // Walking and grabbing on the first line, the rest on the second, as
  // long as they fit; else as many to a line as fit.
  std::vector<std::vector<TitleKey>> lines = {{all[0], all[1]}, {all[2], all[3], all[4]}};
  bool fits = true;
  for (const auto& line : lines) fits = fits && width_of(line, text_font, gap) <= width;
  if (fits) return lines;
  lines.clear();
  for (const TitleKey& k : all) {
    if (!lines.empty()) {
      // Tried on a copy, so the line stays as it was when the key does not fit.
      std::vector<TitleKey> longer = lines.back();
      longer.push_back(k);
      if (width_of(longer, text_font, gap) <= width) {
        lines.back() = longer;
        continue;
      }
    }
    // A key too wide for any line still gets its own, and may run past `width`.
    lines.push_back({k});
  }
  return lines;
}

void draw_title_keys(BITMAP* target, FONT* text_font, const PlayKeys& keys) {
  const int width = target->w - 2 * NARROW_GAP;
  std::vector<std::vector<TitleKey>> lines = title_key_lines(keys, text_font, width, WIDE_GAP);
  int gap = WIDE_GAP;
  if (lines.size() > static_cast<std::size_t>(TITLE_CONTROLS_LINES)) {
    gap = NARROW_GAP;
    // Split again, since the smaller gap may let more keys share a line. If there are still too
    // many lines, they are all drawn.
    lines = title_key_lines(keys, text_font, width, gap);
  }
  int y = TITLE_CONTROLS_Y;
  for (const auto& line : lines) {
    int x = (target->w - width_of(line, text_font, gap)) / 2;
    for (const TitleKey& k : line) {
      textout_ex(target, text_font, k.key.c_str(), x, y, TEXT_COLOUR, TRANSPARENT);
      x += text_length(text_font, k.key.c_str()) + AFTER_KEY;
      textout_ex(target, text_font, k.action.c_str(), x, y, LINE_COLOUR, TRANSPARENT);
      x += text_length(text_font, k.action.c_str()) + gap;
    }
    y += TITLE_CONTROLS_SPACING;
  }
}
