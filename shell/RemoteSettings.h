#pragma once
// The values the publisher can change without a release, one set per
// engine. Each entry is declared once below with its remote key and its
// default; readers see the default until a fetch overwrites it, and a new
// engine starts from the defaults again (fetched values are never saved).
// The remote-configuration manager above the ad layer writes fetched values
// in; the ad layer and the game read the entries by name. It sits in the
// shell so that both can, with no query or hook reaching back up.
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Prelude.h"
#include "sdk/remoteconfig/RemoteValue.h"

class RemoteSettings {
public:
    enum class Kind { Boolean, Number, Json };

    class Entry {
    public:
        virtual ~Entry() = default;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        // What a fetched key is matched against (the key text is contained in it).
        const std::string& key() const { return key_; }
        Kind kind() const { return kind_; }
        // Takes a fetched value. Text that is not of the entry's kind changes
        // nothing and returns what it should have been ("a number", ...).
        virtual std::optional<std::string> take(const RemoteValue& v) = 0;

    protected:
        Entry(RemoteSettings& owner, std::string key, Kind kind);

    private:
        std::string key_;
        Kind kind_;
    };

    // An entry of type bool (Boolean), int (Number) or std::string (JSON text).
    template <class T>
    class Value final : public Entry {
    public:
        Value(RemoteSettings& owner, const char* key, T def) : Entry(owner, key, kindOf()), value_(std::move(def)) {}
        const T& operator()() const { return value_; }
        void set(T v) { value_ = std::move(v); }
        std::optional<std::string> take(const RemoteValue& v) override {
            T read{};
            if (const char* expected = RemoteSettings::read(v, read)) return expected;
            value_ = std::move(read);
            return std::nullopt;
        }

    private:
        static constexpr Kind kindOf() {
            if constexpr (std::is_same_v<T, bool>) return Kind::Boolean;
            else if constexpr (std::is_same_v<T, int>) return Kind::Number;
            else return Kind::Json;
        }
        T value_;
    };

    explicit RemoteSettings(Engine&) {}
    RemoteSettings(const RemoteSettings&) = delete;
    RemoteSettings& operator=(const RemoteSettings&) = delete;
    static RemoteSettings& of(Engine& engine) { return engine.service<RemoteSettings>(); }

    // Every entry, in declaration order.
    const std::vector<Entry*>& entries() const { return entries_; }

    // Fetched text read as an entry's type: null when `out` was set, else
    // what the text should have been ("a boolean", "a number", "a 32-bit
    // whole number", "JSON text"). Numbers are truncated toward zero
    // (12.9 -> 12, -3.7 -> -3); a std::string is JSON text.
    static const char* read(const RemoteValue& v, bool& out);
    static const char* read(const RemoteValue& v, int& out);
    static const char* read(const RemoteValue& v, std::string& out);

private:
    std::vector<Entry*> entries_;  // filled by the entries' constructors, before the entries below

public:
    // An interstitial at a level end past the threshold.
    Value<bool> Show_Interstitial_Ad{*this, "Show_Interstitial_Ad", true};
    // A standard banner at the game's start and every tenth streak.
    Value<bool> Show_Banner_Ad{*this, "Show_Banner_Ad", true};
    // App-open ads at all.
    Value<bool> Show_AppOpen_Ad{*this, "Show_AppOpen_Ad", true};
    // The level number past which interstitials start and the app-open gate opens.
    Value<int> Level_Threshold{*this, "Level_Threshold", 3};
    // The level number from which the world-mode button shows.
    Value<int> World_Button_Level{*this, "World_Button_Level", 20};
    // Seconds between an interstitial's cooldown restart and the next interstitial.
    Value<int> Interstitial_Cooldown{*this, "Interstitial_Cooldown", 30};
    // The device-tier rules and the low-end model list; their defaults come
    // from the device settings object at start ("" until then).
    Value<std::string> Device_Settings{*this, "Device_Settings", ""};
    Value<std::string> LowEndDevices{*this, "LowEndDevices", ""};
};

KB_ENUM(RemoteSettings::Kind, {RemoteSettings::Kind::Boolean, "Boolean"}, {RemoteSettings::Kind::Number, "Number"},
        {RemoteSettings::Kind::Json, "Json"});
