#include "shell/ResourcesTextureOptimization.h"
