#pragma once
// Identifiers of the two ad SDKs. They are publisher configuration, read
// from the settings sections "mediation" (sdkKey) and "appopen" (tier1..3,
// testDeviceIds); see content/settings/. A missing or malformed value is
// logged with its setting name; a malformed one is still returned, so the
// SDK reports it as it would any wrong key.
#include <string>
#include <vector>

class AdsIds {
public:
    AdsIds() = delete;

    static std::string SDKKey();          // 9 lower-case hex digits
    static std::string AppOpenAdTier1();  // "ca-app-pub-" + 16 digits + "/" + 10 digits
    static std::string AppOpenAdTier2();
    static std::string AppOpenAdTier3();
    // The publisher's test phones: 32 upper-case hex digits each.
    static std::vector<std::string> TestDeviceIds();

    // The forms above.
    static bool isSdkKeyForm(const std::string& s);
    static bool isAdUnitForm(const std::string& s);
    static bool isTestDeviceIdForm(const std::string& s);
};
