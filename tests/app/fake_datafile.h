// A datafile built in memory with the layout the game expects, so the image
// table and the datafile check can be tested without "gfx.dat".
#pragma once

#include <allegro.h>

#include <vector>

#include "app/media/images.h"

class FakeDatafile {
 public:
  // Body index of the template bubble and of the pop frames' paint.
  static constexpr int BODY = 3;
  static constexpr int OUTLINE = 2;
  static constexpr int SHINE = 4;

  FakeDatafile() : objects(DATA_OBJECT_COUNT + 1) {
    for (int i = 0; i < DATA_OBJECT_COUNT; ++i) set_bitmap(i, 8, 8);
    set_bitmap(OBJ_BUBBLE_STRIP, BUBBLE_STRIP_CELLS * BUBBLE_SIZE, BUBBLE_SIZE);
    paint_strip(bitmap(OBJ_BUBBLE_STRIP));
    for (int i :
         {OBJ_GAME_OVER_PICTURE, OBJ_SCORES_BACKGROUND, OBJ_NAME_BACKGROUND, OBJ_TITLE_BACKGROUND,
          OBJ_TITLE_SYMBOLS_BACKGROUND, OBJ_OPTIONS_BACKGROUND, OBJ_CONTROLS_BACKGROUND})
      set_bitmap(i, 400, 400);
    for (int i = 0; i < INTRO_PICTURE_COUNT; ++i) {
      set_bitmap(OBJ_INTRO_FIRST + i, 400, 400);
      set_bitmap(OBJ_INTRO_SYMBOLS_FIRST + i, 400, 400);
    }
    set_bitmap(OBJ_FIGURE, 140, 75);
    set_bitmap(OBJ_FIGURE_WORRIED, 140, 75);
    set_bitmap(OBJ_OPTIONS_ROW_LIT, OPTIONS_ROW_W, OPTIONS_ROW_H);
    set_object(OBJ_FONT, font, DAT_FONT);
    set_object(OBJ_INTRO_PALETTE, intro_palette, DAT_PALETTE);
    set_object(OBJ_GAME_PALETTE, game_palette, DAT_PALETTE);
    objects[DATA_OBJECT_COUNT].type = DAT_END;
  }
  ~FakeDatafile() {
    for (BITMAP* b : owned) destroy_bitmap(b);
  }
  FakeDatafile(const FakeDatafile&) = delete;
  FakeDatafile& operator=(const FakeDatafile&) = delete;

  DATAFILE* data() { return objects.data(); }
  BITMAP* bitmap(int i) { return static_cast<BITMAP*>(objects[i].dat); }

  void set_bitmap(int i, int w, int h) {
    BITMAP* b = create_bitmap_ex(8, w, h);
    clear_to_color(b, 100 + i);  // each object tells itself apart from the rest
    owned.push_back(b);
    set_object(i, b, DAT_BITMAP);
  }
  void set_object(int i, void* dat, int type) {
    objects[i].dat = dat;
    objects[i].type = type;
    objects[i].size = 0;
    objects[i].prop = nullptr;
  }
  void truncate_at(int i) { objects[i].type = DAT_END; }

 private:
  // A ringed bubble whose body touches the cell's right edge, and pop frames
  // painted in the body's index, so a fill that leaks would show.
  static void paint_strip(BITMAP* strip) {
    clear_to_color(strip, 0);
    circlefill(strip, 16, 16, 15, OUTLINE);
    circlefill(strip, 16, 16, 13, BODY);
    rectfill(strip, 16, 14, 31, 18, BODY);
    circlefill(strip, 11, 11, 3, SHINE);
    circlefill(strip, 48, 16, 10, BODY);
    rectfill(strip, 64, 0, 95, 31, BODY);
  }

  std::vector<DATAFILE> objects;
  std::vector<BITMAP*> owned;
  PALETTE intro_palette = {};
  PALETTE game_palette = {};
};
