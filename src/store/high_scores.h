// The table of the five best scores, and reading and writing its file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int HIGH_SCORE_ROWS = 5;
constexpr int HIGH_SCORE_NAME_BYTES = 16;

struct HighScoreEntry {
  std::int32_t score;
  char name[HIGH_SCORE_NAME_BYTES];
  // A row a short file did not hold: no one's, below every score, 0 included.
  // The file leaves it out, so it reads back empty.
  bool empty;
};

// Rows 0-4 are the table; row 5 is the candidate row of an insertion.
extern HighScoreEntry g_high_scores[HIGH_SCORE_ROWS + 1];

// Also forgets the rows inserted so far: a save adds only what comes after.
void reset_high_scores(const char* name, int score);
// -1 when read, 0 when the file is missing or cannot be read. Only a regular
// file (or a link to one) is read: anything else counts as missing and leaves
// the table. A file that cannot be read leaves the table too. A short file's
// missing rows are empty rows (no name, score 0). A file that is no table
// (see score_file_fault) leaves the table as well, and is kept aside with one
// line on stderr; the next save then starts, as for a missing file, from the
// table reset set, which is the table the game shows meanwhile.
int load_high_scores(const char* file_name);
// Merges, under a lock on the score file's folder, the rows inserted since the
// table was reset or loaded into the table on disk now, writes that, and makes
// it the game's table (update_kept_file). Saved once it is durably in place,
// folder entry included; not saved when anything failed: then the file is as
// it was, unless only that last flush of the folder failed. A file that exists but cannot be read
// is never replaced; nor is a directory, FIFO or device at the name. A link is followed only when
// it is the player's own, and the file it leads to is replaced. A file that is no table is kept
// aside, as the load does, and the new rows go on the default table. A new row's recording that was
// not written fails the save too, though the table is in place. On a failure `why` says in a few
// words what failed and why.
struct ScoreSave {
  bool saved = false;
  std::string why;
};
ScoreSave save_high_scores(const char* file_name);
void insert_high_score(const char* name, int score);
int compare_high_scores(const void* a, const void* b);

// The table a game starts from before it loads: rows 0-4 as the last reset
// left them; row 5 empty.
void default_high_scores(HighScoreEntry* table);
// Inserts into `table` (six rows) each row inserted into g_high_scores since
// the last reset, load or adopted save, in the same order and the same way.
void merge_new_high_scores(HighScoreEntry* table);
// A save put `table` on disk with every new row in it: it becomes the game's
// table, and no row waits to be added any more.
void adopt_saved_high_scores(const HighScoreEntry* table);
// The table was just loaded: no row waits to be added.
void forget_new_high_scores();

// The recording of a game goes with the row inserted last (`encoded` is its
// file); a save writes it beside the table while that row is in it.
void attach_replay_to_last_new_row(std::string encoded);
// The recordings of the rows waiting to be added, in the order the rows were
// inserted.
std::vector<std::string> new_row_replays();
// The row of the table that the last insertion of the run made, by name and
// score (the last of equal ones, as a tie goes in below), or -1 when it has
// left the table or none was made.
int row_of_last_insertion(const HighScoreEntry* rows);

// Copies plain text: at most 16 characters, then a zero when there is room;
// the bytes after that zero keep what they held. A byte that is no printable
// text is stored as '?'.
void store_high_score_name(HighScoreEntry& row, const char* name);
// The row's name: up to the first zero byte, or all 16 bytes.
std::string high_score_name(const HighScoreEntry& row);
