/*
 * Runs the game through run_zirkulon and returns its exit status.
 */
#include <allegro.h>

#include "app/main_flow.h"

int main() { return run_zirkulon(); }
END_OF_MAIN()
