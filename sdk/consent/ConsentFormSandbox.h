#pragma once
// Desktop stand-in for the consent-form service. Its region (inside or
// outside one whose law asks for consent) comes from the settings, or from
// a request's debug geography. In a window the form is the drawn
// ConsentFormView; headless runs (or "autoAnswer") answer it after the
// latency with "headlessAnswer": "consent", "decline", or "error" (the form
// is dismissed with an error and nothing is stored). The answer is kept in
// the preferences store under kChoiceKey, as a phone's consent SDK keeps it
// in the app's own storage, so later launches know it.
//
// Settings: section "consentform" (see content/settings/consentform.json).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Ref.h"
#include "sdk/consent/ConsentFormService.h"

namespace engine {
class Engine;
}
class ConsentFormView;

class ConsentFormSandbox : public ConsentFormService {
public:
    // Text of four '0'/'1' switches: ad user data, analytics storage, ad
    // personalisation, ad storage; absent before the first answer.
    static constexpr const char* kChoiceKey = "consentform_choice";

    enum class Answer { Consent, Decline, Error };
    struct Config {
        bool insideRegion = true;      // the desktop counts as inside a consent region
        Answer headlessAnswer = Answer::Consent;
        double latencySeconds = 0.3;   // real seconds per update and load
        int autoAnswer = -1;           // 1: answer without the player; 0: the player answers; -1: when headless
    };
    // Bad values are logged with their setting name and the default kept.
    static Config readConfig(const nlohmann::json& section);

    ConsentFormSandbox(engine::Engine& e, Config cfg);
    ~ConsentFormSandbox() override;

    void update(const ConsentRequestParameters& params, std::function<void(std::optional<FormError>)> done) override;
    ConsentInformationStatus consentStatus() const override { return status_; }
    void loadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) override;
    void reset() override;
    std::optional<ConsentChoice> choice() const override { return choice_; }

    // The form on screen, or null.
    ConsentFormView* view() const;
    bool autoAnswering() const { return autoAnswer_; }

    // Shows the form (the sandbox's form objects call this).
    void show(std::function<void(std::optional<FormError>)> dismissed);

private:
    void after(double seconds, std::function<void()> fn);
    void store(const ConsentChoice& c);
    void readStored();
    // The status a region implies, given what is stored.
    ConsentInformationStatus statusFor(bool inside) const;

    engine::Engine& engine_;
    Config cfg_;
    bool autoAnswer_ = true;
    ConsentInformationStatus status_ = ConsentInformationStatus::Unknown;
    std::optional<ConsentChoice> choice_;
    engine::Ref<ConsentFormView> view_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
