// Reads from a mapping of a shared object that its owner may shrink at any
// moment. Touching a page past the object's end raises SIGBUS; inside a
// guarded call that signal ends the call early instead of the process.
//
// The first guarded call installs a SIGBUS handler for the whole process,
// once. A fault anywhere else (another address, another thread, no guard
// running) goes on to the handler that was there before, or to the default
// action, so a real crash still looks like one.
#pragma once

#include <cstddef>
#include <type_traits>

namespace spoutshm::detail {

// Runs fn(context). True when it ran to its end; false when it touched memory
// in [base, base + bytes) that is no longer backed. fn is abandoned wherever
// the fault hit it, so it may only read the mapping and write plain memory:
// no allocation, no locks, no destructors that matter, no exceptions.
bool runGuarded(const void* base, std::size_t bytes, void (*fn)(void*), void* context);

template <class F>
bool guarded(const void* base, std::size_t bytes, F&& f) {
    using Fn = std::remove_reference_t<F>;
    return runGuarded(
        base, bytes, [](void* c) { (*static_cast<Fn*>(c))(); }, &f);
}

// memcpy out of such a mapping; false when the source lost its pages.
bool guardedCopy(void* to, const void* from, std::size_t bytes);

}  // namespace spoutshm::detail
