/*
 * Each command appends one text line to `calls`, in the order made, and the setters, `init` and
 * `loadBanner` put their arguments into the line. `count` and `has` then search those lines, so
 * the exact wording here is what tests match against. The load and show commands leave the ready
 * flags as they are; a test sets those itself. The const queries add no line.
 */
#include "sdk/mediation/ScriptedMediation.h"

#include <algorithm>

void ScriptedMediation::setMetaData(const std::string& key, const std::string& value) {
    calls.push_back("setMetaData " + key + "=" + value);
}
void ScriptedMediation::setConsent(bool given) { calls.push_back(std::string("setConsent ") + (given ? "true" : "false")); }
void ScriptedMediation::setPauseGameOnFullScreenAds(bool on) {
    calls.push_back(std::string("setPauseGameOnFullScreenAds ") + (on ? "true" : "false"));
}
void ScriptedMediation::validateIntegration() { calls.push_back("validateIntegration"); }
void ScriptedMediation::init(const std::string& appKey) {
    lastAppKey = appKey;
    calls.push_back("init " + appKey);
}
void ScriptedMediation::onApplicationPause(bool paused) {
    calls.push_back(std::string("onApplicationPause ") + (paused ? "true" : "false"));
}
// Depends only on the width, not on `screenWidth`: 727 gives 50 and 728 gives 90.
int ScriptedMediation::maximalAdaptiveHeight(int width) const {
    // Same rule as the sandbox: 50 dp phones, 90 dp from 728 dp up.
    return width >= 728 ? 90 : 50;
}
// An adaptive size is recorded by its container, a fixed one by its own width and height. An
// adaptive 360x50 container at the top gives "loadBanner 360x50 Top adaptive".
void ScriptedMediation::loadBanner(const BannerSize& size, BannerPosition position) {
    lastBannerSize = size;
    lastBannerPosition = position;
    calls.push_back("loadBanner " + std::to_string(size.adaptive ? size.containerWidth : size.width) + "x" +
                    std::to_string(size.adaptive ? size.containerHeight : size.height) + " " +
                    (position == BannerPosition::Top ? "Top" : "Bottom") + (size.adaptive ? " adaptive" : ""));
}
void ScriptedMediation::displayBanner() { calls.push_back("displayBanner"); }
void ScriptedMediation::destroyBanner() { calls.push_back("destroyBanner"); }
void ScriptedMediation::loadInterstitial() { calls.push_back("loadInterstitial"); }
void ScriptedMediation::showInterstitial() { calls.push_back("showInterstitial"); }
void ScriptedMediation::loadRewardedVideo() { calls.push_back("loadRewardedVideo"); }
void ScriptedMediation::showRewardedVideo() { calls.push_back("showRewardedVideo"); }

int ScriptedMediation::count(const std::string& prefix) const {
    // `rfind` with position 0 can match only at the start of the line, so a prefix found further
    // in does not count. "loadBanner" counts "loadBanner 320x50 Bottom", whereas `has` would need
    // the whole line.
    return int(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}
bool ScriptedMediation::has(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}
