/*
 * Resolves the service through the current engine's host on each call, caching nothing here.
 */
#include "sdk/attribution/AttributionService.h"

#include "engine/core/Engine.h"
#include "sdk/attribution/AttributionHost.h"

AttributionService& AttributionService::current() { return engine::Engine::current().service<AttributionHost>().service(); }
