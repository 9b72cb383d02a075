/*
 * Holds the play keys and the title demo switch in plain, unsynchronised variables; the demo
 * starts on.
 */
#include "app/player_choices.h"

namespace {
PlayKeys g_play_keys;
bool g_title_demo = true;
}  // namespace

const PlayKeys& play_keys() { return g_play_keys; }
void set_play_keys(const PlayKeys& keys) { g_play_keys = keys; }

bool title_demo_on() { return g_title_demo; }
void set_title_demo(bool on) { g_title_demo = on; }
