#pragma once
// Handlers for binding to remote entries' onFetched events in content.
#include "engine/Prelude.h"
#include "telemetry/MivraAnalysisManager.h"

class SetRemoteVarible : public Component {
public:
    using FirebaseRemoteData = MivraAnalysisManager::FirebaseRemoteData;
    static void reflect(Reflector<SetRemoteVarible>& r);

    void SetLoopNo(const FirebaseRemoteData& data);
    void SetCBLoopNo(const FirebaseRemoteData& data);
    // "showAppOpen" = 1 or 0 from the entry's boolean; read by the app-open
    // launcher at its start.
    void SetAppopenSwitch(const FirebaseRemoteData& data);
};
