/*
 * Adds the six telemetry component types to the engine's type registry in one call; a new
 * component of this module must join the list too.
 */
#include "telemetry/TelemetryModule.h"

#include "telemetry/AdsSettings.h"
#include "telemetry/AnalyticsManager.h"
#include "telemetry/DeviceSettingsManager.h"
#include "telemetry/MivraAnalysisManager.h"
#include "telemetry/MivraSessionAnalyticsManager.h"
#include "telemetry/SetRemoteVarible.h"

void TelemetryModule::registerAll() {
    engine::TypeRegistry::add<AdsSettings, AnalyticsManager, DeviceSettingsManager, MivraAnalysisManager,
                              MivraSessionAnalyticsManager, SetRemoteVarible>();
}
