// A small widget for full-screen menus of image items, driven by the mouse,
// the keyboard or both. Plain records: the caller builds a menu, runs it once
// and destroys it.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <memory>

// Menu flags; 0 means both.
constexpr int MENU_MOUSE = 1;
constexpr int MENU_KEYBOARD = 2;
// With both: the first item starts selected, and the selection stays on the
// item the mouse last crossed, so the keys always have an item to act on;
// the mouse counts from its first move or click, not from where it rests.
constexpr int MENU_KEEP_SELECTION = 4;

// Item states, also the index into MenuItem::bitmaps.
enum ItemState { ITEM_NORMAL = 0, ITEM_HIGHLIGHTED = 1, ITEM_PRESSED = 2, ITEM_INACTIVE = 3 };
constexpr int ITEM_STATE_COUNT = 4;

// Where the anchor (x, y) sits on the item's image.
enum ItemAlign { ALIGN_TOP_LEFT = 0, ALIGN_CENTRE = 1, ALIGN_BOTTOM_RIGHT = 2 };

// Events, the index into MenuItem::handlers and, up to ACTIVATE, ::samples.
enum MenuEventType {
  MENU_EVENT_HIGHLIGHT = 0,
  MENU_EVENT_UNHIGHLIGHT = 1,
  MENU_EVENT_PRESS = 2,
  MENU_EVENT_CANCEL = 3,
  MENU_EVENT_ACTIVATE = 4,
  MENU_EVENT_MOVE = 5,
  MENU_EVENT_DRAG = 6,
  MENU_EVENT_DRAW = 7,
  MENU_EVENT_AFTER_DRAW = 8
};
constexpr int MENU_SAMPLE_EVENTS = 5;
constexpr int MENU_EVENT_COUNT = 9;

struct Menu;
struct MenuItem;

struct MenuEvent {
  int type;
  Menu* menu;
  MenuItem* item;
  int x, y;    // mouse position sampled this frame
  int dx, dy;  // mouse movement since the last frame (MOVE and DRAG)
};

using MenuHandler = int (*)(MenuEvent* event);
using MenuPresentHook = void (*)(BITMAP* target);
// Milliseconds from any fixed start.
using MenuClock = std::int64_t (*)();

struct MenuItem {
  BITMAP* bitmaps[ITEM_STATE_COUNT];
  SAMPLE* samples[MENU_SAMPLE_EVENTS];
  MenuHandler handlers[MENU_EVENT_COUNT];
  int id;
  int state;
  int x, y;
  int align;
  int owned;  // made by menu_item_create, so freed by menu_destroy
  // The part of the item that takes the pointer, from its image's top-left
  // corner: the panel the player sees, not the image's transparent margins.
  // A zero width or height means the whole image.
  int hit_x, hit_y, hit_w, hit_h;
};

struct MenuNode {
  MenuItem* item;  // none in the two sentinels
  MenuNode* next;
  MenuNode* prev;
};

struct Menu {
  MenuNode* head;  // sentinel before the first item
  MenuNode* tail;  // sentinel after the last item
  BITMAP* background;
  BITMAP* pointer;
  int pointer_x, pointer_y;
  int flags;
  MenuPresentHook present_hook;  // replaces the copy of the target to the screen
  // When non-zero, the menu gives up after this many milliseconds without a
  // key, a click or a move of the mouse, answering MENU_IDLE.
  int idle_ms;
  // When non-zero, that time starts only once the player has done something
  // on the menu: until then it rests without a limit.
  int idle_after_activity;
  // What the idle time is measured by; null means the steady clock.
  MenuClock clock;
};

constexpr int MENU_IDLE = -2;

// Null when memory runs out.
Menu* menu_create(BITMAP* background);
// A zero-filled, owned item; null when memory runs out.
MenuItem* menu_item_create();
// Appends to the list. The menu owns an owned item from here on: should the
// node not be allocated, such an item is freed at once.
void menu_add_item(Menu* menu, MenuItem* item);
void menu_item_set_handler(MenuItem* item, int event, MenuHandler handler);
void menu_item_set_bitmap(MenuItem* item, int state, BITMAP* bitmap);
void menu_item_set_sample(MenuItem* item, int event, SAMPLE* sample);

BITMAP* menu_item_bitmap(const MenuItem* item);
int menu_item_left(const MenuItem* item);
int menu_item_top(const MenuItem* item);

void menu_fire_event(MenuEvent* event);

// Runs until an item is activated or ESC is held; the chosen item's id, or -1
// when none is selected, or MENU_IDLE once the player has left it alone for
// its idle_ms. A null target means `screen`. Throws CloseRequested
// when the window is closed.
int run_menu(Menu* menu, BITMAP* target);

// Shows the system's pointer over the picture, as a menu run does; and takes
// it away again.
void show_menu_pointer();
void hide_menu_pointer();

// Frees the nodes, the owned items and the menu; accepts null.
void menu_destroy(Menu* menu);

struct MenuDeleter {
  void operator()(Menu* menu) const { menu_destroy(menu); }
};
using MenuPtr = std::unique_ptr<Menu, MenuDeleter>;
