#include "game/flow/AlertMessage.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void AlertMessage::reflect(Reflector<AlertMessage>& r) {
    r.field("messageText", &AlertMessage::messageText)
        .field("messageIcon", &AlertMessage::messageIcon)
        .field("icon", &AlertMessage::icon)
        .field("message", &AlertMessage::message)
        .method("DestroyMe", &AlertMessage::DestroyMe);
}

// Only the copy's own children are touched, and they exist once the copy
// does, so the text is right from the first frame.
void AlertMessage::Awake() {
    if (message) message->setText(messageText);
    if (icon) {
        if (messageIcon) icon->sprite = messageIcon;
        else icon->gameObject().SetActive(false);
    }
}

void AlertMessage::DestroyMe() { Destroy(&gameObject()); }
