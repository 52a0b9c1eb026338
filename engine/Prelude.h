#pragma once
// The game-side prelude: what game, ads, telemetry and shell code sees of
// the engine core. Engine code itself never includes this file.
#include "engine/core/ClockHolds.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Math.h"
#include "engine/core/PerEngine.h"
#include "engine/core/PersistentEvent.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/PreferenceStore.h"

using namespace engine;
