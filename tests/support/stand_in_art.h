// Small stand-ins for the image table, the datafile objects the play and
// options screens read, the font, the back buffer and the screen, so that
// those screens can draw headless. Every picture is one colour of its own, so a
// test can tell which one landed where. Restores the globals when it goes.
#pragma once

#include <allegro.h>

#include <vector>

#include "app/display/screen.h"
#include "app/display/screen_layout.h"
#include "app/media/images.h"
#include "app/media/palette_indices.h"

class StandInArt {
 public:
  static constexpr int FIGURE_STANDING = 60;
  static constexpr int FIGURE_STEPPING = 61;
  static constexpr int WORRIED_STANDING = 62;
  static constexpr int WORRIED_STEPPING = 63;
  static constexpr int FLYER_FIRST = 70;  // slots 4, 5, 6: 70, 71, 72
  static constexpr int FLYER_W = 24;
  static constexpr int FLYER_H = 30;
  static constexpr int STAMP = 77;
  static constexpr int STAMP_W = 40;
  static constexpr int STAMP_H = 20;
  static constexpr int PICTURE = 88;
  static constexpr int MARKER = 90;
  static constexpr int MARKER_SIZE = 12;
  static constexpr int OPTIONS_BACKGROUND = 92;
  static constexpr int CONTROLS_BACKGROUND = 93;
  static constexpr int OPTIONS_ROW_LIT = 94;  // a masked corner, as the real panel's
  static constexpr int BACK_BUFFER_START = 200;
  static constexpr int SCREEN_START = 201;
  static constexpr int MARK_FRAME = 111;
  static constexpr int BURST_FRAME = 112;

  StandInArt() : objects(DATA_OBJECT_COUNT + 1) {
    g_back_buffer = own(SCREEN_WIDTH, SCREEN_HEIGHT, BACK_BUFFER_START);
    display = own(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_START);

    g_images[SLOT_FIGURE] = sheet(FIGURE_STANDING, FIGURE_STEPPING);
    g_images[SLOT_FIGURE_WORRIED] = sheet(WORRIED_STANDING, WORRIED_STEPPING);
    g_images[SLOT_BOTTOM_PANEL] = panel(SCREEN_WIDTH, PANEL_HEIGHT);
    g_images[SLOT_SIDE_PIECE] = panel(SIDE_PIECE_WIDTH, SIDE_PIECE_HEIGHT);
    for (int i = 0; i < 3; ++i)
      g_images[SLOT_FLYER_0 + i] = sprite(FLYER_W + 2 * i, FLYER_H, FLYER_FIRST + i);
    g_images[SLOT_STAMP] = sprite(STAMP_W, STAMP_H, STAMP);
    g_images[SLOT_GAME_OVER_PICTURE] = own(SCREEN_WIDTH, SCREEN_HEIGHT, PICTURE);

    // Bubble strip: a plain cell, then the two pop frames as rings.
    BITMAP* strip = own(BUBBLE_STRIP_CELLS * BUBBLE_SIZE, BUBBLE_SIZE, 0);
    circle(strip, BUBBLE_SIZE + 15, 15, 14, MARK_FRAME);
    circle(strip, 2 * BUBBLE_SIZE + 15, 15, 14, BURST_FRAME);
    g_images[SLOT_BUBBLE_STRIP] = strip;
    for (int k = 1; k <= BUBBLE_COLOURS; ++k) {
      BITMAP* bubble = own(BUBBLE_SIZE, BUBBLE_SIZE, 0);
      circlefill(bubble, 15, 15, 15, bubble_colour(k));
      g_images[SLOT_BUBBLE_STRIP + k] = bubble;
    }

    for (DATAFILE& d : objects) d = DATAFILE{nullptr, DAT_END, 0, nullptr};
    for (int i = 0; i < DATA_OBJECT_COUNT; ++i) objects[i].type = DAT_BITMAP;
    objects[OBJ_COLUMN_MARKER].dat = own(MARKER_SIZE, MARKER_SIZE, MARKER);
    objects[OBJ_OPTIONS_BACKGROUND].dat = own(SCREEN_WIDTH, SCREEN_HEIGHT, OPTIONS_BACKGROUND);
    objects[OBJ_CONTROLS_BACKGROUND].dat = own(SCREEN_WIDTH, SCREEN_HEIGHT, CONTROLS_BACKGROUND);
    objects[OBJ_OPTIONS_ROW_LIT].dat = sprite(OPTIONS_ROW_W, OPTIONS_ROW_H, OPTIONS_ROW_LIT);
    objects[OBJ_GAME_PALETTE].dat = game_palette;
    objects[OBJ_GAME_PALETTE].type = DAT_PALETTE;
    g_data = objects.data();
    g_font = font;
  }

  ~StandInArt() {
    for (BITMAP*& slot : g_images) slot = nullptr;
    g_data = nullptr;
    g_font = nullptr;
    g_back_buffer = nullptr;
    screen = nullptr;
    for (BITMAP* b : owned) destroy_bitmap(b);
  }
  StandInArt(const StandInArt&) = delete;
  StandInArt& operator=(const StandInArt&) = delete;

  // Puts the stand-in screen in place. Not while a screen object copies the
  // back buffer: make_bitmap takes a non-null `screen` for a real display and
  // asks it for video memory.
  void show_screen() { screen = display; }

  BITMAP* own(int w, int h, int colour) {
    BITMAP* b = create_bitmap_ex(8, w, h);
    clear_to_color(b, colour);
    owned.push_back(b);
    return b;
  }

 private:
  // Two 70 x 75 frames side by side, each with a transparent corner.
  BITMAP* sheet(int standing, int stepping) {
    BITMAP* b = own(140, 75, standing);
    rectfill(b, 70, 0, 139, 74, stepping);
    rectfill(b, 0, 0, 3, 3, 0);
    rectfill(b, 70, 0, 73, 3, 0);
    return b;
  }
  BITMAP* panel(int w, int h) {
    BITMAP* b = own(w, h, TEXT_COLOUR);
    rectfill(b, PANEL_BORDER, PANEL_BORDER, w - 1 - PANEL_BORDER, h - 1 - PANEL_BORDER,
             BACKGROUND_COLOUR);
    return b;
  }
  BITMAP* sprite(int w, int h, int colour) {
    BITMAP* b = own(w, h, colour);
    putpixel(b, 0, 0, 0);
    return b;
  }

  BITMAP* display = nullptr;
  std::vector<DATAFILE> objects;
  std::vector<BITMAP*> owned;
  PALETTE game_palette = {};
};
