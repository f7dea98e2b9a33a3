// POSIX backend of the stop requests in platform.h: SIGTERM and SIGHUP.
//
// The handler only records which signal came, in a sig_atomic_t, which is
// all a signal handler may safely do; the main loop reads it.
#include <signal.h>

#include <cstring>

#include "platform/platform.h"

namespace {

volatile sig_atomic_t requested = 0;  // the first stop signal, 0 before one

void onStopSignal(int number) {
    if (!requested) requested = number;
}

}  // namespace

void watchStopRequests() {
    for (const int number : {SIGTERM, SIGHUP}) {
        struct sigaction before;
        // Ignored from the start (nohup): the user asked to run on.
        if (::sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        // Calls it interrupts are resumed; a wait that must notice the
        // request polls stopRequest().
        action.sa_flags = SA_RESTART;
        ::sigaction(number, &action, nullptr);
    }
}

std::string stopRequest() {
    switch (requested) {
    case 0: return {};
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(requested);
    }
}
