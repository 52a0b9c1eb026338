#pragma once
// The errors of content saved while the game runs, over the top of the
// window until the files are mended: each line names file, object path and
// field, wrapped to the window's width. The game under it keeps running on
// the content it had.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class ContentErrorOverlay {
public:
    explicit ContentErrorOverlay(Engine& e);
    ~ContentErrorOverlay();
    ContentErrorOverlay(const ContentErrorOverlay&) = delete;

    // The lines as they show now (a heading, then the errors); empty while none.
    std::vector<std::string> lines() const;
    // Splits a line where it may break (spaces, then slashes) so that each
    // piece measures at most `width` by `measure`.
    static std::vector<std::string> wrap(const std::string& line, float width,
                                         const std::function<float(const std::string&)>& measure);

private:
    void draw();
    Engine& engine_;
    Engine::HookId renderHook_ = 0;
    std::vector<std::string> shownText_;
    int shownWidth_ = 0;
    std::vector<std::pair<std::string, bool>> rows_;  // wrapped rows; true: the heading
};

}  // namespace engine
