// The game's own loaders and savers of its kept files, run once on the file
// a sweep hands in, for tools/kept_file_sweep.py.
//
//   zirk-kept-probe scores FILE     load the table, print it, add a row, save
//   zirk-kept-probe settings FILE   load the settings, print them, change the
//                                   sound and the scale, save
//   zirk-kept-probe read-settings FILE   load and print only
//
// stdout: what was loaded and "saved" or "not saved"; stderr: the game's own
// lines. The exit status is 0 whenever the probe ran to its end.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/base/player_settings.h"
#include "store/high_scores.h"
#include "store/settings_file.h"
#include "store/temp_file.h"

namespace {

constexpr int DEFAULT_SCORE = 10;
constexpr int NEW_SCORE = 777;
constexpr int CHANGED_SCALE = 3;

int probe_scores(const char* file) {
  reset_high_scores("Gamer", DEFAULT_SCORE);
  const int loaded = load_high_scores(file);
  std::printf("loaded %d\n", loaded);
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i)
    std::printf("row %d %d %s\n", i, g_high_scores[i].score,
                high_score_name(g_high_scores[i]).c_str());
  if (NEW_SCORE > g_high_scores[HIGH_SCORE_ROWS - 1].score) insert_high_score("PROBE", NEW_SCORE);
  // As the game's screen cycle does, a failed save says why.
  const ScoreSave saved = save_high_scores(file);
  if (!saved.saved)
    std::fprintf(stderr, "zirkulon: the scores were not saved to %s: %s\n", file,
                 saved.why.c_str());
  std::printf("%s\n", saved.saved ? "saved" : "not saved");
  return 0;
}

PlayerSettings print_settings(const char* file) {
  const PlayerSettings read = load_settings(file, PlayerSettings{});
  std::printf("scale %d fullscreen %d sound %d\n", read.window_scale, read.full_screen ? 1 : 0,
              read.sound_on ? 1 : 0);
  return read;
}

int probe_settings(const char* file) {
  const PlayerSettings read = print_settings(file);
  PlayerSettings changed = read;
  changed.sound_on = !read.sound_on;
  changed.window_scale = CHANGED_SCALE;
  // The file's name is <base>/zirkulon/settings.ini.
  const std::string base = folder_of(folder_of(file));
  std::printf("%s\n", save_settings(base, file, changed) ? "saved" : "not saved");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "scores") == 0) return probe_scores(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "settings") == 0) return probe_settings(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "read-settings") == 0) {
    print_settings(argv[2]);
    return 0;
  }
  std::fprintf(stderr, "usage: zirk-kept-probe scores|settings|read-settings FILE\n");
  return 2;
}
