#include "engine/platform/PreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

// File format: {"format": 1, "int": {...}, "string": {...}, "float": {...}}
PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) {
    if (!path_.empty()) load();
}

PreferenceStore::PreferenceStore(Engine& engine)
    : PreferenceStore(engine.config().dataDir.empty() ? std::string() : engine.config().dataDir + "/preferences.json") {
    engine_ = &engine;
    // First at the end of the frame, as soon as LateUpdate, destroys and scene loads are done.
    hooks_.push_back(engine.addHook(Phase::EndOfFrame, [this] { tick(engine_->realTime()); }, std::numeric_limits<int>::min()));
    hooks_.push_back(engine.addHook(Phase::ApplicationPause, [this] { flush(); }));
    hooks_.push_back(engine.addHook(Phase::ApplicationQuit, [this] { flush(); }));
}

PreferenceStore::~PreferenceStore() {
    for (int h : hooks_) engine_->removeHook(h);
    flush();
}

PreferenceStore& PreferenceStore::of(Engine& engine) { return engine.service<PreferenceStore>(); }

void PreferenceStore::load() {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return;
    std::ifstream f(path_, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string why;
    try {
        auto j = nlohmann::json::parse(ss.str());
        if (!j.is_object()) throw std::runtime_error("the top level is not an object");
        std::map<std::string, Value> v;
        const auto ints = j.value("int", nlohmann::json::object());
        const auto strings = j.value("string", nlohmann::json::object());
        const auto floats = j.value("float", nlohmann::json::object());
        for (auto& [k, x] : ints.items()) v[k] = x.get<int>();
        for (auto& [k, x] : strings.items()) v[k] = x.get<std::string>();
        for (auto& [k, x] : floats.items()) v[k] = x.get<float>();
        values_ = std::move(v);
        return;
    } catch (const std::exception& e) {
        why = e.what();
    }
    // Keep the damaged file for inspection and start from defaults.
    auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    std::string aside = path_ + ".damaged-" + std::to_string(stamp);
    fs::rename(path_, aside, ec);
    Log::errorf("preferences {} are damaged ({}); moved to {} and starting from defaults", path_, why, aside);
}

int PreferenceStore::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    if (auto* f = std::get_if<float>(&it->second)) return int(*f);
    return def;
}

std::string PreferenceStore::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return def;
}

float PreferenceStore::getFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    if (auto* i = std::get_if<int>(&it->second)) return float(*i);
    return def;
}

bool PreferenceStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

namespace {
double realNow() {
    Engine* e = Engine::currentOrNull();
    return e ? e->realTime() : 0;
}
}  // namespace

void PreferenceStore::markWritten() {
    if (!dirty_) dirtySince_ = realNow();  // the oldest pending write decides the autosave
    dirty_ = true;
}

void PreferenceStore::setInt(const std::string& key, int v) {
    values_[key] = v;
    markWritten();
}
void PreferenceStore::setString(const std::string& key, const std::string& v) {
    values_[key] = v;
    markWritten();
}
void PreferenceStore::setFloat(const std::string& key, float v) {
    values_[key] = v;
    markWritten();
}

bool PreferenceStore::flush() {
    if (!dirty_ || path_.empty()) {
        dirty_ = false;
        return true;
    }
    nlohmann::json j = {{"format", 1}, {"int", nlohmann::json::object()}, {"string", nlohmann::json::object()},
                        {"float", nlohmann::json::object()}};
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v)) j["int"][k] = *i;
        else if (auto* s = std::get_if<std::string>(&v)) j["string"][k] = *s;
        else j["float"][k] = std::get<float>(v);
    }
    std::string text = j.dump(1);
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec);
    std::string tmp = path_ + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    size_t off = 0;
    while (ok && off < text.size()) {
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else off += size_t(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (fd >= 0) ::close(fd);
    if (ok && ::rename(tmp.c_str(), path_.c_str()) != 0) ok = false;
    if (!ok) {
        Log::errorf("preferences: cannot write {}: {}", path_, std::strerror(errno));
        return false;
    }
    // The rename is durable once the folder entry is.
    int dfd = ::open(fs::path(path_).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    dirty_ = false;
    return true;
}

void PreferenceStore::tick(double now, double maxAge) {
    if (dirty_ && now - dirtySince_ >= maxAge) flush();
}

int PreferenceStore::GetInt(const std::string& key, int def) { return of(Engine::current()).getInt(key, def); }
std::string PreferenceStore::GetString(const std::string& key, const std::string& def) {
    return of(Engine::current()).getString(key, def);
}
float PreferenceStore::GetFloat(const std::string& key, float def) { return of(Engine::current()).getFloat(key, def); }
void PreferenceStore::SetInt(const std::string& key, int v) { of(Engine::current()).setInt(key, v); }
void PreferenceStore::SetString(const std::string& key, const std::string& v) { of(Engine::current()).setString(key, v); }
void PreferenceStore::SetFloat(const std::string& key, float v) { of(Engine::current()).setFloat(key, v); }
bool PreferenceStore::HasKey(const std::string& key) { return of(Engine::current()).hasKey(key); }
void PreferenceStore::Save() { of(Engine::current()).flush(); }

}  // namespace engine
