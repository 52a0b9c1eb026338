#pragma once
// Test double of the consent-form service: records each call and holds its
// callback until the test finishes it (finishUpdate, finishLoad, dismiss).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/consent/ConsentFormService.h"

class ScriptedConsentForm : public ConsentFormService {
public:
    void update(const ConsentRequestParameters& params, std::function<void(std::optional<FormError>)> done) override;
    ConsentInformationStatus consentStatus() const override { return status; }
    void loadForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) override;
    void reset() override;
    std::optional<ConsentChoice> choice() const override { return stored; }

    // Ends the held update; the status moves to `statusAfterUpdate` without an error.
    void finishUpdate(const std::optional<FormError>& error = std::nullopt);
    // Ends the held load with a form (withForm) or none, and `error`.
    void finishLoad(bool withForm, const std::optional<FormError>& error = std::nullopt);
    // Ends the held show: `answer` is stored when there is no error.
    void dismiss(const std::optional<FormError>& error, std::optional<ConsentChoice> answer = std::nullopt);

    // Scripted state.
    ConsentInformationStatus status = ConsentInformationStatus::Unknown;
    ConsentInformationStatus statusAfterUpdate = ConsentInformationStatus::Required;
    std::optional<ConsentChoice> stored;

    // What was asked: "update", "loadForm", "show", "reset".
    std::vector<std::string> calls;
    std::optional<ConsentRequestParameters> lastParams;
    bool has(const std::string& call) const;

private:
    std::function<void(std::optional<FormError>)> update_, show_;
    std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> load_;
};
