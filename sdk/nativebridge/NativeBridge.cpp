/*
 * Looks up the current engine's host service on each call and caches nothing.
 */
#include "sdk/nativebridge/NativeBridge.h"

#include "engine/core/Engine.h"
#include "sdk/nativebridge/NativeBridgeHost.h"

NativeBridge& NativeBridge::current() { return engine::Engine::current().service<NativeBridgeHost>().bridge(); }
