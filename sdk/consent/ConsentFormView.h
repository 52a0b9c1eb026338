#pragma once
// The sandbox consent form drawn in the window: a privacy message with
// CONSENT, DO NOT CONSENT and MANAGE OPTIONS; the options page has one
// switch per purpose and CONFIRM CHOICES. A canvas of its own on a
// persistent object, above the game's UI and below the test ads.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "sdk/consent/ConsentTypes.h"

class ConsentFormView : public engine::Component {
public:
    static void reflect(engine::Reflector<ConsentFormView>& r);

    static constexpr int kSortingOrder = 29000;
    // Object names, for players made of code.
    static constexpr const char* kObjectName = "SandboxConsentForm";
    static constexpr const char* kConsentButton = "ConsentBtn";
    static constexpr const char* kDoNotConsentButton = "DoNotConsentBtn";
    static constexpr const char* kManageButton = "ManageBtn";
    static constexpr const char* kConfirmButton = "ConfirmBtn";
    // The options page's switches: ad user data, analytics storage, ad personalisation, ad storage.
    static constexpr const char* kToggleNames[4] = {"ToggleAdUserData", "ToggleAnalyticsStorage",
                                                    "ToggleAdPersonalization", "ToggleAdStorage"};

    // Builds the form on a new persistent object; `answered` runs once with
    // the player's choice, after which the form destroys itself.
    static ConsentFormView* Create(std::function<void(ConsentChoice)> answered);

    bool managing() const;
    // The options page's current switches.
    const ConsentChoice& options() const { return options_; }

private:
    void build();
    void answer(ConsentChoice c);
    void openOptions();
    void toggle(int purpose);
    void refreshToggles();

    std::function<void(ConsentChoice)> answered_;
    ConsentChoice options_ = ConsentChoice::all(false);
    engine::Ref<engine::SceneObject> main_, manage_;
    engine::Ref<engine::SceneObject> toggles_[4];
};
