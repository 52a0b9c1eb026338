#pragma once
// A loaded consent form of the consent-form service.
#include <functional>
#include <optional>

#include "sdk/consent/ConsentTypes.h"

class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    // Shows the form; `dismissed` runs once on the main thread when the
    // player has answered (no error) or the form could not be shown.
    virtual void show(std::function<void(std::optional<FormError>)> dismissed) = 0;
};
