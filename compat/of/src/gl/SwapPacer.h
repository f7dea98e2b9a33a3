// SwapPacer: which swaps of one pass of the main loop wait for the vertical
// blank, so that several synced windows run at the display's rate, not at a
// fraction of it.
//
// The loop draws every window, then swaps them back to back. A window that
// asks for vertical sync swaps with interval 1. Drivers that keep the
// interval per window (the GLX rule, as Mesa does) then wait at most once
// per pass: a window whose last swap lies a vertical blank back swaps at
// once, in the same blank as the first. A driver that instead waits for the
// next blank in every swap would make a pass last one refresh per synced
// window. The pacer watches for that: when, for `kStrikes` passes in a row,
// more than one synced swap of the pass blocked for at least half a refresh
// period, it switches for the rest of the run to one wait per pass: the
// first synced window swapped in a pass keeps interval 1 and the others
// swap with interval 0 right after it, in the blank it waited for.
//
// Pure bookkeeping, no GL: the loop asks intervalFor before each swap and
// reports each swap's duration.
#pragma once

namespace ofgl {

class SwapPacer {
public:
    static constexpr int kStrikes = 30;

    void beginPass() {
        syncedInPass_ = 0;
        blockedInPass_ = 0;
    }
    // The interval for the next swap of this pass.
    int intervalFor(bool wantsSync) const {
        if (!wantsSync) return 0;
        return oneWaitPerPass_ && syncedInPass_ > 0 ? 0 : 1;
    }
    // After that swap: how long it took and the refresh period of its monitor.
    void swapped(bool wantsSync, double seconds, double refreshPeriod) {
        if (!wantsSync) return;
        ++syncedInPass_;
        if (seconds >= refreshPeriod / 2) ++blockedInPass_;
    }
    // True when this pass switched to one wait per pass.
    bool endPass() {
        if (oneWaitPerPass_) return false;
        strikes_ = blockedInPass_ > 1 ? strikes_ + 1 : 0;
        if (strikes_ < kStrikes) return false;
        oneWaitPerPass_ = true;
        return true;
    }
    bool oneWaitPerPass() const { return oneWaitPerPass_; }

private:
    int syncedInPass_ = 0;
    int blockedInPass_ = 0;
    int strikes_ = 0;
    bool oneWaitPerPass_ = false;
};

}  // namespace ofgl
