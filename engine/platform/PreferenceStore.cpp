#include "engine/platform/PreferenceStore.h"

#include <cerrno>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/IntRange.h"
#include "engine/core/JsonDocument.h"
#include "engine/core/Log.h"
#include "engine/core/SafeFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/WallClock.h"

namespace fs = std::filesystem;

namespace engine {

// File format: {"format": 1, "int": {...}, "string": {...}, "float": {...}}
PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) {
    // An empty path means a store without a file: nothing is loaded, and flush just clears the
    // dirty flag and reports success.
    if (!path_.empty()) load();
}

PreferenceStore::PreferenceStore(Engine& engine)
    : PreferenceStore(engine.config().dataDir.empty() ? std::string() : engine.config().dataDir + "/preferences.json") {
    // The delegated constructor has already loaded the values, so they can be read before the
    // first hook runs.
    engine_ = &engine;
    // First at the end of the frame, as soon as LateUpdate, destroys and scene loads are done.
    hooks_.push_back(engine.addHook(Phase::EndOfFrame, [this] { tick(engine_->realTime()); }, std::numeric_limits<int>::min()));
    hooks_.push_back(engine.addHook(Phase::ApplicationPause, [this] { flush(); }));
    hooks_.push_back(engine.addHook(Phase::ApplicationQuit, [this] { flush(); }));
}

PreferenceStore::~PreferenceStore() {
    // The hooks capture this, so they must be gone before the object is. A store built from a path
    // alone registers none and does not use engine_ here.
    for (int h : hooks_) engine_->removeHook(h);
    // flush() reports its own failures; only running out of memory throws here.
    try {
        flush();
    } catch (...) {
    }
}

PreferenceStore& PreferenceStore::of(Engine& engine) { return engine.service<PreferenceStore>(); }

namespace {
// A number past the double range (1e400) would fail the whole parse; it is
// read as null instead, so only its own key is dropped. Strings are skipped.
std::string nullOverflowingNumbers(const std::string& text) {
    // Copies the text and replaces only the numbers that overflow: {"a":1e400,"b":2} becomes
    // {"a":null,"b":2}. The null is then refused by the section readers, which costs "a" and keeps
    // "b".
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (inString) {
            out += c;
            // The character after a backslash is copied along with it, so an escaped quote does
            // not end the string.
            if (c == '\\' && i + 1 < text.size()) out += text[++i];
            else if (c == '"') inString = false;
            ++i;
        } else if (c == '"') {
            inString = true;
            out += c;
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t j = i;
            while (j < text.size() && std::strchr("+-.eE0123456789", text[j])) ++j;
            std::string token = text.substr(i, j - i);
            double d = std::strtod(token.c_str(), nullptr);
            out += std::isinf(d) ? "null" : token;
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string why(const nlohmann::json& x, const char* expected) {
    return fmt::format("{} expected, got {}", expected, JsonDocument::brief(x));
}
}  // namespace

void PreferenceStore::load() {
    std::string text, failure;
    bool missing = false;
    // Never through a link, never blocking on a FIFO: what cannot be read
    // is named and left in place.
    if (!SafeFile::readText(path_, SafeFile::Links::Refuse, text, failure, &missing)) {
        if (missing) return;
        // Not damaged, only out of reach: keep it and write nothing over it.
        memoryOnly_ = true;
        Log::errorf("preferences {} cannot be read ({}); left in place, this run keeps its values in memory only", path_,
                    failure);
        return;
    }
    std::string error;
    try {
        readValues(text);
        return;
    } catch (const std::exception& e) {
        error = e.what();
    }
    // Keep the damaged file for inspection and start from defaults.
    std::string aside = path_ + ".damaged-" + WallClock::stamp();
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (!ec) DataFolder::tighten(aside);
    Log::errorf("preferences {} are damaged ({}); moved to {} and starting from defaults", path_, error, aside);
}

// Throws only when the file as a whole is unusable; a bad value is dropped
// alone with a warning.
void PreferenceStore::readValues(const std::string& text) {
    nlohmann::json j;
    std::string error;
    std::vector<std::string> deep;
    if (!JsonDocument::parse(nullOverflowingNumbers(text), j, error, deep)) throw std::runtime_error(error);
    if (!j.is_object()) throw std::runtime_error("the top level is not an object");
    if (auto f = j.find("format"); f != j.end() && f->is_number_integer() && f->get<long long>() > kFormat) {
        // A newer version wrote it: read what this one knows, write nothing over it.
        memoryOnly_ = true;
        Log::errorf(
            "preferences {} are format {} (this version writes format {}); left as they are, this run keeps "
            "its values in memory only",
            path_, JsonDocument::brief(*f), kFormat);
    }
    for (auto& d : deep) {
        // Named as every dropped value is: section/"key".
        size_t slash = d.find('/');
        std::string name =
            slash == std::string::npos ? "\"" + d + "\"" : d.substr(0, slash + 1) + "\"" + d.substr(slash + 1) + "\"";
        Log::warningf("preferences {}: {} dropped: nested deeper than {} levels", path_, name, JsonDocument::kMaxDepth);
    }
    std::map<std::string, Value> v;
    auto section = [&](const char* name, auto read) {
        if (!j.contains(name)) return;
        const auto& sec = j[name];
        if (!sec.is_object()) {
            Log::warningf("preferences {}: \"{}\" dropped: {}", path_, name, why(sec, "an object"));
            return;
        }
        for (auto& [k, x] : sec.items()) {
            std::string bad = read(k, x);
            if (!bad.empty()) Log::warningf("preferences {}: {}/\"{}\" dropped: {}", path_, name, k, bad);
        }
    };
    section("int", [&](const std::string& k, const nlohmann::json& x) -> std::string {
        if (x.is_number_integer() && x.get<long long>() >= INT_MIN && x.get<long long>() <= INT_MAX) {
            v[k] = int(x.get<long long>());
            return {};
        }
        if (x.is_number_unsigned() && x.get<unsigned long long>() <= INT_MAX) {
            v[k] = int(x.get<unsigned long long>());
            return {};
        }
        if (x.is_number_float() && FitsInt(x.get<double>()) && std::trunc(x.get<double>()) == x.get<double>()) {
            v[k] = int(x.get<double>());
            return {};
        }
        return why(x, "a whole number in the int range");
    });
    section("string", [&](const std::string& k, const nlohmann::json& x) -> std::string {
        if (!x.is_string()) return why(x, "text");
        v[k] = x.get<std::string>();
        return {};
    });
    section("float", [&](const std::string& k, const nlohmann::json& x) -> std::string {
        if (!x.is_number() || !(std::fabs(x.get<double>()) <= double(FLT_MAX))) return why(x, "a number in the float range");
        v[k] = float(x.get<double>());
        return {};
    });
    values_ = std::move(v);
}

// A stored float is converted, clamped to the int range; a stored string gives def. Reading does
// not change the stored type.
int PreferenceStore::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    if (auto* f = std::get_if<float>(&it->second)) return ClampToInt(*f);
    return def;
}

std::string PreferenceStore::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return def;
}

// A stored int is converted, and past 2^24 it may be rounded: 16777217 comes back as 16777216.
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

void PreferenceStore::store(const std::string& key, Value v) {
    auto [it, added] = values_.try_emplace(key, v);
    if (!added) {
        // The same value again is no write: it would cost a file write and
        // a sync. Floats by their bits, so -0 over 0 is still written.
        // (Copied out, not std::bit_cast: the browser build's library lacks it.)
        const Value& was = it->second;
        auto bits = [](float f) {
            uint32_t u = 0;
            std::memcpy(&u, &f, sizeof u);
            return u;
        };
        bool same = was.index() == v.index() &&
                    (std::holds_alternative<float>(v) ? bits(std::get<float>(was)) == bits(std::get<float>(v)) : was == v);
        if (same) return;
        it->second = std::move(v);
    }
    if (!dirty_) dirtySince_ = realNow();  // the oldest pending write decides the autosave
    dirty_ = true;
}

void PreferenceStore::setInt(const std::string& key, int v) { store(key, v); }
void PreferenceStore::setString(const std::string& key, const std::string& v) { store(key, v); }
void PreferenceStore::setFloat(const std::string& key, float v) {
    if (!std::isfinite(v)) {
        // JSON has no infinity: it would come back as null and cost the key.
        Log::warningf("preferences: {} = {} refused: not a finite number", key, v);
        return;
    }
    store(key, v);
}

bool PreferenceStore::flush() {
    if (!dirty_ || path_.empty()) {
        dirty_ = false;
        return true;
    }
    if (memoryOnly_) return false;  // said once at load
    nlohmann::json j = {{"format", kFormat},
                        {"int", nlohmann::json::object()},
                        {"string", nlohmann::json::object()},
                        {"float", nlohmann::json::object()}};
    for (auto& [k, v] : values_) {
        if (auto* i = std::get_if<int>(&v)) j["int"][k] = *i;
        else if (auto* s = std::get_if<std::string>(&v)) j["string"][k] = *s;
        else j["float"][k] = std::get<float>(v);
    }
    std::string text = j.dump(1);
    if (text == written_) {
        // Changed and changed back: the file already holds these values.
        dirty_ = false;
        return true;
    }
    fs::path folder = fs::path(path_).parent_path();
    if (!folder.empty()) DataFolder::ensure(folder.string());
    // The temporary file is made new and 0600, never through a link.
    std::string failure;
    bool ok = SafeFile::replace(path_, text, failure);
    if (!ok) {
        // Once per failing spell, not once per frame: a read-only folder
        // stays read-only for a while. Retried after 1, 2, 4 ... 60 s.
        if (retryDelay_ == 0) Log::errorf("preferences: cannot write {}; values are kept and the write retried", failure);
        retryDelay_ = std::min(60.0, retryDelay_ == 0 ? 1.0 : retryDelay_ * 2);
        retryAt_ = realNow() + retryDelay_;
        return false;
    }
    if (retryDelay_ != 0) Log::infof("preferences: {} written again", path_);
    retryDelay_ = 0;
    dirty_ = false;
    written_ = std::move(text);
    return true;
}

void PreferenceStore::tick(double now, double maxAge) {
    // now must come from the same clock as realNow(). With maxAge 5, a change at 10 s is written
    // by the first tick from 15 s on. Only this path waits for retryAt_; a direct flush tries at
    // once.
    if (dirty_ && !memoryOnly_ && now - dirtySince_ >= maxAge && (retryDelay_ == 0 || now >= retryAt_)) flush();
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
// The result is dropped: after a failed write the values stay pending and tick retries them.
void PreferenceStore::Save() { of(Engine::current()).flush(); }

}  // namespace engine
