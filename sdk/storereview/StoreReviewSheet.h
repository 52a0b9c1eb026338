#pragma once
// The desktop store's review sheet: stars, a submit button and "not now".
// What the player picks stays with the store; the game only learns that the
// sheet has closed.
#include <functional>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/ClockHolds.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class Button;
class Sprite;
}  // namespace engine

class StoreReviewSheet : public engine::Component {
public:
    static void reflect(engine::Reflector<StoreReviewSheet>& r);

    std::vector<engine::Ref<engine::Image>> stars;  // left to right
    engine::Asset<engine::Sprite> activeStar;
    engine::Asset<engine::Sprite> passiveStar;
    engine::Ref<engine::Button> submitButton;  // off until a star is picked

    std::function<void()> onClosed;  // runtime: the store's completion
    int rating() const { return rating_; }

    void Start() override;
    void PickStar(int stars);  // 1..stars.size()
    void Submit();
    void NotNow();

private:
    void close(const char* how);
    int rating_ = 0;
    bool closed_ = false;
    engine::ClockHolds::Hold clock_;  // the game stands behind the sheet
};
