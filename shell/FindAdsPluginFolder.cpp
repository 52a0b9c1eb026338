#include "shell/FindAdsPluginFolder.h"
