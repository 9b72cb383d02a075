// A file's access list (a POSIX ACL), which can let other users in where the
// mode bits do not show it: Linux keeps it in an extended attribute beside
// the mode, in a layout of its own that is read here without libacl.
#pragma once

#include <vector>

enum class AccessTag { OWNER, USER, OWNING_GROUP, GROUP, MASK, OTHERS };

// The permission bits of an entry.
constexpr unsigned ACCESS_READ = 4;
constexpr unsigned ACCESS_WRITE = 2;
constexpr unsigned ACCESS_EXECUTE = 1;

struct AccessEntry {
  AccessTag tag;
  unsigned permissions;
  // The user of a USER entry, the group of a GROUP one.
  unsigned id;
};

enum class AccessListRead { NONE, READ, UNREADABLE };

// The access list of `path` itself, a link not followed. NONE when the file
// has its mode alone, or its file system keeps no lists; UNREADABLE when the
// list is there but cannot be read or is not in the layout known here.
AccessListRead read_access_list(const char* path, std::vector<AccessEntry>* entries);
