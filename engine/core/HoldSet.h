#pragma once
// Named holds with a value each, taken as move-only tokens: a token drops
// its hold when released or destroyed, in any order, and a token that
// outlives its set drops nothing. `changed` runs after every take and drop.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class HoldSet {
    struct State;

public:
    struct Entry {
        int id;
        std::string reason;
        float value;
    };

    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& o) noexcept;
        Hold& operator=(Hold&& o) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { release(); }
        void release();
        explicit operator bool() const { return id_ != 0; }

    private:
        friend class HoldSet;
        std::weak_ptr<State> state_;
        int id_ = 0;
    };

    explicit HoldSet(std::function<void()> changed = {});
    ~HoldSet();
    HoldSet(const HoldSet&) = delete;
    HoldSet& operator=(const HoldSet&) = delete;

    [[nodiscard]] Hold take(std::string reason, float value = 0);
    const std::vector<Entry>& entries() const;
    bool empty() const { return entries().empty(); }
    bool has(const std::string& reason) const;
    // The reasons held now, oldest first.
    std::vector<std::string> reasons() const;

private:
    std::shared_ptr<State> state_;
};

}  // namespace engine
