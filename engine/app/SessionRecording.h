#pragma once
// A recorded session (`--record FILE`, `--replay FILE`): what a run depends
// on besides the code and the content, and every input event with the frame
// whose latch took it. One JSON object per line, so a bad line is named by
// its number:
//
//   {"session": 1, "seed": 12345, "headless": false, ...}   the header
//   {"f": 12, "dt": 0.016693}                  frame 12's real-time step (steady clock only)
//   {"f": 12, "screen": [540, 960, 160]}       the screen changed before frame 12
//   {"f": 12, "network": [-1, true]}           the network switch file and default route
//   {"f": 12, "render": false}                 frame 12 is not drawn (drawn frames interpolate bodies)
//   {"f": 12, "in": "down", "b": 0, "x": 270, "y": 480}   an input event
//   {"f": 12, "check": "9f0c..."}              the physics state hash as frame 12 ended
//   {"end": 5160, "hash": "9f0c..."}           the last frame and its physics state hash
// A file without its end line (a killed or crashed session) replays up to
// its last "check".
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/InputService.h"
#include "engine/platform/DeviceInfo.h"

namespace engine {

class SessionRecording {
public:
    static constexpr int kVersion = 1;

    struct ScreenSize {
        int width = 0, height = 0;
        float dpi = 160.f;
        bool operator==(const ScreenSize&) const = default;
    };
    // What happens at the start of one frame, before its input latch.
    struct Frame {
        double step = -1;  // real seconds; -1: the manual clock's frameTime
        std::optional<ScreenSize> screen;
        std::optional<Network::Sources> network;
        std::optional<bool> render;
        std::vector<InputService::Event> events;
        std::string check;  // the state hash at the frame's end; empty: none
    };

    // The header.
    uint64_t seed = 0;
    bool headless = true;
    bool interactive = false;   // a player was at the screen (EngineConfig::interactive)
    bool steadyClock = false;   // frames carry their measured steps
    bool render = false;        // frames are drawn (Engine::renderEnabled) until a frame says otherwise
    double frameTime = 1.0 / 60.0;
    ScreenSize screen;
    nlohmann::json settings = nlohmann::json::object();  // the effective service settings
    std::optional<std::string> preferences;   // preferences.json as it was at the start
    std::optional<std::string> remoteConfig;  // the remote-config source's text (replays: the data folder's file)
    nlohmann::json device = nlohmann::json::object();    // DeviceFacts as a device profile
    bool offline = false;
    Network::Sources network;
    // The rest.
    std::map<long, Frame> frames;
    long endFrame = -1;
    std::string endHash;  // 16 hex digits
    // No "end" line (the session was killed or crashed): the end is the last
    // frame that finished, and its hash.
    bool truncated = false;

    // Reads `path`; false with "PATH:LINE: what is wrong" (or "PATH: ...").
    bool read(const std::string& path, std::string& error);

    nlohmann::json headerJson() const;
    static nlohmann::json stepJson(long frame, double step);
    static nlohmann::json screenJson(long frame, const ScreenSize& s);
    static nlohmann::json networkJson(long frame, const Network::Sources& s);
    static nlohmann::json renderJson(long frame, bool on);
    static nlohmann::json eventJson(long frame, const InputService::Event& ev);
    static nlohmann::json checkJson(long frame, uint64_t hash);
    static nlohmann::json endJson(long frame, uint64_t hash);
    static std::string hashText(uint64_t hash);  // 16 lower-case hex digits
};

}  // namespace engine
