#include "store/recording_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "store/file_calls.h"
#include "store/high_score_record.h"
#include "store/high_scores_file.h"
#include "store/kept_file.h"
#include "store/temp_file.h"

namespace {

constexpr int ID_HEX_DIGITS = 16;
constexpr std::uint64_t ID_MIX = 0x9E3779B97F4A7C15ULL;
constexpr int HEX = 16;
// Of an id's 64 bits, the low ones drawn at random.
constexpr unsigned DRAWN_ID_BITS = 16;
constexpr std::uint64_t LAST_ID_STEP = ~std::uint64_t{0} >> DRAWN_ID_BITS;

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

std::string base_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int kept_score(std::int64_t score) {
  return static_cast<int>(std::clamp<std::int64_t>(score, 0, HIGH_SCORE_FILE_MAX));
}

bool is_replay_name(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + ID_HEX_DIGITS || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  return name.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
}

bool exists(const std::string& path) {
  struct stat info;
  return g_file_calls.lstat(path.c_str(), &info) == 0;
}

std::uint64_t id_of(const std::string& name) {
  return std::strtoull(name.c_str() + name.size() - ID_HEX_DIGITS, nullptr, HEX);
}

std::string replay_path(const std::string& target, std::uint64_t id) {
  char hex[ID_HEX_DIGITS + 1];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(id));
  return target + REPLAY_INFIX + hex;
}

// Bits no two games writing at once are likely to share: the game's seed, its
// length, the time and the process, mixed.
std::uint64_t drawn_bits(const Recording& r, int attempt) {
  std::uint64_t bits =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  for (const std::uint64_t part :
       {static_cast<std::uint64_t>(r.seed), static_cast<std::uint64_t>(r.ticks),
        static_cast<std::uint64_t>(getpid()), static_cast<std::uint64_t>(attempt)})
    bits = (bits ^ part) * ID_MIX;
  return bits;
}

// Names count up in the order recordings are written, which is the order
// their rows entered the table: so the name order of tied rows' recordings
// is the order of the rows. Above the highest id in the folder (`last`), the
// low bits are drawn, so two saves in a folder that cannot be locked do not
// pick one name. Only a planted name can leave no room above; the new name is
// then drawn anywhere, and ties may lose their order.
std::string next_replay_path(const std::string& target, std::uint64_t last, const Recording& r) {
  const std::uint64_t step = last >> DRAWN_ID_BITS;
  const std::uint64_t drawn_mask = (std::uint64_t{1} << DRAWN_ID_BITS) - 1;
  std::string path;
  for (int attempt = 0; path.empty() || exists(path); ++attempt) {
    const std::uint64_t bits = drawn_bits(r, attempt);
    path = replay_path(
        target, step == LAST_ID_STEP ? bits : ((step + 1) << DRAWN_ID_BITS) | (bits & drawn_mask));
  }
  return path;
}

// The recordings of rows in the table at `target` that a save could not
// write: the next save tries them again, as it does the rows of a failed save.
struct UnwrittenReplays {
  std::string target;
  std::vector<std::string> recordings;
};
UnwrittenReplays g_unwritten;

std::vector<const Recording*> recordings_of(const std::vector<KeptReplay>& kept) {
  std::vector<const Recording*> recordings;
  recordings.reserve(kept.size());
  for (const KeptReplay& k : kept) recordings.push_back(&k.recording);
  return recordings;
}

// The recordings beside `score_target` that can be read, in the order of
// their ids; `refused` gets those that fail their check, and `last_id` the
// highest id of any name of the pattern, read or not.
std::vector<KeptReplay> scan_replays(const std::string& score_target,
                                     std::vector<RefusedReplay>* refused, std::uint64_t* last_id) {
  std::vector<KeptReplay> kept;
  const std::string folder = folder_of(score_target);
  const std::string prefix = base_name(score_target) + REPLAY_INFIX;
  std::vector<std::string> names;
  {
    const std::unique_ptr<DIR, DirCloser> dir(g_file_calls.opendir(folder.c_str()));
    if (!dir) return kept;
    while (const dirent* entry = g_file_calls.readdir(dir.get()))
      if (is_replay_name(entry->d_name, prefix)) names.emplace_back(entry->d_name);
  }
  // Ids are fixed-width hex, so the order of the names is the order of the ids.
  std::sort(names.begin(), names.end());
  if (last_id && !names.empty()) *last_id = id_of(names.back());
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    std::string bytes;
    // Unreadable files are left alone: they may not be ours to judge. So are
    // the files of a newer game, which a game that goes back a version must
    // not destroy.
    if (read_kept_file(path.c_str(), O_NOFOLLOW, RECORDING_MAX_BYTES + 1, &bytes) !=
            KeptRead::READ ||
        is_newer_recording(bytes))
      continue;
    KeptReplay replay{path, Recording()};
    std::string problem = decode_recording(bytes, &replay.recording);
    if (problem.empty())
      kept.push_back(std::move(replay));
    else if (refused)
      refused->push_back(RefusedReplay{path, std::move(problem)});
  }
  return kept;
}

}  // namespace

bool recording_fits_row(const Recording& recording, const HighScoreEntry& row) {
  if (row.score < 0 || kept_score(recording.score) != kept_score(row.score)) return false;
  HighScoreEntry named{};
  std::copy(recording.name, recording.name + HIGH_SCORE_NAME_BYTES, named.name);
  return high_score_name(named) == high_score_name(row);
}

bool is_replay_of(const std::string& name, const std::string& score_target) {
  return is_replay_name(name, base_name(score_target) + REPLAY_INFIX);
}

std::vector<KeptReplay> find_kept_replays(const std::string& score_target,
                                          std::vector<RefusedReplay>* refused) {
  return scan_replays(score_target, refused, nullptr);
}

std::array<int, HIGH_SCORE_ROWS> match_replays(const HighScoreEntry* rows,
                                               const std::vector<const Recording*>& kept) {
  std::array<int, HIGH_SCORE_ROWS> taken_by{};
  std::vector<bool> used(kept.size(), false);
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i) {
    taken_by[i] = -1;
    for (std::size_t k = 0; k < kept.size(); ++k) {
      if (used[k] || !recording_fits_row(*kept[k], rows[i])) continue;
      used[k] = true;
      taken_by[i] = static_cast<int>(k);
      break;
    }
  }
  return taken_by;
}

std::array<std::string, HIGH_SCORE_ROWS> replays_of_rows(const char* score_file,
                                                         const HighScoreEntry* rows) {
  std::array<std::string, HIGH_SCORE_ROWS> paths;
  std::string target;
  if (!resolve_links(score_file, &target)) return paths;
  const std::vector<KeptReplay> kept = find_kept_replays(target);
  const std::array<int, HIGH_SCORE_ROWS> taken_by = match_replays(rows, recordings_of(kept));
  for (int i = 0; i < HIGH_SCORE_ROWS; ++i)
    if (taken_by[i] >= 0) paths[i] = kept[taken_by[i]].path;
  return paths;
}

bool load_replay(const std::string& path, Recording* out) {
  std::string bytes;
  const KeptRead read = read_kept_file(path.c_str(), 0, RECORDING_MAX_BYTES + 1, &bytes);
  if (read != KeptRead::READ) {
    std::fprintf(stderr, "zirkulon: replay %s refused: it cannot be read\n", path.c_str());
    return false;
  }
  const std::string problem = decode_recording(bytes, out);
  if (!problem.empty()) {
    std::fprintf(stderr, "zirkulon: replay %s refused: %s\n", path.c_str(), problem.c_str());
    return false;
  }
  return true;
}

void keep_replay_with_last_row(Recording recording) {
  const int row = row_of_last_insertion(g_high_scores);
  // The row is found by the name and the score the game gave it.
  HighScoreEntry named{};
  if (row >= 0) named = g_high_scores[row];
  std::copy(named.name, named.name + HIGH_SCORE_NAME_BYTES, recording.name);
  // Bytes after the name's end are not the name's.
  const std::string name = high_score_name(named);
  std::fill(recording.name + name.size(), recording.name + HIGH_SCORE_NAME_BYTES, '\0');
  std::string bytes = encode_recording(recording);
  if (row >= 0 && !bytes.empty()) attach_replay_to_last_new_row(std::move(bytes));
}

ReplayPlan write_replays_of_table(const std::string& target, const HighScoreEntry* table,
                                  const FolderLock& folder) {
  ReplayPlan plan;
  std::vector<RefusedReplay> refused;
  std::uint64_t last_id = 0;
  std::vector<KeptReplay> kept = scan_replays(target, &refused, &last_id);
  // Said before anything removes it, so the player knows what went.
  for (const RefusedReplay& r : refused) {
    std::fprintf(stderr, "zirkulon: replay %s refused: %s; the save removes it\n", r.path.c_str(),
                 r.problem.c_str());
    plan.to_remove.push_back(r.path);
  }
  const std::size_t old_count = kept.size();
  // Those an earlier save could not write came before the new rows' own.
  std::vector<std::string> waiting = new_row_replays();
  if (g_unwritten.target == target)
    waiting.insert(waiting.begin(), g_unwritten.recordings.begin(), g_unwritten.recordings.end());
  g_unwritten = UnwrittenReplays{target, {}};
  for (const std::string& bytes : waiting) {
    KeptReplay fresh{"", Recording()};
    if (decode_recording(bytes, &fresh.recording).empty()) kept.push_back(std::move(fresh));
  }
  // Files already there come first, so a row keeps the file it had.
  const std::array<int, HIGH_SCORE_ROWS> taken_by = match_replays(table, recordings_of(kept));
  std::vector<bool> taken(kept.size(), false);
  for (const int k : taken_by)
    if (k >= 0) taken[k] = true;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    if (k < old_count) {
      if (!taken[k]) plan.to_remove.push_back(kept[k].path);
      continue;
    }
    if (!taken[k]) continue;
    const std::string path = next_replay_path(target, last_id, kept[k].recording);
    last_id = id_of(path);
    std::string why;
    std::string bytes = encode_recording(kept[k].recording);
    if (replace_file(path, bytes, folder, &why) != Replaced::NOTHING) continue;
    if (plan.failure.empty()) plan.failure = why;
    g_unwritten.recordings.push_back(std::move(bytes));
  }
  return plan;
}

void remove_unmatched_replays(const ReplayPlan& plan) {
  for (const std::string& path : plan.to_remove) g_file_calls.unlink(path.c_str());
}
