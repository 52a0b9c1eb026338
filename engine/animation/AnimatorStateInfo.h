#pragma once
#include <string>
#include <string_view>

namespace engine {

// What an animator reports about a state (GetCurrentAnimatorStateInfo).
struct AnimatorStateInfo {
    std::string name;        // empty when no state plays
    int shortNameHash = 0;   // Animator::StringToHash(name)
    float length = 0;        // seconds of one pass at the state's own speed (animator speed not included)
    float normalizedTime = 0;  // passes so far: 0.5 halfway through the first, 2.25 a quarter into the third
    float speed = 1;         // the state's speed (with its speed parameter)
    bool loop = false;

    bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

}  // namespace engine
