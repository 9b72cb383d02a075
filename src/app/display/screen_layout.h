// Places and sizes that the pictures and the code drawing them or over them
// must agree on. The art generators read them as the game does.
#pragma once

#include "app/media/palette_indices.h"

constexpr int SCREEN_WIDTH = 400;
constexpr int SCREEN_HEIGHT = 400;

// One bubble cell; the bubble strip holds them side by side: the template,
// the marked frame, the burst frame, then each colour's symbol on a clear
// cell, to be laid over that colour's bubble.
constexpr int BUBBLE_SIZE = 32;
constexpr int FIRST_SYMBOL_CELL = 3;
constexpr int BUBBLE_STRIP_CELLS = FIRST_SYMBOL_CELL + BUBBLE_COLOURS;

// The figure's sheets: standing at x 0, stepping one frame to the right.
constexpr int FIGURE_W = 70;
constexpr int FIGURE_H = 75;

// The play screen's bars, drawn by the game: a border of the text colour
// around the background colour.
constexpr int PANEL_HEIGHT = 12;
constexpr int SIDE_PIECE_WIDTH = 32;
constexpr int SIDE_PIECE_HEIGHT = 270;
constexpr int PANEL_BORDER = 3;

// The title's headline: its letters' top at TITLE_HEADLINE_Y; with its
// outline and shadow it paints no row below TITLE_HEADLINE_BOTTOM.
constexpr int TITLE_HEADLINE_Y = 20;
constexpr int TITLE_HEADLINE_BOTTOM = 100;

// The title menu's items: as wide as the screen, their top edges at these
// rows of the title background.
constexpr int TITLE_ITEM_X = 0;
constexpr int PLAY_ITEM_Y = 106;
constexpr int OPTIONS_ITEM_Y = 152;
constexpr int QUIT_ITEM_Y = 198;
// The lit item's panel within its picture, which the word lies on: the part
// of an item that the pointer lights and clicks.
constexpr int TITLE_PANEL_X = 80;
constexpr int TITLE_PANEL_Y = 2;
constexpr int TITLE_PANEL_W = SCREEN_WIDTH - 2 * TITLE_PANEL_X;
constexpr int TITLE_PANEL_H = 42;
// The keys under the title menu, written by the game as they are bound:
// lines of text, the first with its top at this row, one every
// TITLE_CONTROLS_SPACING pixels. The picture leaves the sky there starless.
constexpr int TITLE_CONTROLS_Y = 248;
constexpr int TITLE_CONTROLS_SPACING = 22;
constexpr int TITLE_CONTROLS_LINES = 2;

// The score table: names and scores left-aligned at these columns, one row
// of text every SCORE_ROW_SPACING pixels.
constexpr int SCORE_NAME_X = 80;
constexpr int SCORE_VALUE_X = 290;
constexpr int SCORE_FIRST_ROW_Y = 108;
constexpr int SCORE_ROW_SPACING = 35;
// The line that tells a failed save, centred between the last row's panel
// and the line of keys under it, which has its top at SCORE_KEYS_Y.
constexpr int SCORE_UNSAVED_Y = 277;
constexpr int SCORE_KEYS_Y = 300;
// The marker of the chosen row stands between its number and its name; the
// note that it has no game to watch is centred under the rows at this row.
constexpr int SCORE_MARKER_X = 68;
constexpr int SCORE_NO_REPLAY_Y = 276;
// The typed name is centred on the screen with its top at this row.
constexpr int NAME_ENTRY_Y = 190;

// The options screen and its controls page: a headline, then rows of a
// label and a value, the first row's panel with its top at
// OPTIONS_FIRST_ROW_Y, one every OPTIONS_ROW_SPACING pixels. The lit row's
// panel is a picture of its own, OPTIONS_ROW_W × OPTIONS_ROW_H, drawn at
// OPTIONS_ROW_X; text stands OPTIONS_TEXT_INSET in from its edges and
// OPTIONS_TEXT_DROP down from its top. The keys line has its top at
// OPTIONS_KEYS_Y, and the bubbles at the foot begin below it.
constexpr int OPTIONS_HEADLINE_Y = 20;
constexpr int OPTIONS_FIRST_ROW_Y = 84;
constexpr int OPTIONS_ROW_SPACING = 28;
constexpr int OPTIONS_MAX_ROWS = 9;
constexpr int OPTIONS_ROW_X = 20;
constexpr int OPTIONS_ROW_W = SCREEN_WIDTH - 2 * OPTIONS_ROW_X;
constexpr int OPTIONS_ROW_H = 26;
constexpr int OPTIONS_TEXT_INSET = 14;
constexpr int OPTIONS_TEXT_DROP = 4;
constexpr int OPTIONS_KEYS_Y = 346;
static_assert(OPTIONS_FIRST_ROW_Y + (OPTIONS_MAX_ROWS - 1) * OPTIONS_ROW_SPACING + OPTIONS_ROW_H <
                  OPTIONS_KEYS_Y,
              "the options rows run into their keys line");
