// The menu's records: building, geometry, events and tearing down.
#include "front/menu.h"

#include <new>

#include "app/sound.h"

namespace {

MenuNode* node_create(MenuItem* item) {
  return new (std::nothrow) MenuNode{item, nullptr, nullptr};
}

}  // namespace

Menu* menu_create(BITMAP* background) {
  Menu* menu = new (std::nothrow) Menu();
  if (!menu) return nullptr;
  // With a sentinel at each end, adding an item needs no case for an empty list.
  menu->head = node_create(nullptr);
  menu->tail = node_create(nullptr);
  // One of the two may exist; deleting the null one does nothing.
  if (!menu->head || !menu->tail) {
    delete menu->head;
    delete menu->tail;
    delete menu;
    return nullptr;
  }
  menu->head->next = menu->tail;
  menu->tail->prev = menu->head;
  menu->background = background;
  return menu;
}

MenuItem* menu_item_create() {
  // The parentheses zero the record, so unset handlers, samples and bitmaps are null.
  MenuItem* item = new (std::nothrow) MenuItem();
  if (item) item->owned = 1;
  return item;
}

void menu_add_item(Menu* menu, MenuItem* item) {
  if (!menu || !item) return;
  MenuNode* node = node_create(item);
  if (!node) {
    if (item->owned) delete item;
    return;
  }
  node->prev = menu->tail->prev;
  node->next = menu->tail;
  // Must come before the tail's prev changes, since it reaches the old last node through it.
  menu->tail->prev->next = node;
  menu->tail->prev = node;
}

void menu_item_set_handler(MenuItem* item, int event, MenuHandler handler) {
  if (event >= 0 && event < MENU_EVENT_COUNT) item->handlers[event] = handler;
}

void menu_item_set_bitmap(MenuItem* item, int state, BITMAP* bitmap) {
  if (state >= 0 && state < ITEM_STATE_COUNT) item->bitmaps[state] = bitmap;
}

void menu_item_set_sample(MenuItem* item, int event, SAMPLE* sample) {
  if (event >= 0 && event < MENU_SAMPLE_EVENTS) item->samples[event] = sample;
}

BITMAP* menu_item_bitmap(const MenuItem* item) {
  const int state = item->state;
  // A state without its own image falls back: pressed to highlighted, then to normal. The normal
  // one must be set wherever this can end there, as the geometry below reads its size.
  if (state >= 0 && state < ITEM_STATE_COUNT && item->bitmaps[state]) return item->bitmaps[state];
  if ((state == ITEM_HIGHLIGHTED || state == ITEM_PRESSED) && item->bitmaps[ITEM_HIGHLIGHTED])
    return item->bitmaps[ITEM_HIGHLIGHTED];
  return item->bitmaps[ITEM_NORMAL];
}

// An unknown alignment is taken as top-left.
int menu_item_left(const MenuItem* item) {
  // The width is that of the current state's image, so images of unequal size shift a centred
  // item's edge: x 100 and width 41 give 80.
  const int w = menu_item_bitmap(item)->w;
  if (item->align == ALIGN_CENTRE) return item->x - w / 2;
  if (item->align == ALIGN_BOTTOM_RIGHT) return item->x - w;
  return item->x;
}

int menu_item_top(const MenuItem* item) {
  const int h = menu_item_bitmap(item)->h;
  if (item->align == ALIGN_CENTRE) return item->y - h / 2;
  if (item->align == ALIGN_BOTTOM_RIGHT) return item->y - h;
  return item->y;
}

void menu_fire_event(MenuEvent* event) {
  // Item and type are taken before the handler runs, so the sample still matches if it alters the
  // event; the item itself must outlive its handler.
  MenuItem* item = event->item;
  const int type = event->type;
  if (type < 0 || type >= MENU_EVENT_COUNT) return;
  if (item->handlers[type]) item->handlers[type](event);
  if (type < MENU_SAMPLE_EVENTS) play_once(item->samples[type]);
}

void menu_destroy(Menu* menu) {
  if (!menu) return;
  MenuNode* node = menu->head;
  // Starts at the head sentinel, whose null item is skipped. Items not owned stay with the caller.
  while (node != menu->tail) {
    if (node->item && node->item->owned) delete node->item;
    MenuNode* done = node;
    node = node->next;
    delete done;
  }
  delete menu->tail;
  delete menu;
}
