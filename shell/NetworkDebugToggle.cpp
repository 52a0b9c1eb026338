/*
 * Flips the engine's forced-offline state and redraws the label from that state, not from a copy,
 * so the text is also right when the object is enabled again.
 */
#include "shell/NetworkDebugToggle.h"

#include "engine/platform/DeviceInfo.h"
#include "engine/ui/Text.h"
#include "shell/InternetCheckScript.h"

void NetworkDebugToggle::reflect(Reflector<NetworkDebugToggle>& r) {
    r.field("label", &NetworkDebugToggle::label).method("Toggle", &NetworkDebugToggle::Toggle);
}

void NetworkDebugToggle::OnEnable() { refresh(); }

void NetworkDebugToggle::Toggle() {
    Network::setOffline(!Network::offline());
    Log::infof("debug: network {}", Network::offline() ? "forced off" : "back on");
    // With no watchdog in the scene, only the state and the label change.
    if (InternetCheckScript* w = FindObjectOfType<InternetCheckScript>()) w->InternetCheckButton();
    refresh();
}

void NetworkDebugToggle::refresh() {
    if (Text* t = label.get()) t->setText(Network::offline() ? "NETWORK: OFF" : "NETWORK: ON");
}
