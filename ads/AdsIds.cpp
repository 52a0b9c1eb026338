/*
 * Reads ad identifiers from the engine settings at every call, without caching, and checks each
 * text against a fixed form. The form checks are pure and public, while the readers share one path
 * that reports problems to the log. An empty string tells the caller that the setting was absent
 * or not a text.
 */
#include "ads/AdsIds.h"

#include <algorithm>
#include <cctype>

#include "engine/Prelude.h"

namespace {

// Tests the half-open range [from, to) without checking bounds, so callers compare the length
// first. The cast to unsigned char keeps a negative char from reaching the predicate as a negative
// int.
bool allOf(const std::string& s, size_t from, size_t to, int (*pred)(int)) {
    return std::all_of(s.begin() + long(from), s.begin() + long(to), [pred](char c) { return pred(static_cast<unsigned char>(c)) != 0; });
}
int isLowerHex(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
int isUpperHex(int c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
int isDigit(int c) { return c >= '0' && c <= '9'; }

// Returns early with an empty string when there is no text to read. A text that fails the form
// check only adds a log line.
std::string readId(const char* section, const char* key, bool (*form)(const std::string&), const char* formText) {
    const auto& s = Engine::current().settings(section);
    if (!s.is_object() || !s.contains(key) || !s.at(key).is_string()) {
        Log::errorf("settings {}.{}: missing or not a text (expected {})", section, key, formText);
        return {};
    }
    std::string v = s.at(key).get<std::string>();
    if (!form(v)) Log::errorf("settings {}.{}: \"{}\" is not {}", section, key, v, formText);
    return v;
}

}  // namespace

bool AdsIds::isSdkKeyForm(const std::string& s) { return s.size() == 9 && allOf(s, 0, 9, isLowerHex); }

bool AdsIds::isAdUnitForm(const std::string& s) {
    // "ca-app-pub-" (11) + publisher (16) + "/" + unit (10) = 38 characters.
    return s.size() == 38 && s.rfind("ca-app-pub-", 0) == 0 && allOf(s, 11, 27, isDigit) && s[27] == '/' &&
           allOf(s, 28, 38, isDigit);
}

bool AdsIds::isTestDeviceIdForm(const std::string& s) { return s.size() == 32 && allOf(s, 0, 32, isUpperHex); }

std::string AdsIds::SDKKey() { return readId("mediation", "sdkKey", isSdkKeyForm, "9 lower-case hex digits"); }

std::string AdsIds::AppOpenAdTier1() {
    return readId("appopen", "tier1", isAdUnitForm, "an ad unit \"ca-app-pub-<16 digits>/<10 digits>\"");
}
std::string AdsIds::AppOpenAdTier2() {
    return readId("appopen", "tier2", isAdUnitForm, "an ad unit \"ca-app-pub-<16 digits>/<10 digits>\"");
}
std::string AdsIds::AppOpenAdTier3() {
    return readId("appopen", "tier3", isAdUnitForm, "an ad unit \"ca-app-pub-<16 digits>/<10 digits>\"");
}

std::vector<std::string> AdsIds::TestDeviceIds() {
    std::vector<std::string> out;
    const auto& s = Engine::current().settings("appopen");
    if (!s.is_object() || !s.contains("testDeviceIds") || !s.at("testDeviceIds").is_array()) {
        Log::error("settings appopen.testDeviceIds: missing or not a list (expected 32-digit upper-case hex ids)");
        return out;
    }
    const auto& list = s.at("testDeviceIds");
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string()) {
            // The index is the position in the settings list. It can differ from the position in
            // the result, because entries that are not texts are skipped while malformed texts are
            // kept.
            Log::errorf("settings appopen.testDeviceIds[{}]: expected a text, got {}; left out", i, list[i].dump());
            continue;
        }
        std::string v = list[i].get<std::string>();
        if (!isTestDeviceIdForm(v)) Log::errorf("settings appopen.testDeviceIds[{}]: \"{}\" is not 32 upper-case hex digits", i, v);
        out.push_back(v);
    }
    return out;
}
