// The saved preferences as the game meets them at launch: the file read,
// bad values dropped one by one, the rest written back and read again.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/platform/PreferenceStore.h"
#include "fuzz/FuzzSupport.h"

namespace {
const std::string& folder() {
    static const std::string dir = [] {
        std::string d = std::filesystem::temp_directory_path() / ("kb-fuzz-prefs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietEngine();
    std::error_code ec;
    for (auto& f : std::filesystem::directory_iterator(folder(), ec)) std::filesystem::remove(f.path(), ec);
    std::string path = folder() + "/preferences.json";
    std::ofstream(path, std::ios::binary) << fuzz::text(data, size);
    engine::PreferenceStore first(path);
    int level = first.getInt("levelNo");
    float volume = first.getFloat("volume");
    if (!std::isfinite(volume)) fuzz::fail("a preference read as a float that is not finite");
    first.setInt("fuzzRuns", first.getInt("fuzzRuns") + 1);
    if (!first.flush()) return 0;  // kept in memory only (a newer format): nothing written to check
    engine::PreferenceStore again(path);
    if (again.memoryOnly() || again.getInt("levelNo") != level) fuzz::fail("what was written back did not read the same");
    return 0;
}
