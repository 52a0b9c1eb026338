/*
 * Turns JSON values into text and reads that text back as a number or a boolean. Both readers
 * ignore surrounding whitespace and leave the stored text as it was.
 */
#include "sdk/remoteconfig/RemoteValue.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

RemoteValue RemoteValue::fromJson(const nlohmann::json& j) {
    // Strings bypass dump(), which would add quotes and escapes.
    if (j.is_string()) return RemoteValue(j.get<std::string>());
    return RemoteValue(j.dump());
}

namespace {
std::string_view trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    // The view points into `s`, so it must not outlive the string passed in.
    return std::string_view(s).substr(b, e - b);
}
}  // namespace

std::optional<double> RemoteValue::asDouble() const {
    std::string_view t = trimmed(text_);
    // from_chars does not accept a leading plus, so "+5" is read as "5".
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    double v = 0;
    // from_chars ignores the locale: "12.9" reads the same everywhere.
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // The end check refuses "12abc", and isfinite refuses "inf" and "nan", which from_chars would
    // accept.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<bool> RemoteValue::asBool() const {
    std::string t(trimmed(text_));
    for (auto& c : t) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (t == "true" || t == "1" || t == "yes" || t == "on") return true;
    if (t == "false" || t == "0" || t == "no" || t == "off") return false;
    return std::nullopt;
}
