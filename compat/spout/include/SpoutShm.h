// SpoutShm: the frame transport under SpoutReceiver and SpoutSender — live RGBA
// frames passed between processes of one user through shared memory (files
// in a memory file system, mapped by both sides).
// No OpenGL here: this part is usable (and tested) without a context.
//
// Provides:
//   listSenders, findActiveSender        the live senders, oldest first / the newest
//   Sender                               owns one sender: its segment and registry entry
//   Reader                               reads the frames of one sender by name
//   sharedFolder, segmentPath, registryPath, setWarningHandler
// Leaves out: senders of other users, pixel formats other than RGBA8, GPU
// sharing (every frame is copied through memory), a frame rate handshake.
//
// Where it lives. One folder per user, which nobody else can enter, so no
// other user can take one of our names first and block a sender:
// "$XDG_RUNTIME_DIR/zb-spout-v1", or "/dev/shm/zb-spout-v1.<uid>" when that
// variable is unset (both in memory, not on disk). Whoever comes first makes
// it, mode 0700; a folder that is a link, or is not ours and 0700, is refused
// with a warning that says so (in /dev/shm another user can take that one
// name; setting XDG_RUNTIME_DIR is the way out). Everyone who shares frames
// must see the same XDG_RUNTIME_DIR, as the programs of one login session do.
// In it, two kinds of objects, both mode 0600 and owned by the user:
//   - the registry, "senders": a fixed table of slots, each holding the 48-bit
//     hash of a live sender's name (0 = free) with a 16-bit tag against reuse
//     races. All-zero memory is a valid empty registry, so whoever comes first
//     just sizes it; nobody initialises it.
//   - one segment per sender, named by 12 hex digits of the hash: a header
//     (name, size, frame counter) and three pixel buffers, each RGBA8, top
//     row first. The object name never contains the sender name itself,
//     so any text is a valid name and nobody can point us at a path.
// The sender holds an exclusive open-file-description lock on its segment for
// as long as it lives. The kernel drops that lock when the process dies,
// however it dies, so "is the sender alive" is "is the segment still locked":
// no heartbeat, no timeout, no pid that could be reused. Anyone who lists the
// senders removes the entries of dead ones (slot freed, segment unlinked).
//
// Frames: the sender writes frame n into buffer n % 3 under that buffer's
// sequence number (odd while writing) and then publishes n as the latest. A
// reader copies the latest buffer into memory of its own and checks its
// sequence number before and after the copy; a copy that overlapped a write
// is thrown away and retried, so a reader never hands on a torn frame. Three buffers mean the writer must
// overtake a reader by two whole frames before it touches what is being read.
//
// Senders only grow their segments (a larger frame size enlarges the object).
// A segment whose header does not fit its size, whose frame sizes overflow or
// exceed its buffers, or whose name does not match is refused with a warning
// and never read past; the announced size is checked so again every time a
// reader asks for it. Nobody ever shrinks an object, but a faulty program of
// the same user may truncate one, which takes pages from under every mapping
// of it. So every access to a mapping, registry and segments, by readers,
// listings and senders alike, is guarded: a lost page ends that access with
// a warning that says what happened instead of killing the process with
// SIGBUS. A reader then refuses the sender (it also checks the object's size
// before every frame); a sender stops sending; a listing stops using the
// registry (one cut before it was read lists nothing) and the next listing
// sizes it again. Entries that a cut wiped stay lost. For this, the first guarded access installs a
// process-wide SIGBUS handler; faults elsewhere go on to the handler that was there before (or the default
// action).
//
// Threads: Sender and Reader objects are not thread-safe; use each from one
// thread at a time. Different objects may be used from different threads.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spoutshm {

constexpr std::size_t kMaxNameBytes = 255;  // a name and its NUL fit 256 chars
constexpr int kMaxSenders = 64;             // slots in a user's registry
constexpr uint32_t kMaxDimension = 16384;   // width and height, each

// Where the objects live: the folder (from XDG_RUNTIME_DIR as it is now), the
// segment of a sender name, the registry.
std::string sharedFolder();
std::string segmentPath(std::string_view senderName);
std::string registryPath();

// Where refusals and failures are reported (a refused segment, a registry that
// is not ours, a sender that could not be created). The default writes
// "spout: <message>" to stderr. The same message twice in a row is passed on
// once. Pass nullptr to restore the default.
void setWarningHandler(std::function<void(const std::string&)> handler);

struct SenderInfo {
    std::string name;
    uint64_t order = 0;  // larger = started later
    uint32_t width = 0;
    uint32_t height = 0;
    pid_t pid = 0;
};

// The live senders, oldest first. Removes the entries of dead senders on the way.
std::vector<SenderInfo> listSenders();
// The most recently started live sender; false when there is none.
bool findActiveSender(SenderInfo& out);

// One live sender: created, it is listed; destroyed, its entries are removed.
class Sender {
public:
    // Null when the name is empty, longer than kMaxNameBytes or used by another
    // live sender, the size is 0 or above kMaxDimension, or memory runs out; the
    // reason goes to the warning handler and to *why if given.
    static std::unique_ptr<Sender> create(std::string_view name, uint32_t width, uint32_t height,
                                          std::string* why = nullptr);
    ~Sender();
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // Announces a new size; frames sent before it are no longer offered.
    bool resize(uint32_t width, uint32_t height);
    // Copies one frame of width*height RGBA8 pixels, top row first (bottom row
    // first when flip), and publishes it. A size other than the current one
    // resizes first. Once another program has cut the segment short, this
    // and resize say so (once) and give false for good.
    bool send(const uint8_t* rgba, uint32_t width, uint32_t height, bool flip = false);

    const std::string& name() const { return name_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint64_t framesSent() const { return frame_; }

private:
    Sender() = default;
    bool grow(uint64_t bufferBytes);
    bool cutShort();

    std::string name_;
    std::string object_;  // the segment's name in its folder
    int folder_ = -1;     // the folder it was made in, open
    int fd_ = -1;
    void* map_ = nullptr;
    std::size_t mapBytes_ = 0;
    uint64_t bufferBytes_ = 0;  // each pixel buffer's, as this sender made them
    bool cut_ = false;          // another program cut the segment short: nothing is sent any more
    int slot_ = -1;
    uint64_t slotWord_ = 0;
    uint32_t width_ = 0, height_ = 0;
    uint64_t frame_ = 0;
};

struct FrameView {
    const uint8_t* pixels;  // width*height*4 bytes, top row first; the reader's own copy
    uint32_t width;
    uint32_t height;
    uint64_t frame;   // 1 for the first frame a sender sent
    uint64_t sentNs;  // CLOCK_MONOTONIC when the sender began to send it
};

// The receiving end of one sender, by name.
class Reader {
public:
    enum class Status {
        Ok,       // consume saw a complete frame
        NoFrame,  // the sender has not sent a frame at its current size yet
        Torn,     // every attempt overlapped a write; try again later
        Gone,     // the sender has stopped or died
        Refused,  // the segment lies about its frames, or shrank: this reader is done
    };

    // Null when no live sender has that name (silently) or its segment is
    // refused (with a warning); *why says which if given.
    static std::unique_ptr<Reader> open(std::string_view name, std::string* why = nullptr);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    const std::string& name() const { return name_; }
    bool senderAlive() const;
    // The size the sender announced last; false (with a warning) once the
    // segment shrank or the size does not fit its buffers, as read() then
    // says too.
    bool senderSize(uint32_t& width, uint32_t& height) const;
    // The number of the latest published frame; 0 before the first.
    uint64_t latestFrame() const;

    // Copies the latest complete frame out of the segment and hands the copy
    // to consume, once, when read returns Ok. The pixels stay valid until the
    // next read.
    Status read(const std::function<void(const FrameView&)>& consume);

private:
    Reader() = default;
    bool remap(std::size_t bytes);
    Status refuse(const std::string& why) const;
    Status shrunk(const char* during) const;

    std::string name_;
    int fd_ = -1;
    const void* map_ = nullptr;
    std::size_t mapBytes_ = 0;
    mutable bool refused_ = false;
    std::vector<uint8_t> pixels_;
};

// The shared layouts, for the implementation and for tests that forge objects.
namespace layout {

constexpr uint32_t kSegmentMagic = 0x5053425a;   // "ZBSP"
constexpr uint32_t kRegistryMagic = 0x5253425a;  // "ZBSR"
constexpr uint32_t kVersion = 1;
constexpr uint32_t kBufferCount = 3;
constexpr uint64_t kHashMask = (uint64_t(1) << 48) - 1;

// Width and height travel as one word (width << 32 | height) so that nobody
// reads the width of one size with the height of another.
constexpr uint64_t packSize(uint32_t width, uint32_t height) { return uint64_t(width) << 32 | height; }

struct FrameSlot {
    std::atomic<uint64_t> seq;  // odd while the sender writes this buffer
    std::atomic<uint64_t> size;
    std::atomic<uint64_t> frame;
    std::atomic<uint64_t> sentNs;
};

struct SegmentHeader {
    std::atomic<uint32_t> magic;  // stored last: a header without it is still being made
    uint32_t version;
    uint32_t headerBytes;  // where the first pixel buffer starts
    uint32_t bufferCount;
    uint64_t order;
    int32_t pid;
    uint32_t nameLength;
    char name[kMaxNameBytes + 1];
    std::atomic<uint64_t> bufferBytes;  // size of each pixel buffer; only grows
    std::atomic<uint64_t> size;         // the announced size
    std::atomic<uint64_t> latest;  // newest complete frame, in buffer latest % 3; 0 = none at this size
    FrameSlot frames[kBufferCount];
};

constexpr uint32_t kHeaderBytes = 4096;  // pixel buffers start page-aligned
static_assert(sizeof(SegmentHeader) <= kHeaderBytes, "segment header outgrew its page");

struct Registry {
    std::atomic<uint32_t> magic;  // 0 in a fresh object, then kRegistryMagic
    uint32_t reserved;
    std::atomic<uint64_t> lastOrder;
    std::atomic<uint64_t> slots[kMaxSenders];  // tag << 48 | name hash; hash 0 = free
};

static_assert(std::atomic<uint64_t>::is_always_lock_free, "shared atomics must be lock-free");
static_assert(std::atomic<uint32_t>::is_always_lock_free, "shared atomics must be lock-free");

uint64_t nameHash(std::string_view name);  // 48 bits, never 0

}  // namespace layout
}  // namespace spoutshm
