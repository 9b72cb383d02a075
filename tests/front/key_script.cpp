/*
 * Plays a script through Allegro's keyboard hooks: polling reports waiting keys and opens the next
 * batch when one is used up, reading takes the next key, and both work on the one installed
 * script.
 */
#include "key_script.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>

namespace {

KeyScript* g_keys = nullptr;
int g_empty_polls = 0;
// A screen still waiting this long after the script ran out would wait forever.
constexpr int EMPTY_POLLS_BEFORE_GIVING_UP = 2000;

int scripted_keypressed() {
  KeyScript& k = *g_keys;
  if (k.batch < k.batches.size() && k.position < k.batches[k.batch].size()) return 1;
  // This poll still answers 0, so the caller sees an empty buffer between two batches.
  if (k.batch + 1 < k.batches.size()) {
    ++k.batch;
    k.position = 0;
  } else if (++g_empty_polls > EMPTY_POLLS_BEFORE_GIVING_UP) {
    std::fprintf(stderr, "key script exhausted while the screen still waits for a key\n");
    std::abort();
  }
  return 0;
}

int scripted_readkey() {
  KeyScript& k = *g_keys;
  if (k.batch >= k.batches.size() || k.position >= k.batches[k.batch].size()) return 0;
  return k.batches[k.batch][k.position++];
}

}  // namespace

std::size_t KeyScript::unread() const {
  std::size_t n = 0;
  for (std::size_t b = batch; b < batches.size(); ++b)
    n += batches[b].size() - (b == batch ? position : 0);
  return n;
}

void install_key_script(KeyScript* script) {
  // Only the pointer is kept: the script must live until remove_key_script.
  g_keys = script;
  g_empty_polls = 0;
  install_keyboard_hooks(scripted_keypressed, scripted_readkey);
}

void remove_key_script() {
  install_keyboard_hooks(nullptr, nullptr);
  g_keys = nullptr;
}
