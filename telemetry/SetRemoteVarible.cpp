/*
 * Handlers that a remote entry's onFetched event can reach by their registered names; the app-open
 * one stores the fetched boolean as an integer preference.
 */
#include "telemetry/SetRemoteVarible.h"

void SetRemoteVarible::reflect(Reflector<SetRemoteVarible>& r) {
    r.method("SetLoopNo", &SetRemoteVarible::SetLoopNo)
        .method("SetCBLoopNo", &SetRemoteVarible::SetCBLoopNo)
        .method("SetAppopenSwitch", &SetRemoteVarible::SetAppopenSwitch);
}

void SetRemoteVarible::SetLoopNo(const FirebaseRemoteData&) {}
void SetRemoteVarible::SetCBLoopNo(const FirebaseRemoteData&) {}

void SetRemoteVarible::SetAppopenSwitch(const FirebaseRemoteData& data) {
    PreferenceStore::SetInt("showAppOpen", data.DefaultValue_Boolean ? 1 : 0);
}
