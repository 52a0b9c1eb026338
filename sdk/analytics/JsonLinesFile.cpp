#include "sdk/analytics/JsonLinesFile.h"

#include <chrono>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

JsonLinesFile::JsonLinesFile(const std::string& dataDir, const std::string& fileName) {
    if (dataDir.empty()) return;
    path_ = (std::filesystem::path(dataDir) / fileName).string();
}

void JsonLinesFile::append(const nlohmann::ordered_json& fields) {
    ++lines_;
    if (path_.empty() || failed_) return;
    if (!out_.is_open()) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
        out_.open(path_, std::ios::app);
        if (!out_) {
            // Reported once: a read-only data folder must not flood the log.
            failed_ = true;
            engine::Log::error("cannot write " + path_ + ": lines are dropped");
            return;
        }
    }
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["t"] = nowMs();
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    out_ << line.dump() << '\n';
    out_.flush();
}

long long JsonLinesFile::nowMs() {
    using namespace std::chrono;
    static const long long wallStart = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    static double realStart = -1;
    engine::Engine* e = engine::Engine::currentOrNull();
    if (!e) return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // A new engine (tests make many) may start its real time at zero again.
    if (realStart < 0 || e->realTime() < realStart) realStart = e->realTime();
    return wallStart + static_cast<long long>((e->realTime() - realStart) * 1000.0);
}
