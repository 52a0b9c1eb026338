/*
 * Logs one analytics event per call. The application version serves as the parameter's name and
 * the condition as its value, for example "1.2" = "accepted".
 */
#include "ads/AppTrackingTransparencyExample.h"

#include "engine/platform/DeviceInfo.h"
#include "sdk/analytics/AnalyticsService.h"

void AppTrackingTransparencyExample::reflect(Reflector<AppTrackingTransparencyExample>& r) {
    r.method("appTracking", &AppTrackingTransparencyExample::appTracking);
}

void AppTrackingTransparencyExample::appTracking(const std::string& condition) {
    AnalyticsService::current().logEvent("AppTracking", {AnalyticsParameter(DeviceInfo::facts().version, condition)});
}
