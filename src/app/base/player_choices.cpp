/*
 * Holds one copy of each choice for the whole program; the references handed out for keys and
 * buttons show any later set.
 */
#include "app/base/player_choices.h"

namespace {
PlayKeys g_play_keys;
PadButtons g_pad_buttons;
bool g_title_demo = true;
}  // namespace

const PlayKeys& play_keys() { return g_play_keys; }
void set_play_keys(const PlayKeys& keys) { g_play_keys = keys; }

const PadButtons& pad_buttons() { return g_pad_buttons; }
void set_pad_buttons(const PadButtons& pad) { g_pad_buttons = pad; }

bool title_demo_on() { return g_title_demo; }
void set_title_demo(bool on) { g_title_demo = on; }
