#pragma once
// The folder tree listing behind the sidebar: every folder, then every Markdown or text file.

#include <string>
#include <string_view>
#include <vector>

#include "command_table.h"
#include "fallible.h"

namespace tolve {

struct ListingEntry {
    std::string path;  // the folder as given, joined with the names on the way down
    bool isDir = false;
};

// Walks folder depth-first in the order the system lists it, appending to entries. Skips
// links, dot folders and node_modules; any unreadable folder or entry fails the whole walk.
MaybeFailure collect_entries(std::string_view folder, PathFlavour flavour, std::vector<ListingEntry>& entries);

// Runs on a worker thread; touches nothing but the file system.
CommandOutcome listDirFiles(std::string_view folder, PathFlavour flavour);

}  // namespace tolve
