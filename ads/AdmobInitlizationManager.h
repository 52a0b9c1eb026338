#pragma once
// Starts the app-open ad network shortly after the plug-in scene starts and
// announces it through admobSdkInitializationAddition.
#include "shell/GenericSingletonClass.h"

class AdmobInitlizationManager : public GenericSingletonClass<AdmobInitlizationManager> {
public:
    static void reflect(Reflector<AdmobInitlizationManager>& r);

    // Raised once the app-open network reports its start; one per engine.
    static inline PerEngine<Event<>, AdmobInitlizationManager> admobSdkInitializationAddition;
    template <class O>
    static void Subscribe(O* owner, void (O::*m)()) {
        admobSdkInitializationAddition.value().add(owner, m);
    }
    template <class O>
    static void Unsubscribe(O* owner, void (O::*m)()) {
        admobSdkInitializationAddition.value().remove(owner, m);
    }

    void Start() override;

private:
    Routine InitializeRoutine();
    Routine StartAfterRealSeconds(double seconds);
    Routine StartAfterGameSeconds(double seconds);
    void StartNetwork();  // the network's start, once the routine's wait is over
};
