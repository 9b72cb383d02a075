#include "front/menu_keys.h"

#include <cstdlib>

#include "app/input/pad_codes.h"

namespace {

struct Point {
  int x, y;
};

Point item_centre(const MenuItem& item) {
  const BITMAP* image = menu_item_bitmap(item);
  return {item.x + image->w / 2, item.y + image->h / 2};
}

// A held key moves once: a move is wanted only when the direction changes.
// `preferred` wins when both keys of the axis are held.
bool steer(int& direction, bool preferred_held, int preferred, bool other_held) {
  const int wanted = preferred_held ? preferred : other_held ? -preferred : 0;
  const bool moved = wanted != 0 && wanted != direction;
  direction = wanted;
  return moved;
}

// Lights the nearest item beyond the lit one along one axis; the other axis
// is not looked at, and the first in the list wins a tie.
void move(std::vector<MenuItem>& items, MenuChoice& choice, bool horizontal, int direction) {
  const Point from = item_centre(*choice.selected);
  const int from_along = horizontal ? from.x : from.y;
  MenuItem* winner = nullptr;
  int best = 0;
  for (MenuItem& item : items) {
    if (&item == choice.selected) continue;
    const Point c = item_centre(item);
    const int along = horizontal ? c.x : c.y;
    if ((along - from_along) * direction <= 0) continue;
    const int distance = std::abs(along - from_along);
    if (!winner || distance < best) {
      winner = &item;
      best = distance;
    }
  }
  if (!winner) return;
  choice.selected->state = ITEM_NORMAL;
  choice.selected = winner;
  winner->state = ITEM_HIGHLIGHTED;
}

}  // namespace

void MenuKeys::take(std::vector<MenuItem>& items, MenuChoice& choice) {
  take_keys(items, choice);
  take_pad(items, choice);
}

void MenuKeys::take_keys(std::vector<MenuItem>& items, MenuChoice& choice) {
  if (!choice.selected) {
    horizontal_ = vertical_ = 0;
    return;
  }
  const bool h = steer(horizontal_, key_down(KEY_LEFT), -1, key_down(KEY_RIGHT));
  const bool v = steer(vertical_, key_down(KEY_DOWN), +1, key_down(KEY_UP));
  if (key_down(KEY_ENTER) || key_down(KEY_SPACE)) choice.chosen = true;
  if (h || v) move(items, choice, horizontal_ != 0, horizontal_ != 0 ? horizontal_ : vertical_);
}

// The pad's B goes back on other screens; a menu has nothing to go back to.
void MenuKeys::take_pad(std::vector<MenuItem>& items, MenuChoice& choice) {
  for (int code = pads_.next(); code != 0 && !choice.chosen; code = pads_.next()) {
    if (!choice.selected) continue;
    switch (menu_key_of_pad(code)) {
      case KEY_UP: move(items, choice, false, -1); break;
      case KEY_DOWN: move(items, choice, false, +1); break;
      case KEY_LEFT: move(items, choice, true, -1); break;
      case KEY_RIGHT: move(items, choice, true, +1); break;
      case KEY_ENTER: choice.chosen = true; break;
      default: break;
    }
  }
}
