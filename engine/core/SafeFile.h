#pragma once
// Opening files where someone else may have planted something: the data
// folder (a link to a file elsewhere, a FIFO that blocks an open for ever)
// and content folders (a link loop, a folder where a document should be).
// Every open is non-blocking until fstat has shown a regular file; files
// are created 0600 and only files the game creates get that mode.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class SafeFile {
public:
    static constexpr unsigned kFileMode = 0600;
    // Data-folder files are never reached through a link; content and
    // files named on the command line may be.
    enum class Links { Follow, Refuse };

    // An existing regular file opened for reading; -1 with error "PATH: why".
    // missing (when given) tells a file that is not there from one refused.
    static int openRead(const std::string& path, Links links, std::string& error, bool* missing = nullptr);
    // The text of a regular file, whole or its first maxBytes.
    static bool readText(const std::string& path, Links links, std::string& out, std::string& error, bool* missing = nullptr,
                         size_t maxBytes = SIZE_MAX);
    // Appending to a file of the data folder, created 0600 when missing.
    static int openAppend(const std::string& path, std::string& error);
    // A file made new (O_EXCL, never through a link), 0600; a leftover of
    // the same name (a file, a link, a FIFO) is removed first, not opened.
    static int createNew(const std::string& path, std::string& error);
    // Writing a file from its start (--record): links followed, but only a
    // regular file or a new one is written; a new one is 0600.
    static int openTruncate(const std::string& path, std::string& error);
    // Writes all of text (EINTR retried); false with errno set.
    static bool writeAll(int fd, std::string_view text);
    // Replaces path with text so that a crash leaves the old or the new
    // file whole: PATH.tmp made new, written, synced, renamed over, the
    // folder synced. False with error naming what failed.
    static bool replace(const std::string& path, std::string_view text, std::string& error);
};

}  // namespace engine
