#include "app/waits.h"

#include "app/close_request.h"

namespace {
constexpr int REST_SLICE_MS = 10;
}  // namespace

void wait_while_key_down(int scancode) {
  while (key[scancode]) {
    throw_if_close_requested();
    rest(1);
  }
}

void wait_for_keypress() {
  while (!keypressed()) {
    throw_if_close_requested();
    rest(1);
  }
}

void drain_keyboard() {
  while (keypressed()) readkey();
}

int wait_and_read_key() {
  wait_for_keypress();
  return readkey();
}

void fade_between(const PALETTE from, const PALETTE to, int speed) {
  throw_if_close_requested();
  fade_from(from, to, speed);
  throw_if_close_requested();
}

void rest_watching_close(int milliseconds) {
  while (milliseconds > 0) {
    throw_if_close_requested();
    const int slice = milliseconds < REST_SLICE_MS ? milliseconds : REST_SLICE_MS;
    rest(slice);
    milliseconds -= slice;
  }
  throw_if_close_requested();
}
