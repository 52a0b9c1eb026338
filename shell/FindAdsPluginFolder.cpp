/*
 * Makes the marker component known to the engine; nothing runs here.
 */
#include "shell/FindAdsPluginFolder.h"

KB_COMPONENT(FindAdsPluginFolder);
