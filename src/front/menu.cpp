// What an item shows and where it takes the pointer.
#include "front/menu.h"

BITMAP* menu_item_bitmap(const MenuItem& item) {
  return item.state == ITEM_NORMAL ? item.normal : item.highlighted;
}

bool item_contains(const MenuItem& item, int x, int y) {
  const int left = item.x + item.hit_x;
  const int top = item.y + item.hit_y;
  return x >= left && x < left + item.hit_w && y >= top && y < top + item.hit_h;
}
