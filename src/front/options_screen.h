// The options screen, reached from the title: the player's choices, each
// put in place and kept the moment it changes.
#pragma once

// Fades in from white, runs until Esc or Back, fades out to white. Throws
// CloseRequested when the window is closed.
void run_options();
