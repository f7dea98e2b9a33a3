// XErrorLog: which X protocol errors reach the log, so that a flood of them
// (a client sending drag messages that name windows, gone or never made,
// thousands a second) leaves a few lines instead of megabytes.
//
// Errors are grouped by kind: error code, request (major and minor opcode)
// and whether the error is this program's own doing. The first error of a
// kind is written at once. Further ones within kInterval of the kind's last
// line are only counted; one line then shows the last of them and how many
// more there were:
//   X error ignored: BadWindow (...) in X_SendEvent (25), resource 0x600007,
//   serial 918 (and 4999 more like it in the last 5 s)
// That line is written by the next error of the kind once the interval is
// over, or by flush(), which the caller runs often (before every poll): a
// flood that stopped brings no further error to write its count.
//
// Pure bookkeeping on a clock the caller passes: no Xlib, no log. Main thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace ofgl {

class XErrorLog {
public:
    static constexpr double kInterval = 5.0;  // seconds between two lines of one kind

    struct Error {
        int code = 0;
        int request = 0;
        int minor = 0;
        bool ours = false;  // about this program's own resources or requests
        unsigned long resource = 0;
        unsigned long serial = 0;
    };
    struct Line {
        bool ours = false;
        std::string text;
    };

    // An error at `now` (seconds, steady clock). describe() names its kind
    // ("BadWindow (invalid Window parameter) in X_SendEvent (25)") and is
    // called once per kind. Returns the line to write now, if any.
    template <class Describe>
    std::optional<Line> note(const Error& e, double now, Describe&& describe) {
        Kind* k = find(e);
        if (!k) {
            kinds_.push_back({e.code, e.request, e.minor, e.ours, describe(), now, 0, 0, 0});
            return line(kinds_.back(), e.resource, e.serial, 0, 0);
        }
        const long more = k->counted;
        if (now - k->lastLine < kInterval) {
            k->counted++;
            k->resource = e.resource;
            k->serial = e.serial;
            return std::nullopt;
        }
        const double since = now - k->lastLine;
        k->lastLine = now;
        k->counted = 0;
        return line(*k, e.resource, e.serial, more, since);
    }

    // The counts whose interval is over (all of them with `all`), one line
    // per kind; with `all` the kinds are also forgotten, so that the next
    // error of any kind is written at once.
    std::vector<Line> flush(double now, bool all = false) {
        std::vector<Line> out;
        for (Kind& k : kinds_) {
            if (k.counted == 0 || (!all && now - k.lastLine < kInterval)) continue;
            out.push_back(line(k, k.resource, k.serial, k.counted - 1, now - k.lastLine));
            k.lastLine = now;
            k.counted = 0;
        }
        if (all) kinds_.clear();
        return out;
    }
    // Some count waits to be written.
    bool waiting() const {
        for (const Kind& k : kinds_)
            if (k.counted > 0) return true;
        return false;
    }

private:
    struct Kind {
        int code, request, minor;
        bool ours;
        std::string words;
        double lastLine;
        long counted;                    // errors since the last line, not written
        unsigned long resource, serial;  // the last of them
    };

    Kind* find(const Error& e) {
        for (Kind& k : kinds_)
            if (k.code == e.code && k.request == e.request && k.minor == e.minor && k.ours == e.ours)
                return &k;
        return nullptr;
    }

    static Line line(const Kind& k, unsigned long resource, unsigned long serial, long more, double since) {
        char tail[96];
        std::snprintf(tail, sizeof tail, ", resource 0x%lx, serial %lu", resource, serial);
        std::string text = "X error ignored: " + k.words + tail;
        if (more > 0) {
            std::snprintf(tail, sizeof tail, " (and %ld more like it in the last %ld s)", more,
                          std::max(1L, std::lround(since)));
            text += tail;
        }
        return {k.ours, std::move(text)};
    }

    std::vector<Kind> kinds_;  // a handful: one per request and error code met
};

}  // namespace ofgl
