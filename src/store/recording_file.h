// The recordings kept beside the score file: one file per row that has one,
// named "<score file>.replay-<16 hex digits>". A recording holds its row's
// name and score, so rows and files are matched by those: each row takes the
// first file of its name and score that no row above it took. The ids count
// up as files are written, and a tied row enters the table below the rows it
// ties with, so tied rows and their files keep one order. A file that no row
// takes, or that fails its check, is removed at the next save, under the
// score file's lock; one of a newer version, or unreadable, is left alone.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "store/high_scores.h"
#include "store/recording.h"

constexpr const char* REPLAY_INFIX = ".replay-";
constexpr const char* NO_REPLAY = "no replay";

// Whether `name` (a file name without its folder) is one the recordings
// beside `score_target` take.
bool is_replay_of(const std::string& name, const std::string& score_target);

// The row a recording belongs to: its name as the table keeps it and its
// score as the file keeps it.
bool recording_fits_row(const Recording& recording, const HighScoreEntry& row);

struct KeptReplay {
  std::string path;
  Recording recording;
};
struct RefusedReplay {
  std::string path;
  std::string problem;
};
// The recordings beside `score_target` that can be read, in the order they
// were written; files of that name pattern that fail their check go to
// `refused` when it is given. Files of a newer version are in neither.
std::vector<KeptReplay> find_kept_replays(const std::string& score_target,
                                          std::vector<RefusedReplay>* refused = nullptr);

// For rows 0-4, the index into `kept` of the recording each row takes, or -1.
std::array<int, HIGH_SCORE_ROWS> match_replays(const HighScoreEntry* rows,
                                               const std::vector<const Recording*>& kept);

// The path of each row's recording in the folder of `score_file` now, or an
// empty text: what the score table and the title's demo look at.
std::array<std::string, HIGH_SCORE_ROWS> replays_of_rows(const char* score_file,
                                                         const HighScoreEntry* rows);

// Reads and checks a recording. False with one line on stderr when it is
// refused: missing, unreadable, damaged, cut short, too large or foreign.
bool load_replay(const std::string& path, Recording* out);

// Keeps `recording` with the row inserted last (it takes that row's name), to
// be written with the table at the next save. A game that cannot be kept
// (too long) is dropped.
void keep_replay_with_last_row(Recording recording);

// Under the lock of a save: writes the recordings of the new rows that are in
// `table` now, beside `target`, and returns the paths of the kept ones no row
// takes any more and of the refused ones (each named in a line on stderr),
// for removal once the table is in place. The table may still be saved when
// a recording could not be written; `failure` then says why, and the next
// save to `target` tries it again while its row is in the table.
struct ReplayPlan {
  std::vector<std::string> to_remove;
  std::string failure;
};
class FolderLock;
ReplayPlan write_replays_of_table(const std::string& target, const HighScoreEntry* table,
                                  const FolderLock& folder);
// Removes what a plan said, after the table is in place.
void remove_unmatched_replays(const ReplayPlan& plan);
