/*
 * Finds the SDK through the current engine's host on each call.
 */
#include "sdk/mediation/MediationSdk.h"

#include "engine/core/Engine.h"
#include "sdk/mediation/MediationHost.h"

MediationSdk& MediationSdk::current() { return engine::Engine::current().service<MediationHost>().sdk(); }
