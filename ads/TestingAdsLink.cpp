#include "ads/TestingAdsLink.h"

void TestingAdsLink::reflect(Reflector<TestingAdsLink>& r) {
    r.field("sceneName", &TestingAdsLink::sceneName).method("Open", &TestingAdsLink::Open);
}

void TestingAdsLink::Open() {
    // The ad controller and the sandbox's drawn ads survive the load.
    Log::info("-------- Opening scene " + sceneName + " --------");
    SceneManager::LoadScene(sceneName);
}
