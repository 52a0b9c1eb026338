/*
 * Keeps one flag in the preference store as an integer; any stored value other than 1 reads as
 * false.
 */
#include "ads/GoogleAppTrackingConstants.h"

#include "engine/platform/PreferenceStore.h"

using engine::PreferenceStore;

void GoogleAppTrackingConstants::setAppTracking(bool target) {
    PreferenceStore::SetInt(kKey, target ? 1 : 0);
    PreferenceStore::Save();
}

bool GoogleAppTrackingConstants::hasShownGpAppTrackiing() { return PreferenceStore::GetInt(kKey, 0) == 1; }
