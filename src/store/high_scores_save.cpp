// Writing the table without ever risking the copy already on disk. Another
// game may share the file, so the save goes the one locked way of kept files:
// it reads the table on disk again under the lock and adds this game's new
// rows to it. The recordings of the rows go beside it under the same lock:
// the new rows' are written before the table, and those whose row has left
// it are removed after.
#include <ctime>
#include <string>

#include "store/high_score_record.h"
#include "store/high_scores.h"
#include "store/high_scores_file.h"
#include "store/kept_aside.h"
#include "store/kept_file.h"
#include "store/recording_file.h"

namespace {

class ScoresMerge : public KeptMerge {
 public:
  explicit ScoresMerge(const char* file_name) : file_name_(file_name) {}

  std::size_t read_limit() const override { return HIGH_SCORE_FILE_BYTES; }

  bool merge(const std::string& target, const std::string* old, const FolderLock& folder,
             std::string* bytes, std::string* why) override {
    default_high_scores(table_);
    if (old) {
      const auto* data = reinterpret_cast<const unsigned char*>(old->data());
      if (const char* fault = score_file_fault(data, old->size())) {
        // Put there since the game started: kept aside like one found at the
        // start, and the table starts from the default one.
        std::string kept_as_or_why;
        if (!keep_aside_damaged(target, std::time(nullptr), folder, &kept_as_or_why)) {
          *why = "the file there is no score table (" + std::string(fault) +
                 ") and could not be kept aside (" + kept_as_or_why + ")";
          return false;
        }
        report_damaged_score_file(file_name_, fault, true, kept_as_or_why);
      } else {
        decode_high_scores(data, old->size(), table_);
      }
    }
    merge_new_high_scores(table_);
    replays_ = write_replays_of_table(target, table_, folder);
    unsigned char encoded[HIGH_SCORE_FILE_BYTES];
    const std::size_t size = encode_high_scores(table_, encoded);
    // Never a file the load would refuse.
    if (const char* wrong = score_file_fault(encoded, size)) {
      *why = wrong;
      return false;
    }
    bytes->assign(reinterpret_cast<const char*>(encoded), size);
    return true;
  }

  void placed() override {
    // On disk now, flushed or not: adding the new rows again would double them.
    adopt_saved_high_scores(table_);
    remove_unmatched_replays(replays_);
  }

  bool (*other_temps() const)(const std::string&, const std::string&) override {
    return is_replay_of;
  }

  const ReplayPlan& replays() const { return replays_; }

 private:
  const char* file_name_;
  HighScoreEntry table_[HIGH_SCORE_ROWS + 1];
  ReplayPlan replays_;
};

}  // namespace

ScoreSave save_high_scores(const char* file_name) {
  ScoresMerge scores(file_name);
  const KeptSave kept = update_kept_file(file_name, scores);
  ScoreSave saved{kept.saved, kept.why};
  // The rows are in, but a game of theirs is not: told as a failed save is.
  if (saved.saved && !scores.replays().failure.empty()) {
    saved.saved = false;
    saved.why = "the replay of a new row could not be written: " + scores.replays().failure;
  }
  return saved;
}
