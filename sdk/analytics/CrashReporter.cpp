/*
 * Asks the current engine's AnalyticsHost for the reporter on each call.
 */
#include "sdk/analytics/CrashReporter.h"

#include "engine/core/Engine.h"
#include "sdk/analytics/AnalyticsHost.h"

CrashReporter& CrashReporter::current() { return engine::Engine::current().service<AnalyticsHost>().crashReporter(); }
