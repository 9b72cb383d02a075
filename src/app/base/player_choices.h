// The choices that no service of its own keeps: the keys and pad buttons of
// a game and the demo on the title. Set from the settings at start and by the options
// screen; read on the main thread.
#pragma once

#include "app/base/player_settings.h"

const PlayKeys& play_keys();
void set_play_keys(const PlayKeys& keys);

const PadButtons& pad_buttons();
void set_pad_buttons(const PadButtons& pad);

bool title_demo_on();
void set_title_demo(bool on);
