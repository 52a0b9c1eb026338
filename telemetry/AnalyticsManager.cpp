/*
 * Declares the manager's field and handlers to the engine by name; the pause and quit callbacks do
 * nothing.
 */
#include "telemetry/AnalyticsManager.h"

void AnalyticsManager::reflect(Reflector<AnalyticsManager>& r) {
    // The singleton base is declared along with this type's own members. The strings are the names
    // the engine knows the handlers by, so renaming only the C++ method leaves the reflected name
    // as it was.
    r.base<GenericSingletonClass<AnalyticsManager>>()
        .field("TimeSpentAnalytics", &AnalyticsManager::TimeSpentAnalytics)
        .method("MoreGamesQuit", &AnalyticsManager::MoreGamesQuit)
        .method("MoreGamesCancel", &AnalyticsManager::MoreGamesCancel)
        .method("MoreGamesMore", &AnalyticsManager::MoreGamesMore)
        .method("PrivacyPolicyConsentYes", &AnalyticsManager::PrivacyPolicyConsentYes)
        .method("PrivacyPolicyConsentNo", &AnalyticsManager::PrivacyPolicyConsentNo)
        .method("PrivacyPolicyDocumentReading", &AnalyticsManager::PrivacyPolicyDocumentReading)
        .method("rateus", &AnalyticsManager::rateus)
        .method("moregames", &AnalyticsManager::moregames);
}

// The time-spent step and these handlers were never given bodies.
void AnalyticsManager::OnApplicationPause(bool) {}
void AnalyticsManager::OnApplicationQuit() {}
