// The title screen: the menu's frames are the screen; it ends without a fade,
// leaving the game palette set and its last frame in the back buffer.
#include "front/title.h"

#include <allegro.h>

#include <new>

#include "app/base/player_choices.h"
#include "app/base/resource.h"
#include "app/display/screen.h"
#include "app/input/platform/key_presses.h"
#include "app/input/platform/pad_reader.h"
#include "app/loop/waits.h"
#include "app/media/images.h"
#include "front/title_menu.h"

int run_title(bool demo_played) {
  // A pad plugged in since the game started is found here.
  look_for_pad();
  const int picture = bubble_symbols_on() ? OBJ_TITLE_SYMBOLS_BACKGROUND : OBJ_TITLE_BACKGROUND;
  // The keys under the menu are the player's, so the game writes them.
  const BitmapPtr background(copy_bitmap(data_bitmap(picture)));
  if (!background) throw std::bad_alloc();
  draw_title_keys(background.get(), g_font, play_keys());
  const TitleImages images = {background.get(),
                              data_bitmap(OBJ_PLAY_NORMAL),
                              data_bitmap(OBJ_PLAY_HIGHLIGHTED),
                              data_bitmap(OBJ_OPTIONS_NORMAL),
                              data_bitmap(OBJ_OPTIONS_HIGHLIGHTED),
                              data_bitmap(OBJ_QUIT_NORMAL),
                              data_bitmap(OBJ_QUIT_HIGHLIGHTED)};
  int result;
  {
    MenuPtr menu = build_title_menu(images);
    menu->idle_ms = title_demo_on() ? TITLE_IDLE_MS : 0;
    menu->idle_after_activity = demo_played;
    fade_between(g_white_palette, data_palette(OBJ_GAME_PALETTE), FADE_IN_SPEED);
    result = run_menu(*menu, g_back_buffer);
  }
  // The game has no use for the pointer.
  hide_menu_pointer();
  if (result == MENU_IDLE) {
    // The demo starts from white, as every screen does.
    fade_between(data_palette(OBJ_GAME_PALETTE), g_white_palette, FADE_OUT_SPEED);
    return TITLE_IDLE;
  }
  return finish_title(result);
}

int finish_title(int menu_result) {
  wait_while_key_down(KEY_SPACE);
  return title_choice(menu_result, key_down(KEY_ESC));
}
