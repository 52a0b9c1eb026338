/*
 * Adds the shell's component types to the engine's type registry in one call. The registry needs
 * the full class of each, so a new shell component takes two edits: its header among the includes
 * and its name in the list below.
 */
#include "shell/ShellModule.h"

#include "shell/AppFocusDebugButton.h"
#include "shell/FindAdsPluginFolder.h"
#include "shell/GarbageMemoryManager.h"
#include "shell/IOSRateMenuSupportManager.h"
#include "shell/InappReviewManager.h"
#include "shell/InternetCheckDialogue.h"
#include "shell/InternetCheckScript.h"
#include "shell/LoadSceneManager.h"
#include "shell/NativeAndroidRateDialogListener.h"
#include "shell/NetworkDebugToggle.h"
#include "shell/ResourcesTextureOptimization.h"
#include "shell/SplashScreen.h"

void ShellModule::registerAll() {
    engine::TypeRegistry::add<AppFocusDebugButton, FindAdsPluginFolder, GarbageMemoryManager, IOSRateMenuSupportManager,
                              InappReviewManager, InternetCheckDialogue, InternetCheckScript, LoadSceneManager,
                              NativeAndroidRateDialogListener, NetworkDebugToggle, ResourcesTextureOptimization, SplashScreen>();
}
