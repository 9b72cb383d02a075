// The title's menu: image items over a picture, lit and chosen with the
// keys, the pad and the mouse. The caller builds it, runs it once and drops
// it.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <memory>
#include <vector>

// A pressed item shows its lit image.
enum ItemState { ITEM_NORMAL = 0, ITEM_HIGHLIGHTED = 1, ITEM_PRESSED = 2 };

struct MenuItem {
  BITMAP* normal = nullptr;
  BITMAP* highlighted = nullptr;
  int id = 0;
  int state = ITEM_NORMAL;
  int x = 0, y = 0;  // the image's top-left corner
  // The part of the item that takes the pointer, from its image's top-left
  // corner: the panel the player sees, not the image's transparent margins.
  int hit_x = 0, hit_y = 0, hit_w = 0, hit_h = 0;
};

// Milliseconds from any fixed start.
using MenuClock = std::int64_t (*)();
using MenuPresentHook = void (*)(BITMAP* target);

struct Menu {
  BITMAP* background = nullptr;
  // The first starts lit.
  std::vector<MenuItem> items;
  // When non-zero, the menu gives up after this many milliseconds without a
  // key, a click or a move of the mouse, answering MENU_IDLE.
  int idle_ms = 0;
  // That time starts only once the player has done something on the menu:
  // until then it rests without a limit.
  bool idle_after_activity = false;
  // Where the tests step in: in place of the copy of each frame to the
  // screen, and of the steady clock the idle time is measured by.
  MenuPresentHook present_hook = nullptr;
  MenuClock clock = nullptr;
};

// On the heap, so that the items a run points at never move.
using MenuPtr = std::unique_ptr<Menu>;

constexpr int MENU_IDLE = -2;

// What the pointer and the keys share while a menu runs: the item lit, and
// whether one was chosen.
struct MenuChoice {
  MenuItem* selected = nullptr;
  bool chosen = false;
};

// The image the item's state shows.
BITMAP* menu_item_bitmap(const MenuItem& item);
// Whether (x, y) of the picture is on the item's panel.
bool item_contains(const MenuItem& item, int x, int y);

// Draws every frame into `target` and copies it to the screen, until an item
// is chosen or ESC is held; the chosen item's id, -1 for ESC, or MENU_IDLE
// once the player has left it alone for its idle_ms. Throws CloseRequested
// when the window is closed.
int run_menu(Menu& menu, BITMAP* target);

// Shows the system's pointer over the picture, as a menu run does; and takes
// it away again.
void show_menu_pointer();
void hide_menu_pointer();
