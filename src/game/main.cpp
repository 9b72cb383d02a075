/*
 * Hands the whole run to run_zirkulon and returns its status.
 */
#include <allegro.h>

#include "game/main_flow.h"

int main() { return run_zirkulon(); }
END_OF_MAIN()
