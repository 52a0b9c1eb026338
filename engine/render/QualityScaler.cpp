#include "engine/render/QualityScaler.h"

#include <algorithm>

namespace engine {

namespace {
// From best to cheapest. Multisampling about doubles the fill cost on a
// software rasteriser; a 512 shadow map fills in a little over half the
// time of a 1024 one; below that, fewer pixels.
const QualityLevel kLevels[] = {
    {4, 1024, 1.f}, {0, 1024, 1.f}, {0, 512, 1.f}, {0, 512, 0.85f}, {0, 512, 0.75f}, {0, 512, 0.6f},
};
constexpr int kProbation = 4;   // windows after a step up in which a step down counts as its failure
constexpr int kLongestBlock = 900;  // windows: 5 minutes at 60 fps
}  // namespace

void QualityScaler::setCeiling(int samples) {
    samples = std::max(0, samples);
    if (samples == ceiling_) return;
    ceiling_ = samples;
    levels_.clear();
    for (QualityLevel l : kLevels) {
        l.samples = std::min(l.samples, samples);
        if (levels_.empty() || !(levels_.back() == l)) levels_.push_back(l);
    }
    level_ = 0;
    sum_ = 0;
    frames_ = roomWindows_ = upBlocked_ = 0;
    sinceUp_ = 1 << 20;
    nextBlock_ = 8;
}

bool QualityScaler::addFrame(double seconds) {
    if (seconds <= 0 || seconds > kStall) {
        sum_ = 0;
        frames_ = 0;
        return false;
    }
    sum_ += seconds;
    if (++frames_ < kWindow) return false;
    const double mean = sum_ / frames_;
    sum_ = 0;
    frames_ = 0;
    ++sinceUp_;
    if (upBlocked_ > 0) --upBlocked_;
    if (mean > budget_ * kDownOver) {
        roomWindows_ = 0;
        if (level_ + 1 >= levelCount()) return false;
        if (sinceUp_ <= kProbation) {  // the level above did not hold
            upBlocked_ = nextBlock_;
            nextBlock_ = std::min(nextBlock_ * 2, kLongestBlock);
        }
        move(+1);
        return true;
    }
    if (mean < budget_ * kUpUnder && level_ > 0) {
        if (++roomWindows_ < 3 || upBlocked_ > 0) return false;
        roomWindows_ = 0;
        sinceUp_ = 0;
        move(-1);
        return true;
    }
    roomWindows_ = 0;
    return false;
}

void QualityScaler::move(int by) { level_ = std::clamp(level_ + by, 0, levelCount() - 1); }

}  // namespace engine
