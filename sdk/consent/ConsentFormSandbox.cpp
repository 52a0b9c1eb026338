/*
 * Plays the consent service on the desktop: requests wait out a simulated latency, then report
 * through callbacks posted to the main thread. The stored answer is read at construction and
 * decides the starting status; update works the status out again from region and answer, and
 * loadForm hands out a form whose show comes back here. A configured answer or the player's choice
 * in the drawn view then goes through store, which changes memory and preferences together.
 * Callbacks that may outlast the sandbox test the shared alive_ flag.
 */
#include "sdk/consent/ConsentFormSandbox.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/platform/PreferenceStore.h"
#include "sdk/consent/ConsentFormView.h"

using engine::Log;
using engine::PreferenceStore;

namespace {

// The form objects the sandbox hands out: showing one goes back to it.
class SandboxForm : public ConsentForm {
public:
    SandboxForm(ConsentFormSandbox* s, std::weak_ptr<bool> alive) : sandbox_(s), alive_(std::move(alive)) {}
    void show(std::function<void(std::optional<FormError>)> dismissed) override {
        auto a = alive_.lock();
        // A form can outlive its sandbox; the flag then fails to lock, and the call returns before
        // the raw pointer is used.
        if (!a || !*a) return;
        sandbox_->show(std::move(dismissed));
    }

private:
    ConsentFormSandbox* sandbox_;
    std::weak_ptr<bool> alive_;
};

// The order of the switches is the storage format and must match decode: only adUserData and
// adStorage granted gives "1001".
std::string encode(const ConsentChoice& c) {
    std::string s;
    for (bool b : {c.adUserData, c.analyticsStorage, c.adPersonalization, c.adStorage}) s += b ? '1' : '0';
    return s;
}

// Anything but exactly four characters of 0 and 1 gives no answer, so "101" or "10x1" is refused
// rather than partly read.
std::optional<ConsentChoice> decode(const std::string& s) {
    if (s.size() != 4 || s.find_first_not_of("01") != std::string::npos) return std::nullopt;
    return ConsentChoice{s[0] == '1', s[1] == '1', s[2] == '1', s[3] == '1'};
}

const FormError kShowError{3, "Sandbox consent form dismissed with an error"};
const FormError kBusy{4, "The consent form is already on screen"};

}  // namespace

ConsentFormSandbox::Config ConsentFormSandbox::readConfig(const nlohmann::json& j) {
    Config c;
    // A null section counts as nothing configured, so the defaults apply without an error in the
    // log.
    if (j.is_null()) return c;
    if (!j.is_object()) {
        Log::errorf("settings consentform: expected an object, got {}; using the defaults", j.dump());
        return c;
    }
    if (auto it = j.find("region"); it != j.end()) {
        // Comparing the JSON value itself lets a number or null fall through to the error branch,
        // where get<std::string>() would throw.
        if (*it == "inside") c.insideRegion = true;
        else if (*it == "outside") c.insideRegion = false;
        else Log::errorf("settings consentform.region: expected \"inside\" or \"outside\", got {}; using \"inside\"", it->dump());
    }
    if (auto it = j.find("headlessAnswer"); it != j.end()) {
        if (*it == "consent") c.headlessAnswer = Answer::Consent;
        else if (*it == "decline") c.headlessAnswer = Answer::Decline;
        else if (*it == "error") c.headlessAnswer = Answer::Error;
        else
            Log::errorf("settings consentform.headlessAnswer: expected \"consent\", \"decline\" or \"error\", got {}; "
                        "using \"consent\"",
                        it->dump());
    }
    if (auto it = j.find("latencySeconds"); it != j.end()) {
        // The type is tested first because get<double>() throws on text. Both ends of the range
        // pass; 60.5 is logged and 0.3 stays.
        if (it->is_number() && it->get<double>() >= 0 && it->get<double>() <= 60) c.latencySeconds = it->get<double>();
        else Log::errorf("settings consentform.latencySeconds: expected seconds in 0..60, got {}; using {}", it->dump(), c.latencySeconds);
    }
    if (auto it = j.find("autoAnswer"); it != j.end()) {
        // A value that is not a boolean leaves -1, so the engine's interactive flag decides.
        if (it->is_boolean()) c.autoAnswer = it->get<bool>() ? 1 : 0;
        else Log::errorf("settings consentform.autoAnswer: expected true or false, got {}", it->dump());
    }
    return c;
}

ConsentFormSandbox::ConsentFormSandbox(engine::Engine& e, Config cfg)
    : engine_(e), cfg_(cfg), autoAnswer_(cfg.autoAnswer < 0 ? !e.config().interactive : cfg.autoAnswer == 1) {
    // Must run before the status is set, which depends on choice_. At start an answer counts
    // before the region; in statusFor the region comes first, so an answered player outside goes
    // from Obtained to NotRequired at the first update.
    readStored();
    status_ = choice_ ? ConsentInformationStatus::Obtained
                      : (cfg_.insideRegion ? ConsentInformationStatus::Unknown : ConsentInformationStatus::NotRequired);
}

// Turns away timers that have not fired yet and the view's answer handler.
ConsentFormSandbox::~ConsentFormSandbox() { *alive_ = false; }

void ConsentFormSandbox::readStored() {
    if (!PreferenceStore::HasKey(kChoiceKey)) return;
    std::string s = PreferenceStore::GetString(kChoiceKey);
    choice_ = decode(s);
    if (!choice_) Log::errorf("preferences {}: expected four 0/1 switches, got \"{}\"; the player is asked again", kChoiceKey, s);
}

// Answer and status change together, and before any dismissed callback runs, so that callback
// reads the new values.
void ConsentFormSandbox::store(const ConsentChoice& c) {
    choice_ = c;
    status_ = ConsentInformationStatus::Obtained;
    PreferenceStore::SetString(kChoiceKey, encode(c));
    PreferenceStore::Save();
}

void ConsentFormSandbox::after(double seconds, std::function<void()> fn) {
    // The timer holds the flag weakly, so a waiting timer does not keep it alive after the sandbox
    // has gone.
    std::weak_ptr<bool> alive = alive_;
    engine_.After(seconds, [alive, fn = std::move(fn)] {
        auto a = alive.lock();
        if (a && *a) engine::MainThread::post(fn);
    });
}

ConsentInformationStatus ConsentFormSandbox::statusFor(bool inside) const {
    if (!inside) return ConsentInformationStatus::NotRequired;
    return choice_ ? ConsentInformationStatus::Obtained : ConsentInformationStatus::Required;
}

void ConsentFormSandbox::update(const ConsentRequestParameters& params, std::function<void(std::optional<FormError>)> done) {
    // The debug geography replaces the configured region for this request alone; cfg_ is left as
    // it was.
    bool inside = cfg_.insideRegion;
    if (params.consentDebugSettings.debugGeography == DebugGeography::EEA) inside = true;
    else if (params.consentDebugSettings.debugGeography == DebugGeography::NotEEA) inside = false;
    after(cfg_.latencySeconds, [this, inside, done = std::move(done)] {
        // The region was fixed when the request was made, but choice_ is read now, so an answer
        // stored during the wait counts.
        status_ = statusFor(inside);
        Log::infof("[consent sandbox] consent information: {}", engine::enumName(status_));
        done(std::nullopt);
    });
}

void ConsentFormSandbox::loadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) {
    after(cfg_.latencySeconds, [this, done = std::move(done)] {
        done(std::make_shared<SandboxForm>(this, alive_), std::nullopt);
    });
}

void ConsentFormSandbox::reset() {
    choice_.reset();
    // Unknown rather than Required: the region is not consulted again until the next update.
    status_ = ConsentInformationStatus::Unknown;
    PreferenceStore::SetString(kChoiceKey, "");
    PreferenceStore::Save();
}

ConsentFormView* ConsentFormSandbox::view() const { return view_.get(); }

void ConsentFormSandbox::show(std::function<void(std::optional<FormError>)> dismissed) {
    // A second show is refused while a form is up. The error is posted, not called directly, so
    // the caller's callback never runs inside its own call to show.
    if (view_) return engine::MainThread::post([dismissed] { dismissed(kBusy); });
    if (autoAnswer_) {
        Answer a = cfg_.headlessAnswer;
        Log::infof("[consent sandbox] form answered by itself: {}",
                   a == Answer::Consent ? "consent" : a == Answer::Decline ? "do not consent" : "dismissed with an error");
        after(cfg_.latencySeconds, [this, a, dismissed = std::move(dismissed)] {
            // An error returns before store, so the earlier answer and status stay as they were.
            if (a == Answer::Error) return dismissed(kShowError);
            store(ConsentChoice::all(a == Answer::Consent));
            dismissed(std::nullopt);
        });
        return;
    }
    // The form lives on an object of its own in the engine, so its handler tests the flag before
    // touching this.
    std::weak_ptr<bool> alive = alive_;
    view_ = engine::Ref<ConsentFormView>(ConsentFormView::Create([this, alive, dismissed](ConsentChoice c) {
        auto a = alive.lock();
        if (!a || !*a) return;
        Log::infof("[consent sandbox] the player answered: {}", c == ConsentChoice::all(true)    ? "consent"
                                                                 : c == ConsentChoice::all(false) ? "do not consent"
                                                                                                  : "chosen options");
        store(c);
        engine::MainThread::post([dismissed] { dismissed(std::nullopt); });
    }));
}
