/*
 * Schedules a single scene load from Start; delay is read then, but sceneName only when the load
 * runs.
 */
#include "shell/LoadSceneManager.h"

void LoadSceneManager::reflect(Reflector<LoadSceneManager>& r) {
    r.field("delay", &LoadSceneManager::delay)
        .field("sceneName", &LoadSceneManager::sceneName)
        .method("LoadScene", &LoadSceneManager::LoadScene);
}

void LoadSceneManager::Start() { Invoke(&LoadSceneManager::LoadScene, delay); }

void LoadSceneManager::LoadScene() { SceneManager::LoadScene(sceneName); }
