#pragma once
// One remote-configuration value. Values travel as text; a reader that
// cannot make sense of the text answers nothing instead of guessing.
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

class RemoteValue {
public:
    enum class Source { Static, Default, Remote };

    RemoteValue() = default;
    explicit RemoteValue(std::string text, Source source = Source::Remote) : text_(std::move(text)), source_(source) {}
    // From a JSON source: strings as they are, numbers and booleans as their
    // JSON text, objects and arrays as compact JSON text.
    static RemoteValue fromJson(const nlohmann::json& j);

    // The whole text as a finite number (classic "C" format, "12.9", "-3", "1e3").
    std::optional<double> asDouble() const;
    // "true"/"false", "1"/"0", "yes"/"no", "on"/"off", any letter case.
    std::optional<bool> asBool() const;
    const std::string& asString() const { return text_; }
    Source source() const { return source_; }

    bool operator==(const RemoteValue&) const = default;

private:
    std::string text_;
    Source source_ = Source::Static;
};

// All current values by key, in key order.
using RemoteValues = std::map<std::string, RemoteValue>;
