/*
 * Looks the service up through the current engine's host on each call, so an installed replacement
 * is picked up.
 */
#include "sdk/analytics/AnalyticsService.h"

#include "engine/core/Engine.h"
#include "sdk/analytics/AnalyticsHost.h"

AnalyticsService& AnalyticsService::current() { return engine::Engine::current().service<AnalyticsHost>().analytics(); }
