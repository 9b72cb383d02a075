// Scripted keyboard buffer for the screens' waits, through Allegro's keyboard
// hooks. Keys come in batches: a batch is what is waiting in the buffer at one
// moment; the next batch arrives only after the buffer was seen empty.
#pragma once

#include <cstddef>
#include <vector>

struct KeyScript {
  std::vector<std::vector<int>> batches;
  std::size_t batch = 0;
  std::size_t position = 0;

  // Keys not yet read, over all batches.
  std::size_t unread() const;
};

void install_key_script(KeyScript* script);
void remove_key_script();

// A readkey() value: scancode above, character below.
constexpr int key_value(int scancode, int character) {
  return (scancode << 8) | (character & 0xff);
}
