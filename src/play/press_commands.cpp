/*
 * Merges waiting presses and held keys into one command, and later removes the presses that were
 * acted on. Reading leaves the queue untouched and notes the ids it used; the caller hands that
 * same read back with the parts it carried out. A press whose part did not run therefore waits for
 * a later read.
 */
#include "play/press_commands.h"

namespace {

std::uint32_t id_of(const Press* press) { return press ? press->id : NO_PRESS; }

}  // namespace

CommandRead read_command(const PressQueue& presses, const int (&held)[ACTION_COUNT]) {
  CommandRead read;
  PlayCommand& c = read.command;
  // While a walk or fire press waits, held walking keys are ignored, so a quick tap is not
  // overridden by a key still down.
  const Press* figure = presses.oldest_of({ACTION_LEFT, ACTION_RIGHT, ACTION_FIRE});
  if (figure) {
    c.left = figure->action == ACTION_LEFT;
    c.right = figure->action == ACTION_RIGHT;
    c.fire_pressed = figure->action == ACTION_FIRE;
  } else {
    c.left = held[ACTION_LEFT] != 0;
    c.right = held[ACTION_RIGHT] != 0;
  }
  // A waiting fire press acts in its turn; until then fire counts as up, so
  // the key held meanwhile cannot act for it too.
  c.fire = c.fire_pressed || (held[ACTION_FIRE] != 0 && !presses.oldest(ACTION_FIRE));
  read.figure_press = id_of(figure);

  const Press* next_row = presses.oldest(ACTION_NEXT_ROW);
  c.next_row_pressed = next_row != nullptr;
  c.next_row = c.next_row_pressed || held[ACTION_NEXT_ROW] != 0;
  read.next_row_press = id_of(next_row);

  const Press* quit = presses.oldest(ACTION_ESC);
  c.quit = quit != nullptr || held[ACTION_ESC] != 0;
  read.quit_press = id_of(quit);

  const Press* back = presses.oldest(ACTION_BACK);
  c.back = back != nullptr;
  read.back_press = id_of(back);

  const Press* pause = presses.oldest(ACTION_PAUSE);
  c.pause_pressed = pause != nullptr;
  c.pause = c.pause_pressed || held[ACTION_PAUSE] != 0;
  read.pause_press = id_of(pause);

  // Marks where this read ended, so that presses queued after it survive the spending.
  read.newest_seen = presses.size() > 0 ? presses[presses.size() - 1].id : NO_PRESS;
  return read;
}

void spend_presses(PressQueue& presses, const CommandRead& read, int parts) {
  // Drops what the read saw, acted on or not, so the single ids below need no handling.
  if (parts & PART_EVERY_PRESS_SEEN) {
    presses.take_up_to(read.newest_seen);
    return;
  }
  if (parts & PART_MOVES_AND_FIRE) presses.take(read.figure_press);
  if (parts & PART_NEXT_ROW) presses.take(read.next_row_press);
  if (parts & PART_QUIT_AND_PAUSE) {
    presses.take(read.quit_press);
    presses.take(read.pause_press);
    presses.take(read.back_press);
  }
  // Presses no part reads (B in play) wait for nobody.
  for (int i = presses.size() - 1; i >= 0; --i) {
    // Counting down keeps the indices still to be visited valid when an entry is taken out.
    const Press& p = presses[i];
    const bool read_by_a_part = is_figure_action(p.action) || p.action == ACTION_NEXT_ROW ||
                                p.action == ACTION_ESC || p.action == ACTION_PAUSE;
    if (!read_by_a_part && p.id <= read.newest_seen) presses.take(p.id);
  }
}
