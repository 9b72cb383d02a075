#include <allegro.h>

#include <cstring>

#include "game/key_help.h"
#include "game/main_flow.h"

int main(int argc, char** argv) {
  // For the command's --help: the keys as bound, without a window.
  if (argc == 2 && std::strcmp(argv[1], "--keys") == 0) return print_key_help();
  return run_zirkulon();
}
END_OF_MAIN()
