// A recorded session as --replay reads it: every line checked, frames
// bounded by what the file holds.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/app/SessionRecording.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    // Static, so one path serves the whole process; the process id in it keeps parallel runs
    // apart.
    static const std::string path =
        std::filesystem::temp_directory_path() / ("kb-fuzz-recording-" + std::to_string(::getpid()) + ".jsonl");
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before read opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << fuzz::text(data, size);
    engine::SessionRecording r;
    std::string error;
    if (!r.read(path, error)) {
        if (error.empty()) fuzz::fail("a refused recording without a reason");
        return 0;
    }
    // One more than the newlines: two lines split by one newline give 2, empty input gives 1.
    long lines = 1 + long(std::count(data, data + size, uint8_t('\n')));
    if (!r.frames.empty() && r.frames.rbegin()->first > lines) fuzz::fail("a frame past the recording's lines");
    if (r.endFrame > lines) fuzz::fail("an end frame past the recording's lines");
    return 0;
}
