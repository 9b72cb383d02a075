/*
 * Builds a two-item menu and turns its result into the title's answer: each item's id is already a
 * TITLE_ value, so the result passes through unchanged unless ESC is held.
 */
#include "front/title_menu.h"

#include <new>

#include "app/screen_layout.h"
#include "front/title.h"

namespace {

void add_title_item(Menu* menu, BITMAP* normal, BITMAP* highlighted, int y, int id) {
  MenuItem* item = menu_item_create();
  if (!item) throw std::bad_alloc();
  menu_item_set_bitmap(item, ITEM_NORMAL, normal);
  menu_item_set_bitmap(item, ITEM_HIGHLIGHTED, highlighted);
  item->x = TITLE_ITEM_X;
  item->y = y;
  item->align = ALIGN_TOP_LEFT;
  // The pictures are as wide as the screen; only the panel is the item.
  item->hit_x = TITLE_PANEL_X;
  item->hit_y = TITLE_PANEL_Y;
  // With a width or height of 0 the whole picture would react to the mouse.
  item->hit_w = TITLE_PANEL_W;
  item->hit_h = TITLE_PANEL_H;
  item->id = id;
  menu_add_item(menu, item);
}

}  // namespace

MenuPtr build_title_menu(const TitleImages& images) {
  MenuPtr menu(menu_create(images.background));
  if (!menu) throw std::bad_alloc();
  add_title_item(menu.get(), images.play_normal, images.play_highlighted, PLAY_ITEM_Y, TITLE_PLAY);
  add_title_item(menu.get(), images.quit_normal, images.quit_highlighted, QUIT_ITEM_Y, TITLE_QUIT);
  // MENU_KEEP_SELECTION leaves an item selected when the pointer moves off it, so Enter still has
  // one to choose.
  menu->flags = MENU_MOUSE | MENU_KEYBOARD | MENU_KEEP_SELECTION;
  return menu;
}

int title_choice(int menu_result, bool escape_held) {
  return escape_held ? TITLE_QUIT : menu_result;
}
