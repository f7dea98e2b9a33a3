// POSIX backend of platform.h: libuuid for identifiers, the hand-written codec
// of platform_common.cpp for UTF-16, and plain file descriptors for files.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>

#include "ofLog.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

using namespace platform_detail;

std::string generateUuid() {
    // uuid_generate has no failure result: without a good entropy source it
    // falls back to a time-and-pseudo-random identifier. So, unlike on
    // Windows, there is no status to report here.
    uuid_t id;
    uuid_generate(id);
    char text[37] = {};
    uuid_unparse_lower(id, text);
    return std::string(text);
}

std::u16string toWide(const std::string& text) {
    return decodeUtf8(text.c_str(), std::strlen(text.c_str()));
}

std::u16string fromUtf8(const std::string& text) {
    return decodeUtf8(text.data(), text.size());
}

std::string toUtf8(const std::u16string& text) {
    return encodeUtf8(text.data(), text.size());
}

namespace {

// What a name that is not a regular file is, for the warning that refuses it.
bool refuseNonRegular(const std::string& path, mode_t mode) {
    const char* kind = S_ISDIR(mode)                    ? "a folder"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISFIFO(mode)                 ? "a pipe"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "something else";
    return refuseNotRegular(path, kind);
}

}  // namespace

bool readWholeFile(std::string& text, std::string path) {
    text.clear();
    // Only a regular file has an end worth reading to: a device such as
    // /dev/zero never stops giving bytes, and opening a FIFO waits for a
    // writer that may never come. The name is looked at before it is opened,
    // so that no device is opened at all, and the descriptor again after,
    // opened without waiting, in case another file took the name meanwhile.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) return refuseNonRegular(path, st.st_mode);
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuseNonRegular(path, st.st_mode);
    }
    if (st.st_size > kLargestWholeFile) {
        ::close(fd);
        return refuseTooLarge(path);
    }
    std::string raw;
    raw.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (raw.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kLargestWholeFile)) {
            ::close(fd);
            return refuseTooLarge(path);
        }
        raw.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    text = crLfToLf(raw);
    return true;
}

namespace {

// Follows symbolic links to the name that really holds the data, so that a
// rewrite replaces the file a link points to and not the link itself. The
// last name need not exist (a dangling link is written through, as fopen
// would). False on a link loop or an unreadable link.
bool resolveLinks(std::string path, std::string& resolved) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            resolved = path;
            return true;
        }
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n = ::readlink(path.c_str(), &link[0], link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return false;
        link.resize(static_cast<std::size_t>(n));
        if (link.empty()) return false;
        if (link[0] == '/') {
            path = link;
        } else {
            std::size_t slash = path.rfind('/');
            path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + link;
        }
    }
    return false;
}

// Creates a new, empty, uniquely named file beside `target`. The name starts
// with a dot so that file browsers hide it should a crash leave it behind.
// The mode 0666 lets the umask apply, exactly as for a file fopen creates.
int createTempBeside(const std::string& target, std::string& tempPath) {
    std::size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // Keeps the temporary name within NAME_MAX even for a long target name.
    if (base.size() > 200) base.resize(200);
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::uint64_t tag = (static_cast<std::uint64_t>(random()) << 32) ^ random();
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%016llx", static_cast<unsigned long long>(tag));
        tempPath = folder + "." + base + suffix;
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes all of `data` from the descriptor's offset `at` on. On failure
// errno says why.
bool writeAll(int fd, const std::string& data, off_t at = 0) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::pwrite(fd, p, left, at);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;  // a regular file takes nothing only when the disk is full
        if (n <= 0) return false;
        p += n;
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, std::string& data) {
    char chunk[65536];
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        data.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
}

// The first failure's errno, kept across the clean-up calls after it.
class Failure {
public:
    // False once something failed; `ok` false records errno as the reason.
    bool check(bool ok) {
        if (!ok && why_ == 0) why_ = errno ? errno : EIO;
        return why_ == 0;
    }
    bool fail(int why) {
        if (why_ == 0) why_ = why;
        return false;
    }
    bool report(std::error_code* error) const {
        if (error) *error = std::error_code(why_, std::generic_category());
        return why_ == 0;
    }

private:
    int why_ = 0;
};

// Rewrites an existing file through its own descriptor, for a folder where no
// new file may be made. The file stays the same file (owner, group, mode and
// hard links stay), but the write is not atomic: when it fails part way, the
// old bytes, read first where the file is readable, are written back as far
// as the disk lets them.
bool rewriteInPlace(int fd, const std::string& data, bool readable, Failure& failure) {
    std::string old;
    const bool haveOld = readable && readAll(fd, old);
    bool ok = failure.check(writeAll(fd, data) && ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 &&
                            ::fsync(fd) == 0);
    if (!ok && haveOld && writeAll(fd, old) && ::ftruncate(fd, static_cast<off_t>(old.size())) == 0)
        ::fsync(fd);
    return failure.check(::close(fd) == 0) && ok;
}

// Makes the rename itself durable. Best effort: the new content is already
// complete under the target name, so a failure here does not undo the write.
void syncFolderOf(const std::string& target) {
    std::size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool writeSafely(const std::string& text, const std::string& path, Failure& failure) {
    std::string target;
    if (path.empty()) return failure.fail(ENOENT);
    errno = ELOOP;  // what a loop of links gives; a failed lstat or readlink sets its own
    if (!failure.check(resolveLinks(path, target))) return false;

    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && !failure.check(errno == ENOENT)) return false;
    // Renaming over a folder, a device or a pipe would not write into it.
    if (exists && !S_ISREG(old.st_mode)) return failure.fail(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);

    std::string temp;
    int fd = createTempBeside(target, temp);
    if (fd < 0) {
        // A folder where the user may not create files can still hold a file
        // the user may write: save that one in place rather than not at all.
        const int why = errno;
        if (!exists) return failure.fail(why);
        bool readable = true;
        int in = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
        if (in < 0) {
            readable = false;
            in = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        }
        if (in < 0) return failure.fail(why);
        ofLogWarning() << "cannot create a temporary file beside " << target << " (" << std::strerror(why)
                       << "): writing the file in place";
        return rewriteInPlace(in, lfToCrLf(text), readable, failure);
    }

    bool ok = failure.check(writeAll(fd, lfToCrLf(text)));
    if (ok && exists) {
        // Ownership first: chown clears set-id bits that fchmod then restores.
        // Only root may give a file away, so a refusal just leaves it ours,
        // which is not worth failing the save for.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] int refused = ::fchown(fd, old.st_uid, old.st_gid);
        }
        ok = failure.check(::fchmod(fd, old.st_mode & 07777) == 0);
    }
    if (ok) ok = failure.check(::fsync(fd) == 0);
    // Some file systems report a full disk only when the file is closed.
    if (!failure.check(::close(fd) == 0)) ok = false;
    if (ok) ok = failure.check(::rename(temp.c_str(), target.c_str()) == 0);
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolderOf(target);
    return true;
}

}  // namespace

bool writeWholeFile(std::string text, std::string path, std::error_code* error) {
    Failure failure;
    writeSafely(text, path, failure);
    return failure.report(error);
}

namespace {

// Names an unnamed file that O_TMPFILE made in `folder`; fails with EEXIST
// where the name is taken. Through /proc/self/fd, which any user may link
// from; where /proc is missing, AT_EMPTY_PATH, which needs the right to read
// any folder (CAP_DAC_READ_SEARCH).
bool nameUnnamed(int fd, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    return errno == ENOENT && ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Gives a file written under a temporary name its own, never replacing
// another: renameat2 with RENAME_NOREPLACE or, on a file system without it,
// a second link then the temporary one's removal. EEXIST on a taken name.
bool nameTemporary(const std::string& temp, const std::string& path) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::link(temp.c_str(), path.c_str()) != 0) return false;
    ::unlink(temp.c_str());
    return true;
}

}  // namespace

bool writeNewFile(std::string text, std::string path, std::error_code* error) {
    Failure failure;
    if (path.empty()) {
        failure.fail(ENOENT);
        return failure.report(error);
    }
    const std::size_t slash = path.rfind('/');
    const std::string folderPath = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (!failure.check(folder >= 0)) return failure.report(error);
    const auto finish = [&] {
        ::close(folder);
        return failure.report(error);
    };
    // A taken name, a link included (one that points nowhere too), is
    // refused before anything is written; one taken meanwhile makes the
    // naming below fail the same way.
    struct stat st;
    if (::fstatat(folder, name.empty() ? "." : name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        failure.fail(EEXIST);
        return finish();
    }
    if (!failure.check(errno == ENOENT)) return finish();

    // The bytes go into a file that has no name yet, or only a hidden
    // temporary one where the file system makes no unnamed files (the kernel
    // says EISDIR where it has no O_TMPFILE). It gets the name once whole and
    // synced, so that a failure or a kill part way never leaves a file cut
    // short there.
    std::string temp;
    int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) fd = createTempBeside(path, temp);
    if (!failure.check(fd >= 0)) return finish();

    bool ok = failure.check(writeAll(fd, lfToCrLf(text))) && failure.check(::fsync(fd) == 0);
    if (temp.empty()) {
        ok = ok && failure.check(nameUnnamed(fd, folder, name));
        // Some file systems report a full disk only when the file is closed.
        if (!failure.check(::close(fd) == 0) && ok) {
            ::unlinkat(folder, name.c_str(), 0);
            ok = false;
        }
    } else {
        if (!failure.check(::close(fd) == 0)) ok = false;
        ok = ok && failure.check(nameTemporary(temp, path));
        if (!ok) ::unlink(temp.c_str());
    }
    if (ok) syncFolderOf(path);
    return finish();
}

std::filesystem::path getAppDataFolder() {
    // Relative values are ignored, as the XDG base-directory rules ask: they
    // would make the settings depend on the working folder.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return std::filesystem::path(config) / "Zobrel";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::filesystem::path(home) / ".config" / "Zobrel";
    return {};
}

std::filesystem::path getUserDataFolder() {
    // As for the settings folder: relative values are ignored.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::filesystem::path(data) / "Zobrel";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::filesystem::path(home) / ".local" / "share" / "Zobrel";
    return {};
}
