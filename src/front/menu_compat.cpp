/*
 * Range checks keep event numbers inside an item's sample slots: MENU_EVENT_MOVE (5),
 * MENU_EVENT_DRAW (6) and negative numbers do nothing.
 */
#include "front/menu_compat.h"

#include "app/sound.h"
#include "front/menu.h"

void menu_item_set_sample(MenuItem* item, int event, SAMPLE* sample) {
  if (event >= 0 && event < MENU_SAMPLE_EVENTS) item->samples[event] = sample;
}

void menu_fire_event(MenuEvent* event) {
  const int type = event->type;
  if (type >= 0 && type < MENU_SAMPLE_EVENTS) play_once(event->item->samples[type]);
}

std::unique_ptr<Menu> menu_create(BITMAP* background) {
  auto menu = std::make_unique<Menu>();
  menu->background = background;
  return menu;
}
