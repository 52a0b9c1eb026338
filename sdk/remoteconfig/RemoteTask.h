#pragma once
// The outcome of an asynchronous remote-configuration call, handed to its
// continuation on the main thread.
#include <string>

struct RemoteTask {
    enum class State { Completed, Faulted, Canceled };
    State state = State::Completed;
    std::string error;  // Faulted: what went wrong

    bool isCompleted() const { return state == State::Completed; }
    bool isFaulted() const { return state == State::Faulted; }
    bool isCanceled() const { return state == State::Canceled; }
};
