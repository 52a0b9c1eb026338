#pragma once
// Runs the store's review flow: ask the store for a flow, and launch it when
// granted. Whether a sheet appears is the store's call; nothing comes back.
// The ad controller keeps one on its own object and registers it as the
// runner, so callers below the ad layer reach it without knowing ads.
#include "engine/Prelude.h"

class InappReviewManager : public Component {
public:
    static void reflect(Reflector<InappReviewManager>& r);

    void showRateMenu();  // starts requireRate on this component

    // The registered runner (the ad controller's), or null: one per engine.
    static InappReviewManager* Runner();
    static void SetRunner(InappReviewManager* m);

    void OnDestroy() override;

private:
    Routine requireRate();
    static inline PerEngine<Ref<InappReviewManager>, InappReviewManager> runner_;
};
