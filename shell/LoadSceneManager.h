#pragma once
// The splash step: loads `sceneName` `delay` seconds of game time after start.
#include <string>

#include "engine/Prelude.h"

class LoadSceneManager : public Component {
public:
    static void reflect(Reflector<LoadSceneManager>& r);

    float delay = 3;                    // seconds of game time from Start to the load
    std::string sceneName = "MainMenu";

    void Start() override;

private:
    void LoadScene();
};
