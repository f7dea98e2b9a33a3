#include "SpoutShm.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "FaultGuard.h"

namespace spoutshm {

using layout::FrameSlot;
using layout::kBufferCount;
using layout::kHashMask;
using layout::kHeaderBytes;
using layout::packSize;
using layout::Registry;
using layout::SegmentHeader;

namespace {

constexpr const char* kRegistryEntry = "senders";
constexpr int kReadAttempts = 8;

// ---- messages -------------------------------------------------------------

struct WarningSink {
    std::mutex mutex;
    std::function<void(const std::string&)> handler;
    std::string last;
};

WarningSink& sink() {
    static WarningSink* s = new WarningSink;  // outlives static destructors that may still warn
    return *s;
}

void warn(const std::string& message) {
    WarningSink& s = sink();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (message == s.last) return;
    s.last = message;
    if (s.handler)
        s.handler(message);
    else
        std::fprintf(stderr, "spout: %s\n", message.c_str());
}

bool fail(std::string* why, const std::string& message) {
    if (why) *why = message;
    warn(message);
    return false;
}

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }
std::string sysError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

uint64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

// ---- file descriptors, mappings, locks ------------------------------------

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset();
            fd_ = o.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Only objects of this user that nobody else may open are trusted: anything
// else could have been planted to feed or spy on us.
bool trustworthy(int fd, struct stat& st, std::string& why) {
    if (fstat(fd, &st) != 0) {
        why = sysError("fstat");
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a shared-memory object";
        return false;
    }
    if (st.st_uid != geteuid()) {
        why = "owned by user " + std::to_string(st.st_uid) + ", not by us";
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
        why = std::string("mode ") + mode + " lets other users in";
        return false;
    }
    return true;
}

// Open-file-description locks: held per open object, not per process, and
// dropped by the kernel when the holder dies.
bool lockExclusive(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

bool lockedByOther(int fd) {
    struct flock fl {};
    fl.l_type = F_RDLCK;  // conflicts with the sender's write lock only
    fl.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

// ---- the folder ------------------------------------------------------------

enum class Found { Ok, Missing, Incomplete, Refused };

// The user's shared folder, open, so that every name below it is looked up in
// the folder that was checked even if somebody renames paths meanwhile. Only
// a folder that nobody else can enter keeps its names ours: in /dev/shm itself
// anyone could take a name first and so block a sender for good.
// create: make it (mode 0700) when it does not exist yet.
Found openFolder(bool create, Fd& out, std::string& why) {
    const std::string path = sharedFolder();
    bool made = false;
    if (create) {
        made = mkdir(path.c_str(), 0700) == 0;
        if (!made && errno != EEXIST) {
            why = "cannot make the folder of shared frames " + path + ": " + std::strerror(errno);
            return Found::Refused;
        }
    }
    Fd fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT) return Found::Missing;
        struct stat st {};
        if (errno == ELOOP || errno == ENOTDIR)
            why = lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? "it is a symbolic link"
                                                                       : "it is not a folder";
        else
            why = std::strerror(errno);
    } else {
        if (made) fchmod(fd.get(), 0700);  // the umask may only have narrowed it; make it exact
        struct stat st {};
        if (fstat(fd.get(), &st) != 0) {
            why = sysError("fstat");
        } else if (st.st_uid != geteuid()) {
            why = "it is owned by user " + std::to_string(st.st_uid) + ", not by us";
        } else if ((st.st_mode & 07777) != 0700) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
            why = std::string("its mode is ") + mode + ", not 0700";
        } else {
            out = std::move(fd);
            return Found::Ok;
        }
    }
    why = "refusing the folder of shared frames " + path + ": " + why +
          " (remove it, or set XDG_RUNTIME_DIR to a folder of your own)";
    return Found::Refused;
}

Fd openEntry(int folder, const std::string& entry, int flags, mode_t mode = 0) {
    return Fd(openat(folder, entry.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
}

std::string shownPath(const std::string& entry) {
    return sharedFolder() + "/" + entry;
}

// True while `entry` still refers to the object open as fd (nobody unlinked
// and re-created it in between).
bool sameObject(int folder, const std::string& entry, int fd) {
    struct stat a {}, b {};
    if (fstat(fd, &a) != 0) return false;
    Fd other = openEntry(folder, entry, O_RDONLY);
    if (!other || fstat(other.get(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Empty when the name is usable, else why not.
std::string nameProblem(std::string_view name) {
    if (name.empty()) return "a sender name cannot be empty";
    if (name.size() > kMaxNameBytes)
        return "a sender name of " + std::to_string(name.size()) + " bytes is longer than " +
               std::to_string(kMaxNameBytes);
    if (name.find('\0') != std::string_view::npos) return "a sender name cannot hold a NUL byte";
    return {};
}

std::string entryForHash(uint64_t hash) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%012llx", static_cast<unsigned long long>(hash & kHashMask));
    return hex;
}

// bufferBytes for a frame size, rounded to whole pages.
uint64_t bufferBytesFor(uint32_t width, uint32_t height) {
    const uint64_t bytes = uint64_t(width) * height * 4;
    return (bytes + kHeaderBytes - 1) / kHeaderBytes * kHeaderBytes;
}

// kHeaderBytes + kBufferCount * bufferBytes, or false when that overflows.
bool segmentBytes(uint64_t bufferBytes, uint64_t& total) {
    uint64_t buffers = 0;
    return !__builtin_mul_overflow(bufferBytes, uint64_t(kBufferCount), &buffers) &&
           !__builtin_add_overflow(buffers, uint64_t(kHeaderBytes), &total) && total <= SIZE_MAX;
}

// ---- objects cut short -----------------------------------------------------

// What happened to an object mapped at `mapped` bytes that lost pages, for a
// message: its size now, and whether the loss was caught by a fault while
// the mapping was `during` ("being read", ...) or, for null, by a look at the
// object's size first. A fault whose object has grown back since (truncated
// and restored by somebody) says so rather than naming two equal sizes.
std::string shrinkage(int fd, uint64_t mapped, const char* during) {
    struct stat st {};
    const std::string from = std::to_string(mapped) + " bytes";
    const std::string when = during ? std::string(" while ") + during : std::string();
    if (fstat(fd, &st) != 0) return "shrank from " + from + when + " (" + sysError("fstat") + ")";
    const std::string now = std::to_string(st.st_size) + " bytes";
    if (uint64_t(st.st_size) < mapped) return "shrank from " + from + " to " + now + when;
    return "was cut short" + when + " and has grown back to " + now + " since";
}

// ---- the registry ---------------------------------------------------------

// The user's registry, mapped. Another program of the user may truncate it
// at any moment (senders never do), so every access to the table runs under
// the fault guard and is followed by a look at its size. A registry found cut
// short is refused for the rest of this object's life, with a warning; the
// next RegistryMap sizes it again and starts over.
class RegistryMap {
public:
    // Opens (making them if need be) the user's shared folder and its registry.
    RegistryMap() {
        std::string why;
        if (openFolder(true, folder_, why) != Found::Ok) {
            refuse(why);
            return;
        }
        const std::string name = shownPath(kRegistryEntry);
        fd_ = openEntry(folder_.get(), kRegistryEntry, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd_)
            fchmod(fd_.get(), 0600);  // the umask may only have narrowed it; make it exact
        else if (errno == EEXIST)
            fd_ = openEntry(folder_.get(), kRegistryEntry, O_RDWR);
        if (!fd_) {
            refuse("cannot open the sender registry " + name + ": " + std::strerror(errno));
            return;
        }
        struct stat st {};
        if (!trustworthy(fd_.get(), st, why)) {
            refuse("refusing the sender registry " + name + ": " + why);
            return;
        }
        // Zero bytes are an empty registry, so sizing it is all the set-up it
        // needs, and sizing it twice is harmless.
        if (st.st_size < off_t(sizeof(Registry)) && ftruncate(fd_.get(), sizeof(Registry)) != 0) {
            refuse("cannot size the sender registry " + name + ": " + std::strerror(errno));
            return;
        }
        void* map = mmap(nullptr, sizeof(Registry), PROT_READ | PROT_WRITE, MAP_SHARED, fd_.get(), 0);
        if (map == MAP_FAILED) {
            refuse("cannot map the sender registry " + name + ": " + std::strerror(errno));
            return;
        }
        map_ = static_cast<Registry*>(map);
        uint32_t magic = 0;
        if (!access([&] { map_->magic.compare_exchange_strong(magic, layout::kRegistryMagic); })) return;
        if (magic != 0 && magic != layout::kRegistryMagic) {
            refuse("refusing the sender registry " + name + ": it has an unknown layout");
            return;
        }
        usable_ = true;
    }
    ~RegistryMap() {
        if (map_) munmap(map_, sizeof(Registry));
    }
    RegistryMap(const RegistryMap&) = delete;
    RegistryMap& operator=(const RegistryMap&) = delete;

    // Open, of a known layout, and not found cut short so far.
    bool usable() const { return usable_; }
    // The folder the registry is in, open while the registry is usable.
    int folder() const { return folder_.get(); }
    // Why the registry is not usable (also passed to the warning handler).
    const std::string& problem() const { return problem_; }

    // Each of these is false when the registry is not usable or turns out to
    // be cut short (then problem() says so).
    bool readSlots(uint64_t (&words)[kMaxSenders]) {
        return access([&] {
            for (int i = 0; i < kMaxSenders; ++i) words[i] = map_->slots[i].load();
        });
    }
    // Frees slot index if it still holds word.
    bool freeSlot(int index, uint64_t word) {
        const uint64_t freed = ((word >> 48) + 1) << 48;
        return access([&] { map_->slots[index].compare_exchange_strong(word, freed); });
    }
    // Takes a free slot for hash; index is -1 when all are taken.
    bool claimSlot(uint64_t hash, int& index, uint64_t& word) {
        index = -1;
        return access([&] {
            for (int i = 0; i < kMaxSenders && index < 0; ++i) {
                uint64_t seen = map_->slots[i].load();
                if ((seen & kHashMask) != 0) continue;
                const uint64_t claimed = (((seen >> 48) + 1) << 48) | hash;
                if (map_->slots[i].compare_exchange_strong(seen, claimed)) {
                    index = i;
                    word = claimed;
                }
            }
        });
    }
    // Strictly increasing across processes, and still later than older senders
    // if the registry was removed and made again: the monotonic clock.
    bool nextOrder(uint64_t& order) {
        return access([&] {
            uint64_t last = map_->lastOrder.load();
            do {
                order = std::max(nowNs(), last + 1);
            } while (!map_->lastOrder.compare_exchange_weak(last, order));
        });
    }

private:
    void refuse(const std::string& message) {
        usable_ = false;
        problem_ = message;
        warn(message);
    }

    // Runs f on the mapping under the fault guard, then checks that the
    // object still holds the whole table (a cut inside its page loses no
    // page, only the entries past the cut).
    template <class F>
    bool access(F&& f) {
        if (!map_ || cut_) return false;
        struct stat st {};
        if (detail::guarded(map_, sizeof(Registry), f) && fstat(fd_.get(), &st) == 0 &&
            uint64_t(st.st_size) >= sizeof(Registry))
            return true;
        cut_ = true;
        refuse("the sender registry " + shownPath(kRegistryEntry) + " " +
               shrinkage(fd_.get(), sizeof(Registry), "being used") +
               " (senders never shrink it: another program cut it short); the next listing tries again");
        return false;
    }

    Fd folder_;
    Fd fd_;
    std::string problem_;
    Registry* map_ = nullptr;
    bool usable_ = false;
    bool cut_ = false;  // found cut short: never touched again
};

// ---- segments -------------------------------------------------------------

// An open, trusted, mapped segment whose header has been checked against the
// object's size. The header is mapped read-only: readers never write.
struct Segment {
    Fd fd;
    const void* map = nullptr;
    std::size_t mapBytes = 0;

    Segment() = default;
    Segment(Segment&& o) noexcept : fd(std::move(o.fd)), map(o.map), mapBytes(o.mapBytes) {
        o.map = nullptr;
        o.mapBytes = 0;
    }
    ~Segment() { close(); }
    Segment& operator=(Segment&&) = delete;
    void close() {
        unmap();
        fd.reset();
    }
    void unmap() {
        if (map) munmap(const_cast<void*>(map), mapBytes);
        map = nullptr;
        mapBytes = 0;
    }
    const SegmentHeader* header() const { return static_cast<const SegmentHeader*>(map); }

    bool mapAll(std::string& why) {
        struct stat st {};
        if (fstat(fd.get(), &st) != 0) {
            why = sysError("fstat");
            return false;
        }
        if (st.st_size < off_t(kHeaderBytes)) {
            why = "the object (" + std::to_string(st.st_size) + " bytes) is smaller than its header";
            return false;
        }
        if (uint64_t(st.st_size) == mapBytes) return true;
        void* m = mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_SHARED, fd.get(), 0);
        if (m == MAP_FAILED) {
            why = sysError("mmap");
            return false;
        }
        unmap();
        map = m;
        mapBytes = std::size_t(st.st_size);
        return true;
    }

    // Maps at least `bytes`, following a sender that grew the object.
    bool ensureMapped(uint64_t bytes, std::string& why) {
        if (bytes <= mapBytes) return true;
        if (!mapAll(why)) return false;
        if (bytes <= mapBytes) return true;
        why = "its buffers (" + std::to_string(bytes) + " bytes) exceed the object (" +
              std::to_string(mapBytes) + " bytes)";
        return false;
    }
};

// Empty when an announced size (width << 32 | height) is a frame size that
// fits pixel buffers of bufferBytes each, else why not. total is then the
// size of a segment with such buffers, which its object must reach.
std::string sizeProblem(uint64_t size, uint64_t bufferBytes, uint64_t& total) {
    const uint32_t width = uint32_t(size >> 32), height = uint32_t(size);
    const std::string shown = "its size " + std::to_string(width) + "x" + std::to_string(height);
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension)
        return shown + " is out of range";
    if (uint64_t(width) * height * 4 > bufferBytes) return shown + " exceeds its buffers";
    if (!segmentBytes(bufferBytes, total)) return "its buffer size overflows";
    return {};
}

// What a segment's header says, read in one guarded pass: the checks and the
// copies made from it never touch the mapping again.
struct HeaderCopy {
    uint32_t magic = 0, version = 0, headerBytes = 0, bufferCount = 0, nameLength = 0;
    int32_t pid = 0;
    uint64_t order = 0, size = 0, bufferBytes = 0;
    char name[kMaxNameBytes + 1] = {};
};

// False when the object lost the header's pages under us.
bool copyHeader(const Segment& seg, HeaderCopy& c) {
    const SegmentHeader* h = seg.header();
    return detail::guarded(seg.map, seg.mapBytes, [&] {
        c.magic = h->magic.load(std::memory_order_acquire);
        c.version = h->version;
        c.headerBytes = h->headerBytes;
        c.bufferCount = h->bufferCount;
        c.nameLength = h->nameLength;
        c.pid = h->pid;
        c.order = h->order;
        std::memcpy(c.name, h->name, sizeof c.name);
        // The announced size first: the sender stores it after growing the
        // buffers, so a new size is never seen with the old buffer size.
        c.size = h->size.load(std::memory_order_acquire);
        c.bufferBytes = h->bufferBytes.load(std::memory_order_acquire);
    });
}

Found checkHeader(Segment& seg, HeaderCopy& h, std::string& why) {
    if (!copyHeader(seg, h)) {
        why = "it shrank below its header while being read";
        return Found::Refused;
    }
    if (h.magic == 0) return Found::Incomplete;
    if (h.magic != layout::kSegmentMagic || h.version != layout::kVersion) {
        why = "unknown layout";
        return Found::Refused;
    }
    if (h.headerBytes != kHeaderBytes || h.bufferCount != kBufferCount) {
        why = "its header does not describe this layout";
        return Found::Refused;
    }
    if (h.nameLength > kMaxNameBytes || h.name[h.nameLength] != '\0' || std::strlen(h.name) != h.nameLength) {
        why = "its name is malformed";
        return Found::Refused;
    }
    uint64_t total = 0;
    why = sizeProblem(h.size, h.bufferBytes, total);
    if (!why.empty() || !seg.ensureMapped(total, why)) return Found::Refused;
    return Found::Ok;
}

// Opens and checks the segment under one entry of the folder. seg.fd stays
// open on every result but Missing, so that the caller can still ask whether
// it is locked.
Found openSegment(int folder, const std::string& entry, Segment& seg, HeaderCopy& header, std::string& why) {
    seg.fd = openEntry(folder, entry, O_RDONLY);
    if (!seg.fd) {
        if (errno == ENOENT) return Found::Missing;
        why = sysError("open");
        return Found::Refused;
    }
    struct stat st {};
    if (!trustworthy(seg.fd.get(), st, why)) return Found::Refused;
    if (!seg.mapAll(why)) return Found::Refused;
    return checkHeader(seg, header, why);
}

enum class Removal { Removed, Alive, Missing, NotOurs };

// Removes the segment under `entry` if no live sender holds it. Whoever
// unlinks must hold the lock, so two removers (or a remover and a sender
// starting under the same name) cannot unlink each other's objects.
Removal removeIfDead(int folder, const std::string& entry) {
    Fd fd = openEntry(folder, entry, O_RDWR);
    if (!fd) return errno == ENOENT ? Removal::Missing : Removal::NotOurs;
    struct stat st {};
    std::string why;
    if (!trustworthy(fd.get(), st, why)) return Removal::NotOurs;
    if (!lockExclusive(fd.get())) return Removal::Alive;
    if (!sameObject(folder, entry, fd.get())) return Removal::Missing;
    unlinkat(folder, entry.c_str(), 0);
    return Removal::Removed;
}

}  // namespace

// ---- names ----------------------------------------------------------------

uint64_t layout::nameHash(std::string_view name) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    h = (h ^ (h >> 48)) & kHashMask;
    return h == 0 ? 1 : h;
}

std::string sharedFolder() {
    // Relative values are to be ignored, as for every XDG variable.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/zb-spout-v1";
    // /dev/shm is memory, as the runtime folder is; only this name in it can
    // be taken by others, and then it is refused with a message saying so.
    return "/dev/shm/zb-spout-v1." + std::to_string(geteuid());
}

std::string segmentPath(std::string_view senderName) {
    return shownPath(entryForHash(layout::nameHash(senderName)));
}

std::string registryPath() {
    return shownPath(kRegistryEntry);
}

void setWarningHandler(std::function<void(const std::string&)> handler) {
    WarningSink& s = sink();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.handler = std::move(handler);
    s.last.clear();
}

// ---- discovery ------------------------------------------------------------

std::vector<SenderInfo> listSenders() {
    std::vector<SenderInfo> out;
    RegistryMap registry;
    uint64_t words[kMaxSenders] = {};
    if (!registry.usable() || !registry.readSlots(words)) return out;
    // From here on the listing works from this copy. A registry cut short
    // meanwhile only stops the sweep (freeSlot then does nothing); the
    // senders found are still checked against their own segments.
    std::vector<uint64_t> seen;
    for (int i = 0; i < kMaxSenders; ++i) {
        const uint64_t word = words[i];
        const uint64_t hash = word & kHashMask;
        if (hash == 0) continue;
        // A sender that restarted before its dead predecessor was swept has two
        // slots for one segment. Everyone keeps the first, so none drops both.
        if (std::find(seen.begin(), seen.end(), hash) != seen.end()) {
            registry.freeSlot(i, word);
            continue;
        }
        const std::string entry = entryForHash(hash);
        Segment seg;
        HeaderCopy h;
        std::string why;
        const Found found = openSegment(registry.folder(), entry, seg, h, why);
        if (found == Found::Missing) {
            registry.freeSlot(i, word);
            continue;
        }
        if (!lockedByOther(seg.fd.get())) {
            // Its sender is gone. Free the slot first, so that nobody lists it
            // while the segment is being removed.
            registry.freeSlot(i, word);
            seg.close();
            removeIfDead(registry.folder(), entry);
            continue;
        }
        if (found != Found::Ok) {
            if (found == Found::Refused) warn("refusing shared frames " + shownPath(entry) + ": " + why);
            continue;
        }
        if (layout::nameHash(h.name) != hash) {
            warn("refusing shared frames " + shownPath(entry) + ": its name does not belong there");
            continue;
        }
        seen.push_back(hash);
        out.push_back({h.name, h.order, uint32_t(h.size >> 32), uint32_t(h.size), h.pid});
    }
    std::sort(out.begin(), out.end(), [](const SenderInfo& a, const SenderInfo& b) { return a.order < b.order; });
    return out;
}

bool findActiveSender(SenderInfo& out) {
    std::vector<SenderInfo> senders = listSenders();
    if (senders.empty()) return false;
    out = senders.back();
    return true;
}

// ---- Sender ---------------------------------------------------------------

std::unique_ptr<Sender> Sender::create(std::string_view name, uint32_t width, uint32_t height,
                                       std::string* why) {
    if (std::string problem = nameProblem(name); !problem.empty()) {
        fail(why, problem);
        return nullptr;
    }
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension) {
        fail(why, "sender " + quoted(name) + ": size " + std::to_string(width) + "x" + std::to_string(height) +
                      " is out of range");
        return nullptr;
    }
    RegistryMap registry;
    if (!registry.usable()) {
        fail(why, "sender " + quoted(name) + ": " + registry.problem());
        return nullptr;
    }
    listSenders();  // sweeps dead senders, which may free our name or a slot

    std::unique_ptr<Sender> s(new Sender);
    s->name_ = std::string(name);
    s->object_ = entryForHash(layout::nameHash(name));
    s->folder_ =
        fcntl(registry.folder(), F_DUPFD_CLOEXEC, 0);  // to remove the segment from where it was made
    if (s->folder_ < 0) {
        fail(why, "sender " + quoted(name) + ": " + sysError("dup"));
        return nullptr;
    }
    const std::string shown = shownPath(s->object_);
    const uint64_t bufferBytes = bufferBytesFor(width, height);
    uint64_t total = 0;
    segmentBytes(bufferBytes, total);  // cannot overflow within kMaxDimension

    Fd fd;
    int busy = 0;
    for (int attempt = 0; attempt < 16 && !fd; ++attempt) {
        Fd created = openEntry(s->folder_, s->object_, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (!created) {
            if (errno != EEXIST) {
                fail(why, "sender " + quoted(name) + ": " + shown + ": " + std::strerror(errno));
                return nullptr;
            }
            // The name is taken; take it over only from a dead sender.
            const Removal r = removeIfDead(s->folder_, s->object_);
            if (r == Removal::NotOurs) {
                fail(why, "sender " + quoted(name) + ": " + shown + " exists and is not ours");
                return nullptr;
            }
            // A remover holds the lock for microseconds, a live sender for good.
            if (r == Removal::Alive && ++busy >= 3) {
                fail(why, "a sender named " + quoted(name) + " is already running");
                return nullptr;
            }
            if (r == Removal::Alive) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        fchmod(created.get(), 0600);
        // Between creating and locking, a remover may have taken the empty
        // object for a dead one and unlinked it: then start again.
        if (!lockExclusive(created.get()) || !sameObject(s->folder_, s->object_, created.get())) continue;
        fd = std::move(created);
    }
    if (!fd) {
        fail(why, "sender " + quoted(name) + ": could not claim " + shown);
        return nullptr;
    }
    auto unlinkOnError = [&](const std::string& message) {
        unlinkat(s->folder_, s->object_.c_str(), 0);
        fail(why, "sender " + quoted(name) + ": " + message);
        return nullptr;
    };
    // Reserve the memory now: a full /dev/shm must fail here, not kill the
    // sender with SIGBUS on its first write.
    if (int err = posix_fallocate(fd.get(), 0, off_t(total)); err != 0)
        return unlinkOnError("cannot reserve " + std::to_string(total) + " bytes: " + std::strerror(err));
    void* map = mmap(nullptr, std::size_t(total), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (map == MAP_FAILED) return unlinkOnError(sysError("mmap"));
    s->fd_ = fd.release();
    s->map_ = map;
    s->mapBytes_ = std::size_t(total);
    s->bufferBytes_ = bufferBytes;
    s->width_ = width;
    s->height_ = height;

    uint64_t order = 0;
    if (!registry.nextOrder(order)) {
        fail(why, "sender " + quoted(name) + ": " + registry.problem());
        return nullptr;  // the destructor removes the segment
    }
    auto* h = static_cast<SegmentHeader*>(map);
    const pid_t pid = getpid();
    if (!detail::guarded(map, s->mapBytes_, [&] {
            h->version = layout::kVersion;
            h->headerBytes = kHeaderBytes;
            h->bufferCount = kBufferCount;
            h->pid = pid;
            h->nameLength = uint32_t(name.size());
            std::memcpy(h->name, name.data(), name.size());
            h->name[name.size()] = '\0';
            h->bufferBytes.store(bufferBytes);
            h->size.store(packSize(width, height));
            h->latest.store(0);
            h->order = order;
            h->magic.store(layout::kSegmentMagic, std::memory_order_release);
        })) {
        fail(why, "sender " + quoted(name) + ": its shared memory " + shrinkage(s->fd_, total, "being made") +
                      " (another program cut it short)");
        return nullptr;
    }

    if (!registry.claimSlot(layout::nameHash(name), s->slot_, s->slotWord_)) {
        fail(why, "sender " + quoted(name) + ": " + registry.problem());
        return nullptr;
    }
    if (s->slot_ < 0) {
        fail(why, "sender " + quoted(name) + ": " + std::to_string(kMaxSenders) + " senders are running already");
        return nullptr;  // the destructor removes the segment
    }
    return s;
}

Sender::~Sender() {
    if (slot_ >= 0) {
        RegistryMap registry;
        if (registry.usable()) registry.freeSlot(slot_, slotWord_);
    }
    // We hold the lock, so nobody else can have replaced the object; the check
    // only guards against a user who removed it by hand.
    if (fd_ >= 0 && sameObject(folder_, object_, fd_)) unlinkat(folder_, object_.c_str(), 0);
    if (map_) munmap(map_, mapBytes_);
    if (fd_ >= 0) ::close(fd_);  // drops the lock: receivers now see the sender gone
    if (folder_ >= 0) ::close(folder_);
}

// Another program cut the segment short under us: said once, and from then
// on this sender writes nothing (its readers refuse the segment anyway).
bool Sender::cutShort() {
    if (!cut_)
        warn("sender " + quoted(name_) + " stops: its shared memory " +
             shrinkage(fd_, mapBytes_, "being written") +
             " (senders never shrink it: another program cut it short)");
    cut_ = true;
    return false;
}

bool Sender::grow(uint64_t bufferBytes) {
    uint64_t total = 0;
    segmentBytes(bufferBytes, total);
    auto* h = static_cast<SegmentHeader*>(map_);
    // The buffers move when their size changes: no frame in them stays valid.
    if (!detail::guarded(map_, mapBytes_, [&] {
            for (FrameSlot& slot : h->frames) {
                const uint64_t seq = slot.seq.load(std::memory_order_relaxed);
                if ((seq & 1) == 0) slot.seq.store(seq + 1, std::memory_order_relaxed);
            }
            h->latest.store(0, std::memory_order_relaxed);
        }))
        return cutShort();
    std::atomic_thread_fence(std::memory_order_release);
    if (int err = posix_fallocate(fd_, 0, off_t(total)); err != 0) {
        warn("sender " + quoted(name_) + ": cannot grow to " + std::to_string(total) + " bytes: " + std::strerror(err));
        return false;
    }
    void* map = mremap(map_, mapBytes_, std::size_t(total), MREMAP_MAYMOVE);
    if (map == MAP_FAILED) {
        warn("sender " + quoted(name_) + ": " + sysError("mremap"));
        return false;
    }
    map_ = map;
    mapBytes_ = std::size_t(total);
    bufferBytes_ = bufferBytes;
    h = static_cast<SegmentHeader*>(map_);
    if (!detail::guarded(map_, mapBytes_,
                         [&] { h->bufferBytes.store(bufferBytes, std::memory_order_release); }))
        return cutShort();
    return true;
}

bool Sender::resize(uint32_t width, uint32_t height) {
    if (cut_) return false;
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension) {
        warn("sender " + quoted(name_) + ": size " + std::to_string(width) + "x" + std::to_string(height) +
             " is out of range");
        return false;
    }
    if (width == width_ && height == height_) return true;
    const uint64_t needed = uint64_t(width) * height * 4;
    if (needed > bufferBytes_ && !grow(bufferBytesFor(width, height))) return false;
    auto* h = static_cast<SegmentHeader*>(map_);
    if (!detail::guarded(map_, mapBytes_, [&] {
            h->latest.store(0, std::memory_order_release);
            h->size.store(packSize(width, height), std::memory_order_release);
        }))
        return cutShort();
    width_ = width;
    height_ = height;
    return true;
}

bool Sender::send(const uint8_t* rgba, uint32_t width, uint32_t height, bool flip) {
    const uint64_t sentNs = nowNs();
    if (!rgba || !resize(width, height)) return false;
    auto* h = static_cast<SegmentHeader*>(map_);
    const uint64_t frame = frame_ + 1;
    const uint32_t index = uint32_t(frame % kBufferCount);
    const std::size_t row = std::size_t(width) * 4;
    // Our own idea of the buffer size, not the header's: nobody can make us
    // write outside the mapping.
    uint8_t* dst = static_cast<uint8_t*>(map_) + kHeaderBytes + index * bufferBytes_;
    if (!detail::guarded(map_, mapBytes_, [&] {
            FrameSlot& slot = h->frames[index];
            uint64_t seq = slot.seq.load(std::memory_order_relaxed);
            if ((seq & 1) == 0) slot.seq.store(++seq, std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_release);
            if (!flip) {
                std::memcpy(dst, rgba, row * height);
            } else {
                for (uint32_t y = 0; y < height; ++y)
                    std::memcpy(dst + row * y, rgba + row * (height - 1 - y), row);
            }
            slot.size.store(packSize(width, height), std::memory_order_relaxed);
            slot.frame.store(frame, std::memory_order_relaxed);
            slot.sentNs.store(sentNs, std::memory_order_relaxed);
            slot.seq.store(seq + 1, std::memory_order_release);
            h->latest.store(frame, std::memory_order_release);
        }))
        return cutShort();
    frame_ = frame;
    return true;
}

// ---- Reader ---------------------------------------------------------------

std::unique_ptr<Reader> Reader::open(std::string_view name, std::string* why) {
    if (std::string problem = nameProblem(name); !problem.empty()) {
        if (why) *why = problem;
        return nullptr;
    }
    std::string reason;
    Fd folder;
    const Found place = openFolder(false, folder, reason);
    if (place == Found::Refused) {
        fail(why, reason);
        return nullptr;
    }
    const std::string entry = entryForHash(layout::nameHash(name));
    Segment seg;
    HeaderCopy header;
    const Found found =
        place == Found::Ok ? openSegment(folder.get(), entry, seg, header, reason) : Found::Missing;
    if (found == Found::Missing || found == Found::Incomplete) {
        if (why) *why = "no sender named " + quoted(name);
        return nullptr;
    }
    if (found == Found::Ok && std::string_view(header.name) != name) reason = "it belongs to another name";
    if (found == Found::Refused || !reason.empty()) {
        fail(why, "refusing shared frames " + shownPath(entry) + " for " + quoted(name) + ": " + reason);
        return nullptr;
    }
    if (!lockedByOther(seg.fd.get())) {
        if (why) *why = "the sender named " + quoted(name) + " has stopped";
        return nullptr;
    }
    std::unique_ptr<Reader> r(new Reader);
    r->name_ = std::string(name);
    r->fd_ = seg.fd.release();
    r->map_ = seg.map;
    r->mapBytes_ = seg.mapBytes;
    seg.map = nullptr;
    return r;
}

Reader::~Reader() {
    if (map_) munmap(const_cast<void*>(map_), mapBytes_);
    if (fd_ >= 0) ::close(fd_);
}

bool Reader::senderAlive() const { return lockedByOther(fd_); }

Reader::Status Reader::refuse(const std::string& why) const {
    refused_ = true;
    warn("refusing the frames of sender " + quoted(name_) + ": " + why);
    return Status::Refused;
}

// Senders only grow their objects; one that shrinks it takes pages of our
// mapping away. Said once, and from then on this reader reads nothing.
// during: what the reader was doing when a fault caught the loss; null when
// a look at the object's size found it.
Reader::Status Reader::shrunk(const char* during) const {
    return refuse("its shared memory " + shrinkage(fd_, mapBytes_, during));
}

bool Reader::senderSize(uint32_t& width, uint32_t& height) const {
    const auto* h = static_cast<const SegmentHeader*>(map_);
    uint64_t size = 0, bufferBytes = 0;
    if (refused_) return false;
    // The size decides what the caller allocates, so it is checked on every
    // call as at connection: against the buffers, and those against the
    // object. The size first: a sender grows its object and then its buffers
    // before it announces a size that needs them.
    if (!detail::guarded(map_, mapBytes_, [&] {
            size = h->size.load(std::memory_order_acquire);
            bufferBytes = h->bufferBytes.load(std::memory_order_acquire);
        })) {
        shrunk("being read");
        return false;
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0) {
        refuse(sysError("fstat"));
        return false;
    }
    // A shrunk object's zeroed tail would read as 0x0.
    if (uint64_t(st.st_size) < mapBytes_) {
        shrunk(nullptr);
        return false;
    }
    uint64_t total = 0;
    std::string why = sizeProblem(size, bufferBytes, total);
    if (why.empty() && total > uint64_t(st.st_size))
        why = "its buffers (" + std::to_string(total) + " bytes) exceed the object (" +
              std::to_string(st.st_size) + " bytes)";
    if (!why.empty()) {
        refuse(why);
        return false;
    }
    width = uint32_t(size >> 32);
    height = uint32_t(size);
    return true;
}

uint64_t Reader::latestFrame() const {
    const auto* h = static_cast<const SegmentHeader*>(map_);
    uint64_t latest = 0;
    if (refused_) return 0;
    if (!detail::guarded(map_, mapBytes_, [&] { latest = h->latest.load(std::memory_order_acquire); }))
        shrunk("being read");
    return latest;
}

bool Reader::remap(std::size_t bytes) {
    void* m = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd_, 0);
    if (m == MAP_FAILED) return false;
    munmap(const_cast<void*>(map_), mapBytes_);
    map_ = m;
    mapBytes_ = bytes;
    return true;
}

Reader::Status Reader::read(const std::function<void(const FrameView&)>& consume) {
    if (refused_) return Status::Refused;
    if (!senderAlive()) return Status::Gone;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        // The size first: a shrink seen here is refused before any access.
        // One that comes later is caught by the guards below.
        struct stat st {};
        if (fstat(fd_, &st) != 0) return refuse(sysError("fstat"));
        if (uint64_t(st.st_size) < mapBytes_) return shrunk(nullptr);

        const auto* h = static_cast<const SegmentHeader*>(map_);
        uint64_t latest = 0, seq = 0, size = 0, frame = 0, sentNs = 0, bufferBytes = 0;
        uint32_t index = 0;
        const bool read = detail::guarded(map_, mapBytes_, [&] {
            latest = h->latest.load(std::memory_order_acquire);
            index = uint32_t(latest % kBufferCount);
            const FrameSlot& slot = h->frames[index];
            seq = slot.seq.load(std::memory_order_acquire);
            size = slot.size.load(std::memory_order_relaxed);
            frame = slot.frame.load(std::memory_order_relaxed);
            sentNs = slot.sentNs.load(std::memory_order_relaxed);
            bufferBytes = h->bufferBytes.load(std::memory_order_relaxed);
        });
        if (!read) return shrunk("being read");
        if (latest == 0) return Status::NoFrame;
        if (seq & 1) continue;  // being written, or emptied by a resize
        const uint32_t width = uint32_t(size >> 32), height = uint32_t(size);

        // Check what the slot claims before touching a pixel. A claim that
        // fails only because a write raced us is retried; one that fails on a
        // quiet slot is a lie.
        uint64_t offset = 0, end = 0;
        bool fits = width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
                    uint64_t(width) * height * 4 <= bufferBytes &&
                    !__builtin_mul_overflow(uint64_t(index), bufferBytes, &offset) &&
                    !__builtin_add_overflow(offset, uint64_t(kHeaderBytes), &offset) &&
                    !__builtin_add_overflow(offset, uint64_t(width) * height * 4, &end);
        if (fits && end > mapBytes_) {
            fits = uint64_t(st.st_size) >= end && remap(std::size_t(st.st_size));
            h = static_cast<const SegmentHeader*>(map_);
        }
        const auto seqNow = [&](uint64_t& now) {
            return detail::guarded(map_, mapBytes_, [&] {
                std::atomic_thread_fence(std::memory_order_acquire);
                now = h->frames[index].seq.load(std::memory_order_relaxed);
            });
        };
        uint64_t after = 0;
        if (!fits) {
            if (!seqNow(after)) return shrunk("being read");
            if (after != seq) continue;
            warn("refusing a frame of sender " + quoted(name_) + ": its size " + std::to_string(width) + "x" +
                 std::to_string(height) + " does not fit its buffers");
            return Status::Refused;
        }
        // Into memory of our own, so that neither consume nor whatever it
        // hands the pixels to (a GL driver) can fault on a shrinking object.
        const std::size_t bytes = std::size_t(width) * height * 4;
        if (pixels_.size() < bytes) pixels_.resize(bytes);
        if (!detail::guardedCopy(pixels_.data(), static_cast<const uint8_t*>(map_) + offset, bytes))
            return shrunk("its frame was being copied");
        if (!seqNow(after)) return shrunk("being read");
        if (after != seq) continue;
        consume({pixels_.data(), width, height, frame, sentNs});
        return Status::Ok;
    }
    return Status::Torn;
}

}  // namespace spoutshm
