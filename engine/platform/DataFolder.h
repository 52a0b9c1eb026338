#pragma once
// The player's data folder is private to the player, as an app's storage is
// on a phone. A folder the game makes is 0700 and every file it makes in it
// 0600, whatever the umask. An existing folder is used as it is, and only
// when it belongs to the player and nobody else can write in it (others
// could plant links or swap files); the game never changes the mode of a
// folder or file it did not make.
#include <string>

#include "engine/core/SafeFile.h"

namespace engine {

class DataFolder {
public:
    static constexpr unsigned kFolderMode = 0700;
    static constexpr unsigned kFileMode = SafeFile::kFileMode;

    // Creates the folder (parents with the usual modes, the folder itself
    // 0700), or checks an existing one. False (error set) when it is not a
    // folder the game may use; note gets a line to log once the game log is
    // open (a folder others can read).
    static bool prepare(const std::string& dir, std::string& error, std::string& note);
    // Creates a missing folder 0700 (parents as usual); true when it is a folder.
    static bool ensure(const std::string& dir);
    // 0600 on a file the game has just made under a new name (a copy set
    // aside), when it is the player's.
    static void tighten(const std::string& path);
};

}  // namespace engine
