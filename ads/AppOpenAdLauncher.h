#pragma once
// Starts the first app-open load of a launch once the app-open network is
// up, and asks for an app-open ad whenever the app comes back to the
// foreground. Long-lived; lives in the plug-in scene.
#include "shell/GenericSingletonClass.h"

namespace MivraAdmobOpenAds {

class AppOpenAdLauncher : public GenericSingletonClass<AppOpenAdLauncher> {
public:
    static void reflect(Reflector<AppOpenAdLauncher>& r);

    // The next successful load of this launch may show its ad.
    bool showShowOpenAdOnOpen = true;

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void LoadAd();
};

}  // namespace MivraAdmobOpenAds

using MivraAdmobOpenAds::AppOpenAdLauncher;
