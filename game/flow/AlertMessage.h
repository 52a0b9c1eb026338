#pragma once
#include <string>

#include "engine/Prelude.h"

namespace engine {
class Image;
class Text;
class Sprite;
}  // namespace engine

// A short toast; GameManager::ShowAlertMessage writes messageText into the
// template and copies it under the canvas. Its animation calls DestroyMe.
class AlertMessage : public Component {
public:
    static void reflect(Reflector<AlertMessage>& r);

    std::string messageText;
    Asset<Sprite> messageIcon;  // optional
    Ref<Image> icon;
    Ref<Text> message;

    void Awake() override;
    void DestroyMe();
};
