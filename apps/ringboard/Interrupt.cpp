#include "Interrupt.h"

#include <csignal>

namespace ringboard {
namespace {

volatile std::sig_atomic_t gStops = 0;

void OnStop(int signal) {
    const std::sig_atomic_t before = gStops;
    gStops = before + 1;
    if (before > 0) {
        // Asked twice: stop now, as the signal itself would.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: poll and waitpid return with EINTR
    sigaction(signal, &action, nullptr);
}

} // namespace

void CatchStopSignals() {
    gStops = 0;
    Handle(SIGINT, OnStop);
    Handle(SIGTERM, OnStop);
}

bool StopRequested() { return gStops > 0; }

} // namespace ringboard
