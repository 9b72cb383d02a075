#include "store/settings_file.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/base/platform/access_list.h"
#include "store/file_calls.h"
#include "store/kept_file.h"
#include "store/settings_text.h"
#include "store/temp_file.h"

namespace {

const char* const FOLDER_NAME = "zirkulon";
const char* const FILE_NAME = "settings.ini";
const char* const DEFAULT_BASE_UNDER_HOME = "/.config";
// Far more than any hand-edited settings file; a larger one is not ours to
// rewrite.
constexpr std::size_t MAX_SETTINGS_BYTES = std::size_t{64} * 1024;
constexpr mode_t PRIVATE_FOLDER_MODE = 0700;
constexpr uid_t ROOT = 0;

bool absolute(const char* path) { return path && path[0] == '/'; }

void complain(const std::string& path, const std::string& text) {
  std::fprintf(stderr, "zirkulon: %s: %s\n", path.c_str(), text.c_str());
}

// A group named as the player is the player's own.
bool private_group(gid_t group) {
  const passwd* user = getpwuid(getuid());
  const ::group* g = getgrgid(group);
  return user && g && group == getgid() && std::strcmp(user->pw_name, g->gr_name) == 0;
}

// With an access list the mode's group bits are its mask, and a user or a
// group it names may write through the mask whatever the owning group may.
// The player and root are nobody else; a list that cannot be read counts as
// one that lets others in.
bool list_lets_others_write(const std::string& path) {
  std::vector<AccessEntry> entries;
  switch (read_access_list(path.c_str(), &entries)) {
    case AccessListRead::NONE: return false;
    case AccessListRead::UNREADABLE: return true;
    case AccessListRead::READ: break;
  }
  bool mask_writes = true;
  bool others_named = false;
  for (const AccessEntry& entry : entries) {
    const bool writes = (entry.permissions & ACCESS_WRITE) != 0;
    if (entry.tag == AccessTag::MASK) mask_writes = writes;
    if (entry.tag == AccessTag::USER && writes && entry.id != getuid() && entry.id != ROOT)
      others_named = true;
    if (entry.tag == AccessTag::GROUP && writes && !private_group(entry.id)) others_named = true;
  }
  return others_named && mask_writes;
}

// Like ssh with a home folder: the player's own (or, above the game's
// folder, root's), and nobody else may write there, by the mode or an access
// list, unless the sticky bit keeps them off others' files.
bool safe_folder(const std::string& path, const struct stat& info, bool own_only) {
  if (!S_ISDIR(info.st_mode)) return false;
  const bool owner_ok = info.st_uid == getuid() || (!own_only && info.st_uid == ROOT);
  const bool sticky = (info.st_mode & S_ISVTX) != 0;
  const bool others_write = (info.st_mode & S_IWOTH) != 0 && !sticky;
  const bool group_class_writes = (info.st_mode & S_IWGRP) != 0 && !sticky;
  const bool group_write = group_class_writes && !private_group(info.st_gid);
  return owner_ok && !others_write && !group_write &&
         !(group_class_writes && list_lets_others_write(path));
}

enum class Look { MISSING, SAFE, REFUSED };

Look look_at_folder(const std::string& path, bool own_only) {
  std::string end;
  if (!resolve_links(path, &end)) return Look::REFUSED;
  struct stat info;
  if (g_file_calls.lstat(end.c_str(), &info) != 0)
    return errno == ENOENT ? Look::MISSING : Look::REFUSED;
  return safe_folder(end, info, own_only) ? Look::SAFE : Look::REFUSED;
}

std::string refused_folder(const std::string& folder) {
  return folder + " belongs to someone else or can be written by others";
}

// Why a change could not be written at `path`, as far as a look can tell
// without making or writing anything; "" when nothing stands in the way.
std::string why_changes_cannot_be_kept(const std::string& base, const std::string& path) {
  const std::string folder = folder_of(path);
  const Look base_look = look_at_folder(base, false);
  if (base_look == Look::REFUSED) return refused_folder(base);
  if (base_look == Look::MISSING) return "";
  const Look folder_look = look_at_folder(folder, true);
  if (folder_look == Look::REFUSED) return refused_folder(folder);
  // The save makes the folder where it may write.
  if (folder_look == Look::MISSING)
    return access(base.c_str(), W_OK | X_OK) == 0 ? "" : base + " cannot be written";
  std::string target;
  if (!resolve_links(path, &target)) return unresolved(errno);
  struct stat info;
  if (g_file_calls.lstat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    return not_a_file(info);
  const std::string target_folder = folder_of(target);
  if (g_file_calls.lstat(target_folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return "it is a link that leads nowhere";
  if (!FolderLock(target_folder).locked()) return "its folder cannot be locked";
  if (access(target_folder.c_str(), W_OK | X_OK) != 0) return "its folder cannot be written";
  return "";
}

// The first few complaints, and how many more there were: a damaged file
// must not flood the terminal.
std::vector<std::string> summed_up(const std::vector<std::string>& complaints) {
  constexpr std::size_t SHOWN = 3;
  if (complaints.size() <= SHOWN + 1) return complaints;
  std::vector<std::string> lines(complaints.begin(), complaints.begin() + SHOWN);
  lines.push_back("and " + std::to_string(complaints.size() - SHOWN) + " more lines ignored");
  return lines;
}

}  // namespace

std::string settings_base(const char* xdg_config_home, const char* home) {
  if (absolute(xdg_config_home)) return xdg_config_home;
  if (absolute(home)) return std::string(home) + DEFAULT_BASE_UNDER_HOME;
  return "";
}

std::string settings_path(const char* xdg_config_home, const char* home) {
  const std::string base = settings_base(xdg_config_home, home);
  if (base.empty()) return "";
  return base + "/" + FOLDER_NAME + "/" + FILE_NAME;
}

PlayerSettings load_settings(const std::string& path, const PlayerSettings& defaults) {
  if (path.empty()) return defaults;
  // The file's name is always <base>/zirkulon/settings.ini.
  const std::string problem = why_changes_cannot_be_kept(folder_of(folder_of(path)), path);
  if (!problem.empty()) complain(path, problem + "; changes to the settings will not be kept");
  std::string bytes;
  switch (read_kept_file(path.c_str(), 0, MAX_SETTINGS_BYTES + 1, &bytes)) {
    case KeptRead::MISSING: return defaults;
    case KeptRead::UNREADABLE:
      complain(path, "cannot be read; the defaults hold and the file is left alone");
      return defaults;
    case KeptRead::READ: break;
  }
  if (bytes.size() > MAX_SETTINGS_BYTES) {
    complain(path, "too large to be settings; the defaults hold and the file is left alone");
    return defaults;
  }
  std::vector<std::string> complaints;
  const PlayerSettings values = parse_settings(bytes, defaults, &complaints);
  for (const std::string& line : summed_up(complaints)) complain(path, line);
  return values;
}

bool make_private_folder(const std::string& base, const std::string& folder) {
  // Every look first, then the folders: a refusal leaves everything as it was.
  const Look base_look = look_at_folder(base, false);
  if (base_look == Look::REFUSED) return false;
  const Look folder_look =
      base_look == Look::MISSING ? Look::MISSING : look_at_folder(folder, true);
  if (folder_look == Look::REFUSED) return false;
  if (base_look == Look::MISSING && g_file_calls.mkdir(base.c_str(), PRIVATE_FOLDER_MODE) != 0 &&
      errno != EEXIST)
    return false;
  if (folder_look == Look::MISSING &&
      g_file_calls.mkdir(folder.c_str(), PRIVATE_FOLDER_MODE) != 0 && errno != EEXIST)
    return false;
  // Made by us, or raced into place by someone: looked at again either way.
  return look_at_folder(base, false) == Look::SAFE && look_at_folder(folder, true) == Look::SAFE;
}

namespace {

// The file as it is now, edited by hand since the start perhaps: its lines
// are kept, and the new values put in them.
class SettingsMerge : public KeptMerge {
 public:
  SettingsMerge(const std::string& base, const std::string& path, const PlayerSettings& values)
      : base_(base), path_(path), values_(values) {}

  std::size_t read_limit() const override { return MAX_SETTINGS_BYTES; }

  bool merge(const std::string&, const std::string* old, const FolderLock&, std::string* bytes,
             std::string* why) override {
    const std::string old_text = old ? *old : std::string();
    if (old_text.size() > MAX_SETTINGS_BYTES) {
      *why = "the file there is too large to be settings, so it is left as it is";
      return false;
    }
    // Never a file the load would refuse.
    *bytes = format_settings(old_text, values_);
    if (bytes->size() > MAX_SETTINGS_BYTES) {
      *why = "the file would grow past " + std::to_string(MAX_SETTINGS_BYTES) +
             " bytes, more than the game reads, so it is left as it is";
      return false;
    }
    return true;
  }

  std::string lock_failed(const std::string& failed) override {
    const std::string problem = why_changes_cannot_be_kept(base_, path_);
    return problem.empty() ? failed : problem;
  }

 private:
  const std::string& base_;
  const std::string& path_;
  const PlayerSettings& values_;
};

bool write_settings(const std::string& base, const std::string& path, const PlayerSettings& values,
                    std::string* why) {
  if (path.empty()) return false;
  if (!make_private_folder(base, folder_of(path))) {
    const std::string problem = why_changes_cannot_be_kept(base, path);
    *why = problem.empty() ? failure("its folder could not be made", errno) : problem;
    return false;
  }
  SettingsMerge merge(base, path, values);
  const KeptSave saved = update_kept_file(path, merge);
  *why = saved.why;
  return saved.saved;
}

}  // namespace

bool save_settings(const std::string& base, const std::string& path, const PlayerSettings& values) {
  std::string why;
  if (write_settings(base, path, values, &why)) return true;
  complain(path.empty() ? std::string("settings") : path,
           (path.empty() ? std::string("neither XDG_CONFIG_HOME nor HOME is a full path") : why) +
               "; the change is not kept");
  return false;
}
