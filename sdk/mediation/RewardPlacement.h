#pragma once
#include <string>

// The placement a rewarded ad paid out for.
struct RewardPlacement {
    std::string placementName = "DefaultRewardedVideo";
    std::string rewardName = "Reward";
    int rewardAmount = 1;
};
