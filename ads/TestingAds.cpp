/*
 * Turns presses on a test panel into calls on the shared ad controller and mirrors the
 * application's log into a text widget. The panel keeps no ad state: each handler looks the
 * controller up again, passes it a fixed ad or banner type, and returns at once. Results are not
 * handed back to the panel, so what a press did shows only through messages that get logged. That
 * mirror runs between enable and disable.
 */
#include "ads/TestingAds.h"

#include "ads/AdController.h"

using AdType = AdController::AdType;
using Banner = AdController::BannerAdTypes;

void TestingAds::reflect(Reflector<TestingAds>& r) {
    // The strings are literals separate from the C++ names, so renaming a method leaves its
    // registered name as it was.
    r.field("debugText", &TestingAds::debugText)
        .method("ShowBanner", &TestingAds::ShowBanner)
        .method("ShowAdaptiveBanner", &TestingAds::ShowAdaptiveBanner)
        .method("ShowNativeBanner", &TestingAds::ShowNativeBanner)
        .method("HideBanner", &TestingAds::HideBanner)
        .method("DestroyBanner", &TestingAds::DestroyBanner)
        .method("HideAdaptiveBanner", &TestingAds::HideAdaptiveBanner)
        .method("DestroyAdaptiveBanner", &TestingAds::DestroyAdaptiveBanner)
        .method("HideNativeBanner", &TestingAds::HideNativeBanner)
        .method("DestroyNativeBanner", &TestingAds::DestroyNativeBanner)
        .method("ShowIdleNativeBanner", &TestingAds::ShowIdleNativeBanner)
        .method("HideIdleNativeBanner", &TestingAds::HideIdleNativeBanner)
        .method("RequestStaticAd", &TestingAds::RequestStaticAd)
        .method("ShowStaticAd", &TestingAds::ShowStaticAd)
        .method("RequestInterstitilAd", &TestingAds::RequestInterstitilAd)
        .method("ShowInterstitilAd", &TestingAds::ShowInterstitilAd)
        .method("RequestRewardedAd", &TestingAds::RequestRewardedAd)
        .method("ShowRewardedAd", &TestingAds::ShowRewardedAd)
        .method("RequestRewardedInterstitialAd", &TestingAds::RequestRewardedInterstitialAd)
        .method("ShowRewardedInterstitialAd", &TestingAds::ShowRewardedInterstitialAd)
        .method("ShowRateUs", &TestingAds::ShowRateUs)
        .method("CheckAndShowRewardedAd", &TestingAds::CheckAndShowRewardedAd);
}

namespace {
// Looked up at each press rather than kept, so a controller that appears or goes away later is
// noticed; callers must test for null.
AdController* ads() { return AdController::instance.get(); }
}  // namespace

void TestingAds::OnEnable() { Log::onMessage().add(this, &TestingAds::ShowLogsOnText); }

// Names the same object and method as the add in OnEnable; without this the log would go on
// calling a disabled panel.
void TestingAds::OnDisable() { Log::onMessage().remove(this, &TestingAds::ShowLogsOnText); }

void TestingAds::ShowLogsOnText(const std::string& logString, LogKind) {
    // The kind is ignored, so errors look like plain messages. "Hi" gives a newline, 38 "=", a
    // newline, then "Hi": 42 characters, replacing the previous text.
    if (Text* t = debugText.get()) t->setText("\n" + std::string(38, '=') + "\n" + logString);
}

void TestingAds::ShowBanner() {
    if (AdController* a = ads()) a->ShowBannerAd(Banner::BANNER);
}
void TestingAds::ShowAdaptiveBanner() {
    if (AdController* a = ads()) a->ShowBannerAd(Banner::ADAPTIVE);
}
void TestingAds::ShowNativeBanner() {
    if (AdController* a = ads()) a->ShowBannerAd(Banner::NATIVE);
}
// Every hide and destroy of the panel destroys the current banner.
void TestingAds::HideBanner() {
    if (AdController* a = ads()) a->HideBannerAd(Banner::BANNER);
}
// This and the four below go through HideBanner, so the controller receives BANNER for the
// adaptive and native buttons too.
void TestingAds::DestroyBanner() { HideBanner(); }
void TestingAds::HideAdaptiveBanner() { HideBanner(); }
void TestingAds::DestroyAdaptiveBanner() { HideBanner(); }
void TestingAds::HideNativeBanner() { HideBanner(); }
void TestingAds::DestroyNativeBanner() { HideBanner(); }

void TestingAds::RequestStaticAd() {
    if (AdController* a = ads()) a->LoadAd(AdType::STATIC);
}
void TestingAds::ShowStaticAd() {
    if (AdController* a = ads()) a->ShowAd(AdType::STATIC);
}
void TestingAds::RequestInterstitilAd() {
    if (AdController* a = ads()) a->LoadAd(AdType::INTERSTITIAL);
}
void TestingAds::ShowInterstitilAd() {
    if (AdController* a = ads()) a->ShowAd(AdType::INTERSTITIAL);
}
void TestingAds::RequestRewardedAd() {
    // Asks for availability instead of calling LoadAd as the other requests do; the answer is
    // dropped.
    if (AdController* a = ads()) (void)a->IsRewardedAdAvailable();
}
void TestingAds::ShowRewardedAd() {
    if (AdController* a = ads()) a->ShowAd(AdType::REWARDED);
}
void TestingAds::ShowRewardedInterstitialAd() {
    if (AdController* a = ads()) a->ShowAd(AdType::REWARDED_INTERSTITIAL);
}
void TestingAds::ShowRateUs() {
    if (AdController* a = ads()) a->PromptRateMenu(false);
}
void TestingAds::CheckAndShowRewardedAd() {
    AdController* a = ads();
    if (!a) return;
    // Only reports availability and shows no ad; the answer reaches the panel through the log.
    Log::info(a->IsRewardedAdAvailable() ? "========== Rewarded Ad Available ==========" : "========== No Rewarded Ad Available ==========");
}
