#pragma once
// Integer and text values by key in one JSON file of the data folder.
// Writes are seen by reads at once; a flush writes a temporary file, syncs
// it and renames it over the old one, so a crash never leaves a torn file.
// Pending writes reach the file on their own at the first frame end half a
// second of real time after the oldest of them. Setting a value it already
// holds is no write, nor is a flush of what the file already holds.
// Bad input loses as little as it can: a bad value is dropped alone, an
// unreadable file is left in place (the run keeps its values in memory), a
// failed write is reported once and retried with a growing delay.
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Engine;

class PreferenceStore {
public:
    static constexpr int kFormat = 1;  // the file format this version writes
    // path empty: values live in memory only.
    explicit PreferenceStore(std::string path = {});
    // The engine's store (Engine::service): <dataDir>/preferences.json, or
    // memory only without a data folder; ticks at the end of every frame and
    // flushes when the application pauses or quits.
    explicit PreferenceStore(Engine& engine);
    ~PreferenceStore();  // flushes
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int getInt(const std::string& key, int def = 0) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    float getFloat(const std::string& key, float def = 0) const;
    void setInt(const std::string& key, int v);
    void setString(const std::string& key, const std::string& v);
    void setFloat(const std::string& key, float v);
    bool hasKey(const std::string& key) const;
    // Writes now when anything changed; false (logged once) when the file cannot be written.
    bool flush();
    bool dirty() const { return dirty_; }
    // Writes made this run that never reached the file (a failed write, or
    // a store that keeps its values in memory only).
    bool unsaved() const { return dirty_ && !path_.empty(); }
    // The file could not be read, or a newer version wrote it: nothing is
    // written over it this run.
    bool memoryOnly() const { return memoryOnly_; }
    // Seconds until the next write attempt after a failed one (0: none failed).
    double retryDelay() const { return retryDelay_; }
    // Called once a frame with real time: flushes when a write is older than maxAge.
    void tick(double realNow, double maxAge = 0.5);
    const std::string& path() const { return path_; }

    // The current engine's store, as the game reaches it.
    static PreferenceStore& of(Engine& engine);
    static int GetInt(const std::string& key, int def = 0);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static float GetFloat(const std::string& key, float def = 0);
    static void SetInt(const std::string& key, int v);
    static void SetString(const std::string& key, const std::string& v);
    static void SetFloat(const std::string& key, float v);
    static bool HasKey(const std::string& key);
    static void Save();

private:
    using Value = std::variant<int, std::string, float>;
    void load();
    void store(const std::string& key, Value v);  // marks a write unless the value is the same
    void readValues(const std::string& text);
    std::string path_;
    std::map<std::string, Value> values_;
    std::string written_;  // the text this run last wrote, if any
    bool dirty_ = false;
    double dirtySince_ = -1;
    bool memoryOnly_ = false;
    double retryDelay_ = 0;   // doubles per failed write, 1 s to 60 s
    double retryAt_ = 0;      // real time of the next automatic attempt
    Engine* engine_ = nullptr;  // the service's engine, for its hooks
    std::vector<int> hooks_;
};

}  // namespace engine
