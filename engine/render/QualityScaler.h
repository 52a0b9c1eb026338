#pragma once
// Holds a frame rate by stepping drawing quality down when frames take too
// long and back up when there is room: multisampling first, then the shadow
// map's size, then the resolution frames are drawn at (scaled up to the
// screen). It only decides; the renderer applies the level it names.
//
// Frame times arrive one a frame; every window of frames is judged by its
// mean. Down: the mean is over budget. Up: three windows in a row well
// under budget (the dearer level must fit). A level up that fails within a
// few windows blocks the next try for twice as long as the last, so a
// device on the edge settles instead of flickering between two levels.
#include <cstddef>
#include <vector>

namespace engine {

struct QualityLevel {
    int samples = 4;              // multisampling (0: off)
    int shadowMapSize = 1024;
    float resolutionScale = 1.f;  // of the target's width and height
    bool operator==(const QualityLevel&) const = default;
};

class QualityScaler {
public:
    static constexpr int kWindow = 20;           // frames per judgement
    static constexpr double kDownOver = 1.02;    // mean over budget by this: a level down
    static constexpr double kUpUnder = 0.7;      // mean under budget by this, three windows: a level up
    static constexpr double kStall = 0.25;       // longer frames (loads, pauses) are no evidence

    explicit QualityScaler(double targetFps = 60) {
        setTargetFps(targetFps);
        setCeiling(4);
    }
    void setTargetFps(double fps) { budget_ = 1.0 / (fps > 1 ? fps : 1); }
    // The most multisampling the device may use (tier rules, drivers); the
    // levels are rebuilt and the scaler starts again at the best of them.
    void setCeiling(int samples);
    int ceiling() const { return ceiling_; }

    // One frame's time in seconds; true when the level changed.
    bool addFrame(double seconds);
    const QualityLevel& current() const { return levels_[std::size_t(level_)]; }
    int level() const { return level_; }        // 0 best
    int levelCount() const { return int(levels_.size()); }

private:
    void move(int by);

    std::vector<QualityLevel> levels_;
    int ceiling_ = -1;
    int level_ = 0;
    double budget_ = 1.0 / 60;
    double sum_ = 0;
    int frames_ = 0;
    int roomWindows_ = 0;       // consecutive windows with room to spare
    int sinceUp_ = 1 << 20;     // windows since the last step up
    int upBlocked_ = 0;         // windows left before a step up may be tried
    int nextBlock_ = 8;         // windows the next failed step up blocks for
};

}  // namespace engine
