/*
 * Makes the marker component known to the engine; nothing runs here.
 */
#include "shell/ResourcesTextureOptimization.h"

KB_COMPONENT(ResourcesTextureOptimization);
