#pragma once
// Values the consent-form service passes: its status, the simulated
// geography of a test run, request parameters, errors and the player's answer.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

// Unknown until an update says more; Obtained once the player answered.
enum class ConsentInformationStatus { Unknown, Required, NotRequired, Obtained };
// Disabled: the device's real region; the others pretend to be inside or
// outside a region whose law asks for consent.
enum class DebugGeography { Disabled, EEA, NotEEA };

KB_ENUM(ConsentInformationStatus, {ConsentInformationStatus::Unknown, "Unknown"},
        {ConsentInformationStatus::Required, "Required"}, {ConsentInformationStatus::NotRequired, "NotRequired"},
        {ConsentInformationStatus::Obtained, "Obtained"});
KB_ENUM(DebugGeography, {DebugGeography::Disabled, "Disabled"}, {DebugGeography::EEA, "EEA"},
        {DebugGeography::NotEEA, "NotEEA"});

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    ConsentDebugSettings consentDebugSettings;
    bool tagForUnderAgeOfConsent = false;
};

struct FormError {
    int errorCode = 0;
    std::string message;
};

// The player's answer, one switch per purpose the app asks about.
struct ConsentChoice {
    bool adUserData = false;
    bool analyticsStorage = false;
    bool adPersonalization = false;
    bool adStorage = false;

    static ConsentChoice all(bool granted) { return {granted, granted, granted, granted}; }
    bool operator==(const ConsentChoice&) const = default;
};
