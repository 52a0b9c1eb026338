/*
 * Keeps the holds in a State that the set owns and its tokens reference weakly. Each take gets a
 * new id and release erases by that id, so two holds with the same reason stay independent.
 */
#include "engine/core/HoldSet.h"

#include <algorithm>

namespace engine {

struct HoldSet::State {
    std::function<void()> changed;
    int nextId = 1;
    std::vector<Entry> entries;
};

HoldSet::HoldSet(std::function<void()> changed) : state_(std::make_shared<State>()) { state_->changed = std::move(changed); }

HoldSet::~HoldSet() = default;

// The source's id becomes 0, so its destructor drops nothing.
HoldSet::Hold::Hold(Hold&& o) noexcept : state_(std::move(o.state_)), id_(o.id_) { o.id_ = 0; }

HoldSet::Hold& HoldSet::Hold::operator=(Hold&& o) noexcept {
    if (this != &o) {
        release();
        state_ = std::move(o.state_);
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

void HoldSet::Hold::release() {
    if (id_ == 0) return;
    const int id = id_;
    // Cleared before the callback runs, so releasing this token again from there returns at once.
    id_ = 0;
    // The lock keeps State alive through the callback, even if that destroys the set.
    auto s = state_.lock();
    state_.reset();
    if (!s) return;
    std::erase_if(s->entries, [id](const Entry& e) { return e.id == id; });
    if (s->changed) s->changed();
}

HoldSet::Hold HoldSet::take(std::string reason, float value) {
    Hold h;
    h.state_ = state_;
    h.id_ = state_->nextId++;
    state_->entries.push_back({h.id_, std::move(reason), value});
    // The entry is already listed here, but the caller does not have its token yet.
    if (state_->changed) state_->changed();
    return h;
}

const std::vector<HoldSet::Entry>& HoldSet::entries() const { return state_->entries; }

bool HoldSet::has(const std::string& reason) const {
    return std::any_of(state_->entries.begin(), state_->entries.end(), [&](const Entry& e) { return e.reason == reason; });
}

std::vector<std::string> HoldSet::reasons() const {
    std::vector<std::string> r;
    for (const Entry& e : state_->entries) r.push_back(e.reason);
    return r;
}

}  // namespace engine
