// Names that are not regular files, for readers that must refuse them at
// once: a device that never ends, a FIFO that nobody writes, a folder, and
// links to them, beside a link to a regular file that must still be read.
// A reader that waits on one of them would hang its test for ever; the
// watchdog ends the process instead, so that the case fails, loudly and soon.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace irregular_files {

enum class Kind { device, fifo, folder, linkToFifo, linkToRegular };

struct Case {
    const char* name;
    Kind kind;
    bool readable;  // only the link to a regular file
};

inline const Case kCases[] = {
    {"link to /dev/zero", Kind::device, false},
    {"FIFO", Kind::fifo, false},
    {"folder", Kind::folder, false},
    {"link to a FIFO", Kind::linkToFifo, false},
    {"link to a regular file", Kind::linkToRegular, true},
};

// Puts at `at` (which must not exist) a name of the given kind. `regular` is
// an existing regular file, the target of the link to one; the FIFO of a
// link lies beside `at`. False, with errno set, when the system refused.
inline bool make(const std::filesystem::path& at, Kind kind, const std::filesystem::path& regular) {
    namespace fs = std::filesystem;
    std::error_code error;
    switch (kind) {
        case Kind::device:
            fs::create_symlink("/dev/zero", at, error);
            break;
        case Kind::fifo:
            return ::mkfifo(at.c_str(), 0600) == 0;
        case Kind::folder:
            fs::create_directory(at, error);
            break;
        case Kind::linkToFifo: {
            const fs::path fifo = at.string() + ".fifo";
            if (::mkfifo(fifo.c_str(), 0600) != 0) return false;
            fs::create_symlink(fifo, at, error);
            break;
        }
        case Kind::linkToRegular:
            fs::create_symlink(fs::absolute(regular), at, error);
            break;
    }
    return !error;
}

// Ends the process with a message if it is still alive `seconds` from now
// (far beyond what refusing a name takes, even on a loaded machine).
class Watchdog {
public:
    explicit Watchdog(unsigned seconds = 60) {
        previous_ = ::signal(SIGALRM, [](int) {
            static const char message[] = "a reader blocked on a name that is not a regular file\n";
            [[maybe_unused]] ssize_t n = ::write(2, message, sizeof message - 1);
            ::_exit(3);
        });
        ::alarm(seconds);
    }
    ~Watchdog() {
        ::alarm(0);
        ::signal(SIGALRM, previous_);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void (*previous_)(int) = nullptr;
};

}  // namespace irregular_files
