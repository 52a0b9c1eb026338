#pragma once
// SIGINT and SIGTERM ask the game to stop: the main loop sees requested()
// at its next frame and quits as on any quit, saving on the way out. A run
// that does not get there within the grace time (stuck in a call that
// blocks) ends anyway with 128 + the signal, so a stop never waits longer;
// the data folder's files are replaced whole, so it tears nothing.
namespace engine {

class StopSignal {
public:
    static constexpr int kGraceMs = 900;
    static void install();
    static bool requested();
};

}  // namespace engine
