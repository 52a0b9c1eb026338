/*
 * Records calls and parks one callback for each of update, load and show. A test usually goes
 * through finishUpdate, finishLoad, show on the form it handed out, then dismiss; a repeated
 * request replaces the one held.
 */
#include "sdk/consent/ScriptedConsentForm.h"

#include <algorithm>
#include <utility>

namespace {
class HeldForm : public ConsentForm {
public:
    explicit HeldForm(std::function<void(std::function<void(std::optional<FormError>)>)> show) : show_(std::move(show)) {}
    void show(std::function<void(std::optional<FormError>)> dismissed) override { show_(std::move(dismissed)); }

private:
    std::function<void(std::function<void(std::optional<FormError>)>)> show_;
};
}  // namespace

void ScriptedConsentForm::update(const ConsentRequestParameters& params, std::function<void(std::optional<FormError>)> done) {
    calls.push_back("update");
    lastParams = params;
    update_ = std::move(done);
}

void ScriptedConsentForm::loadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) {
    calls.push_back("loadForm");
    load_ = std::move(done);
}

void ScriptedConsentForm::reset() {
    calls.push_back("reset");
    stored.reset();
}

bool ScriptedConsentForm::has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

void ScriptedConsentForm::finishUpdate(const std::optional<FormError>& error) {
    // Set before the callback, which may read the status at once. An error leaves it unchanged.
    if (!error) status = statusAfterUpdate;
    if (auto fn = std::exchange(update_, nullptr)) fn(error);
}

void ScriptedConsentForm::finishLoad(bool withForm, const std::optional<FormError>& error) {
    std::shared_ptr<ConsentForm> form;
    // The form points back to this double, so it must not be shown after the double is gone.
    if (withForm)
        form = std::make_shared<HeldForm>([this](std::function<void(std::optional<FormError>)> d) {
            calls.push_back("show");
            show_ = std::move(d);
        });
    if (auto fn = std::exchange(load_, nullptr)) fn(form, error);
}

void ScriptedConsentForm::dismiss(const std::optional<FormError>& error, std::optional<ConsentChoice> answer) {
    // An answer given along with an error is not stored. With neither, the state stays as it was
    // and the callback still runs.
    if (!error && answer) {
        stored = answer;
        status = ConsentInformationStatus::Obtained;
    }
    if (auto fn = std::exchange(show_, nullptr)) fn(error);
}
