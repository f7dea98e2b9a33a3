#include "FaultGuard.h"

#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace spoutshm::detail {
namespace {

struct Guard {
    sigjmp_buf env;
    const char* begin;
    const char* end;
};

// Per thread: a fault is only ours when the thread that took it is inside a
// guarded call over that address.
thread_local Guard* current = nullptr;

struct sigaction previous;
std::once_flag installed;

// What would have happened without us.
void passOn(int sig, siginfo_t* info, void* context) {
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(sig);
        return;
    }
    const bool fault = info->si_code > 0;  // raised by the kernel for an access, not sent
    if (previous.sa_handler == SIG_IGN && !fault) return;
    // The default action (a fault cannot be ignored either): put it back and
    // let the access fault again, or the signal arrive again, this time fatally.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    if (!fault) raise(sig);
}

void onBus(int sig, siginfo_t* info, void* context) {
    Guard* g = current;
    const char* at = static_cast<const char*>(info->si_addr);
    if (g && info->si_code > 0 && at >= g->begin && at < g->end) siglongjmp(g->env, 1);
    passOn(sig, info, context);
}

void install() {
    sigaction(SIGBUS, nullptr, &previous);
    struct sigaction ours {};
    ours.sa_sigaction = onBus;
    // SA_NODEFER leaves the signal mask as it was, so jumping out of the
    // handler needs no mask restored (and sigsetjmp no system call).
    ours.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&ours.sa_mask);
    sigaction(SIGBUS, &ours, nullptr);
}

}  // namespace

bool runGuarded(const void* base, std::size_t bytes, void (*fn)(void*), void* context) {
    std::call_once(installed, install);
    Guard g;
    g.begin = static_cast<const char*>(base);
    g.end = g.begin + bytes;
    Guard* const outer = current;
    if (sigsetjmp(g.env, 0) != 0) {
        current = outer;
        return false;
    }
    current = &g;
    std::atomic_signal_fence(std::memory_order_seq_cst);  // no access of fn moves out of the guard
    fn(context);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    current = outer;
    return true;
}

bool guardedCopy(void* to, const void* from, std::size_t bytes) {
    return guarded(from, bytes, [&] { std::memcpy(to, from, bytes); });
}

}  // namespace spoutshm::detail
