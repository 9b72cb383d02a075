/*
 * Writes the help text for the keys and pad buttons of a game. The text is built apart from the
 * printing, from bindings passed in, so it depends on no settings file. Printing loads the
 * bindings itself, because main calls it instead of run_zirkulon and nothing has been set up by
 * then.
 */
#include "game/key_help.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>

#include "app/input/key_names.h"
#include "store/settings_file.h"

namespace {

std::string name_of(const PlayKeys& keys, PlayKey action) {
  return shown_key_name(keys.scancode[static_cast<std::size_t>(action)]);
}

}  // namespace

std::string key_help_text(const PlayKeys& keys, const PadButtons& pad) {
  const std::string pause = name_of(keys, PLAY_KEY_PAUSE);
  // The Pause key pauses whatever else does.
  const std::string pausing =
      keys.scancode[PLAY_KEY_PAUSE] == KEY_PAUSE ? "Pause" : pause + " or Pause";
  return "Keys in a game:  " + name_of(keys, PLAY_KEY_LEFT) + "/" + name_of(keys, PLAY_KEY_RIGHT) +
         " walk: a tap walks one column, in two half-steps.\n"
         "                 " +
         name_of(keys, PLAY_KEY_FIRE) + " grabs and throws, " + name_of(keys, PLAY_KEY_NEXT_ROW) +
         " calls the next row, " + pausing +
         "\n"
         "                 pauses and goes on, Esc gives the game up; the Options\n"
         "                 screen binds other keys.\n"
         "With a pad:      the stick or the d-pad walks, button " +
         std::to_string(pad.button[PAD_FIRE]) + " grabs and throws,\n" +
         "                 button " + std::to_string(pad.button[PAD_NEXT_ROW]) +
         " calls the next row, button " + std::to_string(pad.button[PAD_PAUSE]) +
         " pauses and goes on,\n"
         "                 and in a pause button 1 gives the game up.\n";
}

int print_key_help() {
  const std::string path = settings_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  // The default PlayerSettings are the fallback handed to the loader, the same as at the game's
  // start.
  const PlayerSettings settings = load_settings(path, PlayerSettings{});
  std::fputs(key_help_text(settings.keys, settings.pad).c_str(), stdout);
  // Output to stdout may sit in a buffer, so a failed write can first show at the flush.
  return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
