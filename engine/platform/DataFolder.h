#pragma once
// The player's data folder is private to the player, as an app's storage is
// on a phone: the folder 0700, every file the game writes in it 0600,
// whatever the umask. A folder another user owns is used as it is.
#include <string>

namespace engine {

class DataFolder {
public:
    static constexpr unsigned kFolderMode = 0700;
    static constexpr unsigned kFileMode = 0600;

    // Creates the folder (parents with the usual modes, the folder itself
    // 0700) or tightens an existing one of ours and the game's files in it,
    // with one log line when anything was wider. A folder of another user
    // is left alone and reported. False (error set) when it is not a usable
    // folder; note gets the line to log once the game log is open.
    static bool prepare(const std::string& dir, std::string& error, std::string& note);
    // Creates a missing folder 0700 (parents as usual); true when it is a folder.
    static bool ensure(const std::string& dir);
    // Opens (creating it 0600 when missing) a file for writing; the mode is
    // set on the open descriptor, before any rename makes the file visible
    // under its final name. Returns the descriptor, or -1 with errno set.
    static int openPrivate(const std::string& path, int flags);
    // Makes sure a file exists with mode 0600 before a stream opens it.
    static bool touchPrivate(const std::string& path);
    // 0600 on an existing file of ours (a renamed-aside copy).
    static void tighten(const std::string& path);
    // Files the game itself writes in its data folder.
    static bool isGameFile(const std::string& fileName);
};

}  // namespace engine
