// What tests outside the menu's own files still use of the menu as it was:
// a sample for each of an item's events (tests/play/sounds_test.cpp), and
// menu_create and the flags (tests/front/close_request_test.cpp). No menu of
// the game sets any of it and a run reads none of it; it goes once those
// tests stop using it.
#pragma once

#include <allegro.h>

#include <memory>

enum MenuEventType {
  MENU_EVENT_HIGHLIGHT = 0,
  MENU_EVENT_UNHIGHLIGHT = 1,
  MENU_EVENT_PRESS = 2,
  MENU_EVENT_CANCEL = 3,
  MENU_EVENT_ACTIVATE = 4,
  MENU_EVENT_MOVE = 5,
  MENU_EVENT_DRAW = 6
};
// The events up to ACTIVATE have a sample.
constexpr int MENU_SAMPLE_EVENTS = 5;

constexpr int MENU_MOUSE = 1;
constexpr int MENU_KEYBOARD = 2;

struct Menu;
struct MenuItem;

struct MenuEvent {
  int type;
  MenuItem* item;
};

void menu_item_set_sample(MenuItem* item, int event, SAMPLE* sample);
// Plays the item's sample of the event, if it has one.
void menu_fire_event(MenuEvent* event);

std::unique_ptr<Menu> menu_create(BITMAP* background);
