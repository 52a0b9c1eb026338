/*
 * Records the first SIGINT or SIGTERM in a flag the main loop polls, and starts a timer whose
 * SIGALRM ends the process if the loop does not get out in time.
 */
#include "engine/platform/StopSignal.h"

#include <sys/time.h>
#include <unistd.h>

#include <csignal>

namespace engine {

namespace {
volatile std::sig_atomic_t g_stop = 0;

void onGraceOver(int) { ::_exit(128 + int(g_stop)); }

void onStop(int sig) {
    // Later signals change nothing: the first number and its running timer stay.
    if (g_stop) return;
    g_stop = sig;
    // Only async-signal-safe calls here.
    itimerval grace{};
    grace.it_value.tv_sec = StopSignal::kGraceMs / 1000;
    // 900 ms gives 0 s and 900000 µs; tv_usec must stay under a million.
    grace.it_value.tv_usec = suseconds_t(StopSignal::kGraceMs % 1000) * 1000;
    ::setitimer(ITIMER_REAL, &grace, nullptr);
}
}  // namespace

void StopSignal::install() {
    struct sigaction stop {};
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    struct sigaction over {};
    over.sa_handler = onGraceOver;
    sigemptyset(&over.sa_mask);
    ::sigaction(SIGALRM, &over, nullptr);
}

bool StopSignal::requested() { return g_stop != 0; }

}  // namespace engine
