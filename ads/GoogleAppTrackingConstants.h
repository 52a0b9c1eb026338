#pragma once
// The record that the consent form was shown and answered: preference
// "GoogleAppTracking" (0 or 1, default 0).
class GoogleAppTrackingConstants {
public:
    GoogleAppTrackingConstants() = delete;
    static constexpr const char* kKey = "GoogleAppTracking";

    // Writes 1 when target, else 0, and flushes the store.
    static void setAppTracking(bool target);
    static bool hasShownGpAppTrackiing();
};
