// A kept file that fails its reader's checks is never cut or written over:
// it is moved aside, under a name that says so, for the player to look at.
#pragma once

#include <ctime>
#include <string>

#include "store/kept_file.h"

// Renames `target` (links resolved, in the folder `folder` holds locked) to
// "<target>.damaged-<UTC time of now>", with "-2", "-3" and so on after it
// when that name is taken: nothing already there is replaced. True and the
// new name in `kept_as_or_why`, or false and there what failed.
bool keep_aside_damaged(const std::string& target, std::time_t now, const FolderLock& folder,
                        std::string* kept_as_or_why);
