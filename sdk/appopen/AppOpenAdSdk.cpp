/*
 * Asks the current engine's AppOpenHost for the SDK on each call.
 */
#include "sdk/appopen/AppOpenAdSdk.h"

#include "engine/core/Engine.h"
#include "sdk/appopen/AppOpenHost.h"

AppOpenAdSdk& AppOpenAdSdk::current() { return engine::Engine::current().service<AppOpenHost>().sdk(); }
