#pragma once
// Enumerations of the analytics service's start-up calls.
#include "engine/core/Reflection.h"

// Kinds of user consent the analytics service asks for.
enum class ConsentType { AdUserData, AnalyticsStorage, AdPersonalization, AdStorage };
enum class ConsentStatus { Granted, Denied };

// Answer of the dependency check: only Available lets the service run.
enum class DependencyStatus { Available, UnavailableMissing, UnavailableDisabled, UnavailableUpdateRequired, UnavailableOther };

KB_ENUM(ConsentType, {ConsentType::AdUserData, "AdUserData"}, {ConsentType::AnalyticsStorage, "AnalyticsStorage"},
        {ConsentType::AdPersonalization, "AdPersonalization"}, {ConsentType::AdStorage, "AdStorage"});
KB_ENUM(ConsentStatus, {ConsentStatus::Granted, "Granted"}, {ConsentStatus::Denied, "Denied"});
KB_ENUM(DependencyStatus, {DependencyStatus::Available, "Available"},
        {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
        {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
        {DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired"},
        {DependencyStatus::UnavailableOther, "UnavailableOther"});
