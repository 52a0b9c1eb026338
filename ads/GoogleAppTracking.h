#pragma once
// The consent scene's flow: start the app-open network, show the consent
// form the first time it is needed and record that it was answered, pass
// the player's answer on to analytics and to the mediation network, then
// load the next scene of the build order (the plug-in scene). Every path,
// failures included, ends in that scene switch.
#include <memory>
#include <string>
#include <vector>

#include "engine/Prelude.h"
#include "sdk/consent/ConsentForm.h"
#include "sdk/consent/ConsentTypes.h"

namespace GpAppTrackingg {

class GoogleAppTracking : public Component {
public:
    static void reflect(Reflector<GoogleAppTracking>& r);

    void Awake() override;
    void Start() override;

    void showGoogleConsent();
    void UpdateConsentInformation();
    void LoadConsentForm();
    void ShowConsentForm();
    void ResetConsentInformation();

    // The app-open network's simulator marker and the publisher's test phone;
    // built at creation from the settings (not in content checks, which have none).
    std::vector<std::string> TEST_DEVICE_IDS;
    static constexpr const char* kSimulatorId = "SIMULATOR";

private:
    void initializeAdmob();
    void OnInitialized(bool ok);
    void switchToPluginScene();

    bool shouldShowAppTracking = true;
    bool isInitialized = false;
    std::shared_ptr<ConsentForm> _consentForm;
    DebugGeography debugGeography = DebugGeography::Disabled;
    bool tagForUnderAgeOfConsent = false;
    bool switched_ = false;
};

}  // namespace GpAppTrackingg

using GpAppTrackingg::GoogleAppTracking;
