#include "SpoutShm.h"

#include <fcntl.h>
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

namespace spoutshm {

using layout::FrameSlot;
using layout::kBufferCount;
using layout::kHashMask;
using layout::kHeaderBytes;
using layout::packSize;
using layout::Registry;
using layout::SegmentHeader;

namespace {

constexpr const char* kPrefix = "/zb-spout-v1.";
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

// True while `name` still refers to the object open as fd (nobody unlinked
// and re-created it in between).
bool sameObject(const std::string& name, int fd) {
    struct stat a {}, b {};
    if (fstat(fd, &a) != 0) return false;
    Fd other(shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0));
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

std::string objectForHash(uint64_t hash) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%012llx", static_cast<unsigned long long>(hash & kHashMask));
    return kPrefix + std::to_string(geteuid()) + "." + hex;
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

// ---- the registry ---------------------------------------------------------

class RegistryMap {
public:
    RegistryMap() {
        const std::string name = registryObjectName();
        Fd fd(shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd)
            fchmod(fd.get(), 0600);  // the umask may only have narrowed it; make it exact
        else if (errno == EEXIST)
            fd = Fd(shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0));
        if (!fd) {
            warn("cannot open the sender registry " + name + ": " + std::strerror(errno));
            return;
        }
        struct stat st {};
        std::string why;
        if (!trustworthy(fd.get(), st, why)) {
            warn("refusing the sender registry " + name + ": " + why);
            return;
        }
        // Zero bytes are an empty registry, so sizing it is all the set-up it
        // needs, and sizing it twice is harmless.
        if (st.st_size < off_t(sizeof(Registry)) && ftruncate(fd.get(), sizeof(Registry)) != 0) {
            warn("cannot size the sender registry " + name + ": " + std::strerror(errno));
            return;
        }
        void* map = mmap(nullptr, sizeof(Registry), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
        if (map == MAP_FAILED) {
            warn("cannot map the sender registry " + name + ": " + std::strerror(errno));
            return;
        }
        auto* reg = static_cast<Registry*>(map);
        uint32_t magic = 0;
        reg->magic.compare_exchange_strong(magic, layout::kRegistryMagic);
        if (magic != 0 && magic != layout::kRegistryMagic) {
            warn("refusing the sender registry " + name + ": it has an unknown layout");
            munmap(map, sizeof(Registry));
            return;
        }
        reg_ = reg;
    }
    ~RegistryMap() {
        if (reg_) munmap(reg_, sizeof(Registry));
    }
    RegistryMap(const RegistryMap&) = delete;
    RegistryMap& operator=(const RegistryMap&) = delete;

    Registry* get() const { return reg_; }

    // Strictly increasing across processes, and still later than older senders
    // if the registry was removed and made again: the monotonic clock.
    uint64_t nextOrder() {
        uint64_t last = reg_->lastOrder.load();
        uint64_t next = 0;
        do {
            next = std::max(nowNs(), last + 1);
        } while (!reg_->lastOrder.compare_exchange_weak(last, next));
        return next;
    }

private:
    Registry* reg_ = nullptr;
};

void freeSlot(Registry* reg, int index, uint64_t word) {
    const uint64_t freed = ((word >> 48) + 1) << 48;
    reg->slots[index].compare_exchange_strong(word, freed);
}

// ---- segments -------------------------------------------------------------

enum class Found { Ok, Missing, Incomplete, Refused };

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

Found checkHeader(Segment& seg, std::string& why) {
    const SegmentHeader* h = seg.header();
    const uint32_t magic = h->magic.load(std::memory_order_acquire);
    if (magic == 0) return Found::Incomplete;
    if (magic != layout::kSegmentMagic || h->version != layout::kVersion) {
        why = "unknown layout";
        return Found::Refused;
    }
    if (h->headerBytes != kHeaderBytes || h->bufferCount != kBufferCount) {
        why = "its header does not describe this layout";
        return Found::Refused;
    }
    if (h->nameLength > kMaxNameBytes || h->name[h->nameLength] != '\0' ||
        std::strlen(h->name) != h->nameLength) {
        why = "its name is malformed";
        return Found::Refused;
    }
    // The announced size first: the sender stores it after growing the buffers,
    // so a new size is never seen with the old buffer size.
    const uint64_t size = h->size.load(std::memory_order_acquire);
    const uint64_t bufferBytes = h->bufferBytes.load(std::memory_order_acquire);
    const uint32_t width = uint32_t(size >> 32), height = uint32_t(size);
    uint64_t total = 0;
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension) {
        why = "its size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
        return Found::Refused;
    }
    if (uint64_t(width) * height * 4 > bufferBytes) {
        why = "its size " + std::to_string(width) + "x" + std::to_string(height) + " exceeds its buffers";
        return Found::Refused;
    }
    if (!segmentBytes(bufferBytes, total)) {
        why = "its buffer size overflows";
        return Found::Refused;
    }
    if (!seg.ensureMapped(total, why)) return Found::Refused;
    return Found::Ok;
}

// Opens and checks the segment of one object name. seg.fd stays open on every
// result but Missing, so that the caller can still ask whether it is locked.
Found openSegment(const std::string& object, Segment& seg, std::string& why) {
    seg.fd = Fd(shm_open(object.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (!seg.fd) {
        if (errno == ENOENT) return Found::Missing;
        why = sysError("shm_open");
        return Found::Refused;
    }
    struct stat st {};
    if (!trustworthy(seg.fd.get(), st, why)) return Found::Refused;
    if (!seg.mapAll(why)) return Found::Refused;
    return checkHeader(seg, why);
}

enum class Removal { Removed, Alive, Missing, NotOurs };

// Removes the segment under `object` if no live sender holds it. Whoever
// unlinks must hold the lock, so two removers (or a remover and a sender
// starting under the same name) cannot unlink each other's objects.
Removal removeIfDead(const std::string& object) {
    Fd fd(shm_open(object.c_str(), O_RDWR | O_CLOEXEC, 0));
    if (!fd) return errno == ENOENT ? Removal::Missing : Removal::NotOurs;
    struct stat st {};
    std::string why;
    if (!trustworthy(fd.get(), st, why)) return Removal::NotOurs;
    if (!lockExclusive(fd.get())) return Removal::Alive;
    if (!sameObject(object, fd.get())) return Removal::Missing;
    shm_unlink(object.c_str());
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

std::string segmentObjectName(std::string_view senderName) { return objectForHash(layout::nameHash(senderName)); }

std::string registryObjectName() { return kPrefix + std::to_string(geteuid()) + ".senders"; }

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
    Registry* reg = registry.get();
    if (!reg) return out;
    std::vector<uint64_t> seen;
    for (int i = 0; i < kMaxSenders; ++i) {
        const uint64_t word = reg->slots[i].load();
        const uint64_t hash = word & kHashMask;
        if (hash == 0) continue;
        // A sender that restarted before its dead predecessor was swept has two
        // slots for one segment. Everyone keeps the first, so none drops both.
        if (std::find(seen.begin(), seen.end(), hash) != seen.end()) {
            freeSlot(reg, i, word);
            continue;
        }
        const std::string object = objectForHash(hash);
        Segment seg;
        std::string why;
        const Found found = openSegment(object, seg, why);
        if (found == Found::Missing) {
            freeSlot(reg, i, word);
            continue;
        }
        if (!lockedByOther(seg.fd.get())) {
            // Its sender is gone. Free the slot first, so that nobody lists it
            // while the segment is being removed.
            freeSlot(reg, i, word);
            seg.close();
            removeIfDead(object);
            continue;
        }
        if (found != Found::Ok) {
            if (found == Found::Refused) warn("refusing shared frames " + object + ": " + why);
            continue;
        }
        const SegmentHeader* h = seg.header();
        if (layout::nameHash(h->name) != hash) {
            warn("refusing shared frames " + object + ": its name does not belong there");
            continue;
        }
        seen.push_back(hash);
        const uint64_t size = h->size.load(std::memory_order_acquire);
        out.push_back({h->name, h->order, uint32_t(size >> 32), uint32_t(size), h->pid});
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
    if (!registry.get()) {
        fail(why, "sender " + quoted(name) + ": no usable sender registry");
        return nullptr;
    }
    listSenders();  // sweeps dead senders, which may free our name or a slot

    std::unique_ptr<Sender> s(new Sender);
    s->name_ = std::string(name);
    s->object_ = segmentObjectName(name);
    const uint64_t bufferBytes = bufferBytesFor(width, height);
    uint64_t total = 0;
    segmentBytes(bufferBytes, total);  // cannot overflow within kMaxDimension

    Fd fd;
    int busy = 0;
    for (int attempt = 0; attempt < 16 && !fd; ++attempt) {
        Fd created(shm_open(s->object_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!created) {
            if (errno != EEXIST) {
                fail(why, "sender " + quoted(name) + ": " + sysError("shm_open"));
                return nullptr;
            }
            // The name is taken; take it over only from a dead sender.
            const Removal r = removeIfDead(s->object_);
            if (r == Removal::NotOurs) {
                fail(why, "sender " + quoted(name) + ": " + s->object_ + " exists and is not ours");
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
        if (!lockExclusive(created.get()) || !sameObject(s->object_, created.get())) continue;
        fd = std::move(created);
    }
    if (!fd) {
        fail(why, "sender " + quoted(name) + ": could not claim " + s->object_);
        return nullptr;
    }
    auto unlinkOnError = [&](const std::string& message) {
        shm_unlink(s->object_.c_str());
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
    s->width_ = width;
    s->height_ = height;

    auto* h = static_cast<SegmentHeader*>(map);
    h->version = layout::kVersion;
    h->headerBytes = kHeaderBytes;
    h->bufferCount = kBufferCount;
    h->pid = getpid();
    h->nameLength = uint32_t(name.size());
    std::memcpy(h->name, name.data(), name.size());
    h->name[name.size()] = '\0';
    h->bufferBytes.store(bufferBytes);
    h->size.store(packSize(width, height));
    h->latest.store(0);
    h->order = registry.nextOrder();
    h->magic.store(layout::kSegmentMagic, std::memory_order_release);

    const uint64_t hash = layout::nameHash(name);
    Registry* reg = registry.get();
    for (int i = 0; i < kMaxSenders && s->slot_ < 0; ++i) {
        uint64_t word = reg->slots[i].load();
        if ((word & kHashMask) != 0) continue;
        const uint64_t claimed = (((word >> 48) + 1) << 48) | hash;
        if (reg->slots[i].compare_exchange_strong(word, claimed)) {
            s->slot_ = i;
            s->slotWord_ = claimed;
        }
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
        if (registry.get()) freeSlot(registry.get(), slot_, slotWord_);
    }
    // We hold the lock, so nobody else can have replaced the object; the check
    // only guards against a user who removed it by hand.
    if (fd_ >= 0 && sameObject(object_, fd_)) shm_unlink(object_.c_str());
    if (map_) munmap(map_, mapBytes_);
    if (fd_ >= 0) ::close(fd_);  // drops the lock: receivers now see the sender gone
}

bool Sender::grow(uint64_t bufferBytes) {
    uint64_t total = 0;
    segmentBytes(bufferBytes, total);
    auto* h = static_cast<SegmentHeader*>(map_);
    // The buffers move when their size changes: no frame in them stays valid.
    for (FrameSlot& slot : h->frames) {
        const uint64_t seq = slot.seq.load(std::memory_order_relaxed);
        if ((seq & 1) == 0) slot.seq.store(seq + 1, std::memory_order_relaxed);
    }
    h->latest.store(0, std::memory_order_relaxed);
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
    static_cast<SegmentHeader*>(map_)->bufferBytes.store(bufferBytes, std::memory_order_release);
    return true;
}

bool Sender::resize(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension) {
        warn("sender " + quoted(name_) + ": size " + std::to_string(width) + "x" + std::to_string(height) +
             " is out of range");
        return false;
    }
    if (width == width_ && height == height_) return true;
    auto* h = static_cast<SegmentHeader*>(map_);
    const uint64_t needed = uint64_t(width) * height * 4;
    if (needed > h->bufferBytes.load(std::memory_order_relaxed) && !grow(bufferBytesFor(width, height)))
        return false;
    h = static_cast<SegmentHeader*>(map_);
    h->latest.store(0, std::memory_order_release);
    h->size.store(packSize(width, height), std::memory_order_release);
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
    FrameSlot& slot = h->frames[index];
    uint64_t seq = slot.seq.load(std::memory_order_relaxed);
    if ((seq & 1) == 0) slot.seq.store(++seq, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);

    const std::size_t row = std::size_t(width) * 4;
    uint8_t* dst = static_cast<uint8_t*>(map_) + kHeaderBytes + index * h->bufferBytes.load(std::memory_order_relaxed);
    if (!flip) {
        std::memcpy(dst, rgba, row * height);
    } else {
        for (uint32_t y = 0; y < height; ++y) std::memcpy(dst + row * y, rgba + row * (height - 1 - y), row);
    }
    slot.size.store(packSize(width, height), std::memory_order_relaxed);
    slot.frame.store(frame, std::memory_order_relaxed);
    slot.sentNs.store(sentNs, std::memory_order_relaxed);
    slot.seq.store(seq + 1, std::memory_order_release);
    h->latest.store(frame, std::memory_order_release);
    frame_ = frame;
    return true;
}

// ---- Reader ---------------------------------------------------------------

std::unique_ptr<Reader> Reader::open(std::string_view name, std::string* why) {
    if (std::string problem = nameProblem(name); !problem.empty()) {
        if (why) *why = problem;
        return nullptr;
    }
    const std::string object = segmentObjectName(name);
    Segment seg;
    std::string reason;
    const Found found = openSegment(object, seg, reason);
    if (found == Found::Missing || found == Found::Incomplete) {
        if (why) *why = "no sender named " + quoted(name);
        return nullptr;
    }
    if (found == Found::Ok && std::string_view(seg.header()->name) != name) reason = "it belongs to another name";
    if (found == Found::Refused || !reason.empty()) {
        fail(why, "refusing shared frames " + object + " for " + quoted(name) + ": " + reason);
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

void Reader::senderSize(uint32_t& width, uint32_t& height) const {
    const uint64_t size = static_cast<const SegmentHeader*>(map_)->size.load(std::memory_order_acquire);
    width = uint32_t(size >> 32);
    height = uint32_t(size);
}

uint64_t Reader::latestFrame() const {
    return static_cast<const SegmentHeader*>(map_)->latest.load(std::memory_order_acquire);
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
    if (!senderAlive()) return Status::Gone;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const auto* h = static_cast<const SegmentHeader*>(map_);
        const uint64_t latest = h->latest.load(std::memory_order_acquire);
        if (latest == 0) return Status::NoFrame;
        const uint32_t index = uint32_t(latest % kBufferCount);
        const FrameSlot& slot = h->frames[index];
        const uint64_t seq = slot.seq.load(std::memory_order_acquire);
        if (seq & 1) continue;  // being written, or emptied by a resize
        const uint64_t size = slot.size.load(std::memory_order_relaxed);
        const uint64_t frame = slot.frame.load(std::memory_order_relaxed);
        const uint64_t sentNs = slot.sentNs.load(std::memory_order_relaxed);
        const uint64_t bufferBytes = h->bufferBytes.load(std::memory_order_relaxed);
        const uint32_t width = uint32_t(size >> 32), height = uint32_t(size);

        // Check what the slot claims before touching a pixel. A claim that
        // fails only because a write raced us is retried; one that fails on a
        // quiet slot is a lie.
        std::string why;
        uint64_t offset = 0, end = 0;
        bool fits = width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
                    uint64_t(width) * height * 4 <= bufferBytes &&
                    !__builtin_mul_overflow(uint64_t(index), bufferBytes, &offset) &&
                    !__builtin_add_overflow(offset, uint64_t(kHeaderBytes), &offset) &&
                    !__builtin_add_overflow(offset, uint64_t(width) * height * 4, &end);
        if (fits && end > mapBytes_) {
            struct stat st {};
            fits = fstat(fd_, &st) == 0 && uint64_t(st.st_size) >= end && remap(std::size_t(st.st_size));
            h = static_cast<const SegmentHeader*>(map_);
        }
        if (!fits) {
            std::atomic_thread_fence(std::memory_order_acquire);
            if (h->frames[index].seq.load(std::memory_order_relaxed) != seq) continue;
            warn("refusing a frame of sender " + quoted(name_) + ": its size " + std::to_string(width) + "x" +
                 std::to_string(height) + " does not fit its buffers");
            return Status::Refused;
        }
        consume({static_cast<const uint8_t*>(map_) + offset, width, height, frame, sentNs});
        std::atomic_thread_fence(std::memory_order_acquire);
        if (h->frames[index].seq.load(std::memory_order_relaxed) == seq) return Status::Ok;
    }
    return Status::Torn;
}

}  // namespace spoutshm
