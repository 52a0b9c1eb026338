/*
 * Hands the three component types to the engine's TypeRegistry in a single call.
 */
#include "sdk/SdkModule.h"

#include "sdk/consent/ConsentFormView.h"
#include "sdk/mediation/SandboxAdOverlay.h"
#include "sdk/storereview/StoreReviewSheet.h"

void SdkModule::registerAll() { engine::TypeRegistry::add<StoreReviewSheet, ConsentFormView, SandboxAdOverlay>(); }
