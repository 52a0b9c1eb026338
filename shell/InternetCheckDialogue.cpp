#include "shell/InternetCheckDialogue.h"

void InternetCheckDialogue::reflect(Reflector<InternetCheckDialogue>& r) {
    r.field("orignalTime", &InternetCheckDialogue::orignalTime);
}

void InternetCheckDialogue::OnEnable() {
    orignalTime = Time::timeScale();
    Time::setTimeScale(0);
}

void InternetCheckDialogue::OnDisable() { Time::setTimeScale(orignalTime); }
