// What a player does in a game, whatever the key or the pad's input: the
// index of every array of the control map.
#pragma once

enum ControlAction {
  ACTION_LEFT,
  ACTION_RIGHT,
  ACTION_FIRE,
  ACTION_ESC,
  ACTION_NEXT_ROW,
  ACTION_PAUSE,
  // A pad's button 1: in a pause it gives the game up.
  ACTION_BACK,
  ACTION_COUNT
};
