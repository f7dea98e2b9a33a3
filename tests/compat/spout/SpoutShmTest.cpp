// The frame transport between processes, without GL: discovery, naming,
// dead senders, torn frames, forged and foreign segments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <set>
#include <thread>

#include "FaultGuard.h"
#include "SenderProcess.h"
#include "SpoutReceiver.h"
#include "SpoutSender.h"
#include "SpoutShm.h"
#include "TestPicture.h"
#include "TiedChild.h"

using namespace std::chrono_literals;
using spoutshm::Reader;
using spoutshm::Sender;

namespace {

// Collects the transport's warnings for the life of the object.
class WarningCapture {
public:
    WarningCapture() { clear(); }
    // Forgets what was said, also for the handler's "same message twice" rule.
    void clear() {
        messages.clear();
        spoutshm::setWarningHandler([this](const std::string& m) { messages.push_back(m); });
    }
    ~WarningCapture() { spoutshm::setWarningHandler(nullptr); }
    bool any(const std::string& part) const {
        for (const std::string& m : messages)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> messages;
};

std::vector<uint8_t> picture(uint32_t w, uint32_t h, uint64_t frame) {
    std::vector<uint8_t> p(std::size_t(w) * h * 4);
    zbspout::drawTestPicture(p.data(), w, h, frame);
    return p;
}

// The pixels of the latest frame, or empty when read() is not Ok.
std::vector<uint8_t> readFrame(Reader& r, Reader::Status* status = nullptr) {
    std::vector<uint8_t> out;
    const Reader::Status s =
        r.read([&](const spoutshm::FrameView& f) { out.assign(f.pixels, f.pixels + std::size_t(f.width) * f.height * 4); });
    if (status) *status = s;
    if (s != Reader::Status::Ok) out.clear();
    return out;
}

bool objectExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

mode_t objectMode(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

}  // namespace

TEST(SpoutNames, AnyTextUpTo255BytesNamesASenderSafely) {
    const std::string tag = std::to_string(getpid());
    const std::vector<std::string> names = {
        "plain " + tag,
        "../../etc/passwd " + tag,
        "/dev/shm/x/" + tag,
        "名前 ünïcødé " + tag,
        "tab\tnew\nline %s%n " + tag,
        tag + std::string(255 - tag.size(), 'x'),
    };
    const std::string folder = spoutshm::sharedFolder() + "/";
    const std::regex safe("[0-9a-f]{12}");
    std::set<std::string> objects;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string object = spoutshm::segmentPath(name);
        EXPECT_EQ(object.substr(0, folder.size()), folder);
        EXPECT_TRUE(std::regex_match(object.substr(folder.size()), safe)) << object;
        objects.insert(object);

        std::unique_ptr<Sender> sender = Sender::create(name, 3, 2);
        ASSERT_TRUE(sender);
        const std::vector<uint8_t> sent = picture(3, 2, 5);
        ASSERT_TRUE(sender->send(sent.data(), 3, 2));
        EXPECT_TRUE(isListed(name));
        std::unique_ptr<Reader> reader = Reader::open(name);
        ASSERT_TRUE(reader);
        EXPECT_EQ(readFrame(*reader), sent);
    }
    EXPECT_EQ(objects.size(), names.size());

    WarningCapture warnings;
    const std::string tooLong(256, 'y');
    for (std::string_view bad : {std::string_view(""), std::string_view(tooLong), std::string_view("a\0b", 3)}) {
        std::string why;
        EXPECT_FALSE(Sender::create(bad, 3, 2, &why)) << bad.size();
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(Reader::open(bad));
    }
}

// The SDK's call hands on the whole name: its refusal gives the real length.
TEST(SpoutSenderCalls, ANameTooLongIsRefusedWithItsLength) {
    WarningCapture warnings;
    SpoutSender sender;
    for (std::size_t length : {256, 300, 4096}) {
        SCOPED_TRACE(length);
        warnings.clear();
        EXPECT_FALSE(sender.CreateSender(std::string(length, 'z').c_str(), 4, 4));
        EXPECT_TRUE(warnings.any("a sender name of " + std::to_string(length) + " bytes is longer than 255"))
            << (warnings.messages.empty() ? "" : warnings.messages[0]);
    }
}

TEST(SpoutDiscovery, ListsSendersInStartOrderAndTheNewestIsActive) {
    // The newest has a name of the full 255 bytes, which must fit every 256-char buffer.
    std::string second = uniqueName("second");
    second.resize(spoutshm::kMaxNameBytes, '.');
    const std::string first = uniqueName("first");
    SenderProcess a = SenderProcess::started(first, "64x16");
    ASSERT_TRUE(a.listed());
    SenderProcess b = SenderProcess::started(second, "48x32");
    ASSERT_TRUE(b.listed());

    SpoutReceiver receiver;
    const int count = receiver.GetSenderCount();
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[256];
        ASSERT_TRUE(receiver.GetSenderName(i, name));
        names.push_back(name);
    }
    const auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    ASSERT_LT(at(first), count);
    ASSERT_LT(at(second), count);
    EXPECT_LT(at(first), at(second));
    char small[256];
    EXPECT_FALSE(receiver.GetSenderName(count, small));
    EXPECT_FALSE(receiver.GetSenderName(-1, small));
    EXPECT_FALSE(receiver.GetSenderName(int(at(second)), small, int(second.size())));  // no room for the NUL
    EXPECT_TRUE(receiver.GetSenderName(int(at(second)), small, int(second.size()) + 1));

    // An empty name, or the use-active flag, connects to the newest and names it.
    struct Case {
        std::string name;
        bool useActive;
    } cases[] = {{"", false}, {first, true}};
    for (const Case& c : cases) {
        char name[256] = {};
        std::strcpy(name, c.name.c_str());
        unsigned w = 0, h = 0;
        ASSERT_TRUE(receiver.CreateReceiver(name, w, h, c.useActive)) << c.name;
        EXPECT_EQ(std::string(name), second);
        EXPECT_EQ(w, 48u);
        EXPECT_EQ(h, 32u);
    }

    // A clean stop removes the sender at once; the active one is then the older.
    EXPECT_EQ(b.stop(SIGTERM), 0);
    EXPECT_FALSE(isListed(second));
    EXPECT_FALSE(objectExists(spoutshm::segmentPath(second)));
    char name[256] = "";
    unsigned w = 0, h = 0;
    ASSERT_TRUE(receiver.CreateReceiver(name, w, h));
    EXPECT_EQ(std::string(name), first);
}

TEST(SpoutDiscovery, KilledSenderDisappearsAtTheNextListingAndItsNameIsFree) {
    const std::string name = uniqueName("killed");
    SenderProcess p = SenderProcess::started(name, "32x32");
    ASSERT_TRUE(p.listed());
    std::unique_ptr<Reader> reader = Reader::open(name);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->senderAlive());

    // The kernel drops a dead process's locks before its parent can reap it,
    // so the first listing after the reap already knows: no timeout, however
    // slow the machine.
    const int status = p.stop(SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_FALSE(isListed(name));
    EXPECT_FALSE(objectExists(spoutshm::segmentPath(name)));
    EXPECT_FALSE(reader->senderAlive());
    EXPECT_EQ(reader->read([](const spoutshm::FrameView&) {}), Reader::Status::Gone);

    // The name is free again, and listed once.
    std::unique_ptr<Sender> again = Sender::create(name, 8, 8);
    ASSERT_TRUE(again);
    const std::vector<spoutshm::SenderInfo> senders = spoutshm::listSenders();
    EXPECT_EQ(std::count_if(senders.begin(), senders.end(), [&](const spoutshm::SenderInfo& s) { return s.name == name; }),
              1);

    // A live sender's name is not free.
    std::string why;
    EXPECT_FALSE(Sender::create(name, 8, 8, &why));
    EXPECT_NE(why.find("already running"), std::string::npos) << why;
}

TEST(SpoutFrames, NoTornFrameReachesAReaderUnderAFullSpeedWriter) {
    const std::string name = uniqueName("torn");
    SenderProcess p = SenderProcess::started(name, "256x128", {"--fps", "0"});
    ASSERT_TRUE(p.listed());
    std::unique_ptr<Reader> reader = Reader::open(name);
    ASSERT_TRUE(reader);

    // A slow copy, row by row, so that the writer laps it often.
    std::vector<uint8_t> copy;
    const auto slowCopy = [&](const spoutshm::FrameView& f) {
        const std::size_t row = std::size_t(f.width) * 4;
        copy.resize(row * f.height);
        for (uint32_t y = 0; y < f.height; ++y) {
            std::memcpy(&copy[row * y], f.pixels + row * y, row);
            if (y % 8 == 0) std::this_thread::yield();
        }
    };
    int whole = 0, bad = 0;
    uint32_t last = 0;
    waitFor(
        [&] {
            if (reader->read(slowCopy) == Reader::Status::Ok) {
                uint32_t frame = 0;
                if (!zbspout::checkTestPicture(copy.data(), 256, 128, &frame) || frame < last) ++bad;
                last = frame;
                ++whole;
            }
            return whole >= 300;
        },
        30s);
    EXPECT_EQ(bad, 0);
    EXPECT_GE(whole, 30);
    EXPECT_GT(last, 1u);
}

TEST(SpoutFrames, ReaderFollowsTheSenderThroughSizeChanges) {
    const std::string name = uniqueName("resize");
    std::unique_ptr<Sender> sender = Sender::create(name, 4, 4);
    ASSERT_TRUE(sender);
    std::unique_ptr<Reader> reader = Reader::open(name);
    ASSERT_TRUE(reader);
    Reader::Status status;
    EXPECT_TRUE(readFrame(*reader, &status).empty());
    EXPECT_EQ(status, Reader::Status::NoFrame);

    // Growing moves the buffers beyond what the reader has mapped.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{4, 4}, {640, 480}, {8, 2}, {1000, 1000}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const std::vector<uint8_t> sent = picture(w, h, w);
        ASSERT_TRUE(sender->send(sent.data(), w, h));
        uint32_t rw = 0, rh = 0;
        reader->senderSize(rw, rh);
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        EXPECT_EQ(readFrame(*reader), sent);
    }
    // A frame of the old size is no longer offered after a resize.
    ASSERT_TRUE(sender->resize(9, 9));
    EXPECT_TRUE(readFrame(*reader, &status).empty());
    EXPECT_EQ(status, Reader::Status::NoFrame);
}

TEST(SpoutSenderTool, SharesWhatItsOptionsSayOrExplainsWhyNot) {
    const std::string tiny = ZB_TEST_DATA_DIR "/tiny.png";  // 2x2: red, green / blue, white at half alpha
    const std::vector<uint8_t> tinyPixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    struct Case {
        std::vector<std::string> options;  // after --name, unless it is the first
        int exitStatus;                    // -1: runs until stopped
        uint32_t width, height;
        std::vector<uint8_t> pixels;  // expected, when given
    };
    const Case cases[] = {
        {{"--size", "20x10", "--frames", "3", "--fps", "200"}, 0, 0, 0, {}},
        {{"--image", tiny}, -1, 2, 2, tinyPixels},
        {{"--image", tiny, "--size", "4x4"}, -1, 4, 4, {}},
        {{"--image", "/nonexistent/picture.png"}, 1, 0, 0, {}},
        {{"--size", "0x5"}, 2, 0, 0, {}},
        {{"--fps", "-1"}, 2, 0, 0, {}},
        {{"--bogus", "1"}, 2, 0, 0, {}},
        {{"NO-NAME"}, 2, 0, 0, {}},
    };
    for (const Case& c : cases) {
        const std::string name = uniqueName("tool");
        std::vector<std::string> args{"--name", name};
        if (c.options.front() == "NO-NAME")
            args = {"--size", "4x4"};
        else
            args.insert(args.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(args.back());
        SenderProcess p(args);
        if (c.exitStatus >= 0) {
            EXPECT_TRUE(waitFor([&] { return !p.running(); }));
            const int status = p.stop(SIGTERM);
            EXPECT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
            EXPECT_FALSE(isListed(name));
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return isListed(name); }));
        std::unique_ptr<Reader> reader = Reader::open(name);
        ASSERT_TRUE(reader);
        uint32_t w = 0, h = 0;
        reader->senderSize(w, h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        std::vector<uint8_t> got;
        EXPECT_TRUE(waitFor([&] { return !(got = readFrame(*reader)).empty(); }));
        if (!c.pixels.empty()) {
            EXPECT_EQ(got, c.pixels);
        }
        EXPECT_EQ(p.stop(SIGINT), 0);
    }
}

namespace {

using spoutshm::layout::SegmentHeader;

// A segment made by hand under a name, held locked like a live sender's.
class ForgedSegment {
public:
    ForgedSegment(const std::string& name, std::size_t bytes) : object_(spoutshm::segmentPath(name)) {
        spoutshm::listSenders();  // makes the user's folder if nobody has yet
        fd_ = open(object_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd_ < 0 || ftruncate(fd_, off_t(bytes)) != 0) return;
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fcntl(fd_, F_OFD_SETLK, &fl);
        map_ = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
        bytes_ = bytes;
    }
    ~ForgedSegment() {
        if (map_ && map_ != MAP_FAILED) munmap(map_, bytes_);
        if (fd_ >= 0) close(fd_);
        unlink(object_.c_str());
    }
    uint8_t* bytes() const { return map_ && map_ != MAP_FAILED ? static_cast<uint8_t*>(map_) : nullptr; }
    int fd() const { return fd_; }

private:
    std::string object_;
    int fd_ = -1;
    void* map_ = nullptr;
    std::size_t bytes_ = 0;
};

// The object of a well-behaved 4x2 sender: its header and three buffers of a page.
constexpr std::size_t kValidBytes = spoutshm::layout::kHeaderBytes + 3 * 4096;

// What a well-behaved 4x2 sender with one frame would have written.
void writeValidHeader(SegmentHeader* h, const std::string& name) {
    using namespace spoutshm::layout;
    h->version = kVersion;
    h->headerBytes = kHeaderBytes;
    h->bufferCount = kBufferCount;
    h->nameLength = uint32_t(name.size());
    std::memcpy(h->name, name.c_str(), name.size() + 1);
    h->bufferBytes.store(4096);
    h->size.store(packSize(4, 2));
    h->latest.store(1);
    h->frames[1].seq.store(2);
    h->frames[1].size.store(packSize(4, 2));
    h->frames[1].frame.store(1);
    h->magic.store(kSegmentMagic);
}

}  // namespace

TEST(SpoutSegments, ASegmentThatLiesAboutItsSizeIsRefusedNotReadPast) {
    using namespace spoutshm::layout;
    struct Case {
        const char* lie;
        std::size_t objectBytes;
        std::function<void(SegmentHeader*)> forge;
        bool opens;  // the header passes; the lie is in the frame
        Reader::Status status;
    };
    const Case cases[] = {
        {"none (control)", kValidBytes, [](SegmentHeader*) {}, true, Reader::Status::Ok},
        {"object smaller than a header", 100, nullptr, false, {}},
        {"buffers larger than the object", kValidBytes, [](SegmentHeader* h) { h->bufferBytes.store(8192); }, false, {}},
        {"buffer size overflows", kValidBytes, [](SegmentHeader* h) { h->bufferBytes.store(~0ull / 2); }, false, {}},
        {"size beyond its buffers", kValidBytes, [](SegmentHeader* h) { h->size.store(packSize(64, 64)); }, false, {}},
        {"size whose bytes overflow", kValidBytes,
         [](SegmentHeader* h) {
             h->size.store(packSize(0xffffffffu, 0xffffffffu));
             h->bufferBytes.store(~0ull / 4);
         },
         false, {}},
        {"another name", kValidBytes, [](SegmentHeader* h) { std::strcpy(h->name, "someone else"); }, false, {}},
        {"unterminated name", kValidBytes, [](SegmentHeader* h) { h->nameLength = 300; }, false, {}},
        {"another layout", kValidBytes, [](SegmentHeader* h) { h->headerBytes = 64; }, false, {}},
        {"a frame beyond its buffer", kValidBytes, [](SegmentHeader* h) { h->frames[1].size.store(packSize(64, 64)); },
         true, Reader::Status::Refused},
        {"a frame whose bytes overflow", kValidBytes,
         [](SegmentHeader* h) { h->frames[1].size.store(packSize(0xffffffffu, 0xffffffffu)); }, true,
         Reader::Status::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lie);
        const std::string name = uniqueName("forged");
        ForgedSegment forged(name, c.objectBytes);
        ASSERT_TRUE(forged.bytes());
        if (c.forge) {
            auto* h = reinterpret_cast<SegmentHeader*>(forged.bytes());
            writeValidHeader(h, name);
            c.forge(h);
        }
        WarningCapture warnings;
        std::unique_ptr<Reader> reader = Reader::open(name);
        EXPECT_EQ(reader != nullptr, c.opens);
        if (!reader) {
            EXPECT_TRUE(warnings.any(spoutshm::segmentPath(name)));
            continue;
        }
        bool consumed = false;
        EXPECT_EQ(reader->read([&](const spoutshm::FrameView&) { consumed = true; }), c.status);
        EXPECT_EQ(consumed, c.status == Reader::Status::Ok);
        EXPECT_EQ(warnings.messages.empty(), c.status == Reader::Status::Ok);
    }
}

TEST(SpoutSegments, OnlyTheUserCanOpenTheObjects) {
    const std::string name = uniqueName("private");
    const mode_t oldMask = umask(0);  // a careless umask must not open them up
    std::unique_ptr<Sender> sender = Sender::create(name, 4, 4);
    umask(oldMask);
    ASSERT_TRUE(sender);
    const std::string object = spoutshm::segmentPath(name);
    EXPECT_EQ(objectMode(object), mode_t(0600));
    EXPECT_EQ(objectMode(spoutshm::registryPath()), mode_t(0600));
    EXPECT_EQ(objectMode(spoutshm::sharedFolder()), mode_t(0700));

    // Objects that others could read or write, or that others own, are not ours to trust.
    struct Case {
        const char* what;
        std::function<int(int)> change, restore;
    };
    std::vector<Case> cases = {
        {"group and others may read", [](int fd) { return fchmod(fd, 0644); }, [](int fd) { return fchmod(fd, 0600); }},
        {"others may write", [](int fd) { return fchmod(fd, 0602); }, [](int fd) { return fchmod(fd, 0600); }},
    };
    if (geteuid() == 0)  // only root can hand an object to somebody else
        cases.push_back({"owned by nobody", [](int fd) { return fchown(fd, 65534, 65534); },
                         [](int fd) { return fchown(fd, 0, 0); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& target : {object, spoutshm::registryPath()}) {
            const int fd = open(target.c_str(), O_RDWR);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(c.change(fd), 0);
            WarningCapture warnings;
            if (target == object) {
                EXPECT_FALSE(Reader::open(name));
            }
            EXPECT_FALSE(isListed(name));
            EXPECT_FALSE(warnings.messages.empty());
            ASSERT_EQ(c.restore(fd), 0);
            close(fd);
            EXPECT_TRUE(isListed(name));
        }
    }
    EXPECT_TRUE(Reader::open(name));
}

TEST(SpoutSegments, ASegmentThatShrinksUnderItsReaderIsRefusedNotAFault) {
    using namespace spoutshm::layout;
    // The one frame of writeValidHeader lies in buffer 1, at kHeaderBytes + 4096.
    struct Case {
        const char* what;
        off_t bytes;
        bool headerStays;  // a page stays mapped, zero past the end, while any of it is left
    } cases[] = {
        {"cut just before the frame", off_t(kHeaderBytes + 4096), true},
        {"only the header left", off_t(kHeaderBytes), true},
        {"cut inside the header's page", 100, true},
        {"emptied", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = uniqueName("shrinking");
        ForgedSegment forged(name, kValidBytes);
        ASSERT_TRUE(forged.bytes());
        writeValidHeader(reinterpret_cast<SegmentHeader*>(forged.bytes()), name);
        std::unique_ptr<Reader> sizes = Reader::open(name), frames = Reader::open(name);
        ASSERT_TRUE(sizes && frames);
        ASSERT_EQ(readFrame(*frames).size(), 4u * 2 * 4);

        ASSERT_EQ(ftruncate(forged.fd(), c.bytes), 0);
        WarningCapture warnings;
        // This one reads the mapping with no size check first: a lost page
        // faults inside the guard.
        EXPECT_EQ(sizes->latestFrame(), c.headerStays && c.bytes >= off_t(kHeaderBytes) ? 1u : 0u);
        EXPECT_EQ(warnings.any("shrank"), !c.headerStays);
        uint32_t w = 0, h = 0;
        EXPECT_FALSE(sizes->senderSize(w, h));
        EXPECT_TRUE(warnings.any("shrank"));
        // A read looks at the size first.
        Reader::Status status;
        EXPECT_TRUE(readFrame(*frames, &status).empty());
        EXPECT_EQ(status, Reader::Status::Refused);
        EXPECT_TRUE(warnings.any("refusing the frames of sender \"" + name +
                                 "\": its shared memory shrank from " + std::to_string(kValidBytes) +
                                 " bytes to " + std::to_string(c.bytes) + " bytes"));
        EXPECT_EQ(readFrame(*frames, &status).size(), 0u);
        EXPECT_EQ(status, Reader::Status::Refused);  // for good

        // Opened again, or listed, it is refused for what it is now.
        EXPECT_FALSE(Reader::open(name));
        EXPECT_FALSE(isListed(name));
        SpoutReceiver receiver;
        char buffer[256] = {};
        std::strcpy(buffer, name.c_str());
        unsigned rw = 0, rh = 0;
        EXPECT_FALSE(receiver.CreateReceiver(buffer, rw, rh));
    }
}

TEST(SpoutSegments, ASizeThatOutgrowsItsBuffersAfterConnectionIsRefused) {
    // The announced size decides what a receiver allocates, on every frame.
    using namespace spoutshm::layout;
    struct Case {
        const char* lie;
        uint64_t size;
        uint64_t bufferBytes;  // 0: as made
        std::string refusal;
    } cases[] = {
        {"larger than the buffers", packSize(16384, 16384), 0, "its size 16384x16384 exceeds its buffers"},
        {"all ones each way", packSize(0xffffffffu, 0xffffffffu), 0,
         "its size 4294967295x4294967295 is out of range"},
        {"zero", 0, 0, "its size 0x0 is out of range"},
        {"buffers larger than the object", packSize(16384, 16384), uint64_t(16384) * 16384 * 4,
         "its buffers (3221229568 bytes) exceed the object (16384 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lie);
        const std::string name = uniqueName("lying size");
        ForgedSegment forged(name, kValidBytes);
        ASSERT_TRUE(forged.bytes());
        auto* header = reinterpret_cast<SegmentHeader*>(forged.bytes());
        writeValidHeader(header, name);
        SpoutReceiver receiver;
        char buffer[256] = {};
        std::strcpy(buffer, name.c_str());
        unsigned w = 0, h = 0;
        ASSERT_TRUE(receiver.CreateReceiver(buffer, w, h));
        ASSERT_EQ(w, 4u);
        ASSERT_EQ(h, 2u);

        if (c.bufferBytes) header->bufferBytes.store(c.bufferBytes);
        header->size.store(c.size);
        WarningCapture warnings;
        // Connected, then at the next connection: refused, the size left as it was.
        for (const char* when : {"connected", "opened again"}) {
            SCOPED_TRACE(when);
            warnings.clear();
            EXPECT_FALSE(receiver.ReceiveTexture(buffer, w, h));
            EXPECT_EQ(w, 4u);
            EXPECT_EQ(h, 2u);
            EXPECT_TRUE(warnings.any(c.refusal))
                << (warnings.messages.empty() ? "" : warnings.messages.back());
        }
    }
}

TEST(SpoutSegments, AReaderSurvivesAnObjectShrinkingDuringItsCopies) {
    // Big frames make long copies, so that cuts can land inside one.
    using namespace spoutshm::layout;
    constexpr uint32_t kSide = 2048;
    constexpr std::size_t kBuffer = std::size_t(kSide) * kSide * 4;
    constexpr std::size_t kBytes = kHeaderBytes + 3 * kBuffer;
    const std::string name = uniqueName("shrinking copies");
    ForgedSegment forged(name, kBytes);
    ASSERT_TRUE(forged.bytes());
    auto* header = reinterpret_cast<SegmentHeader*>(forged.bytes());
    writeValidHeader(header, name);
    header->bufferBytes.store(kBuffer);
    header->size.store(packSize(kSide, kSide));
    header->frames[1].size.store(packSize(kSide, kSide));

    // How long a read of the whole object takes here and now.
    const auto ignore = [](const spoutshm::FrameView&) {};
    std::unique_ptr<Reader> whole = Reader::open(name);
    ASSERT_TRUE(whole);
    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(whole->read(ignore), Reader::Status::Ok);
    const auto readTime = std::chrono::steady_clock::now() - before;

    // Each round: a reader opens the whole object and reads, while the
    // shrinker cuts the frame's buffer in half after a random part of that
    // read time: before the copy (the size check refuses), inside it (the
    // fault guard must), or after it. The object is whole again for the next
    // round, so the reader's start never races the cut, however slow the
    // machine.
    enum Phase { kIdle, kReading, kCut, kDone };
    std::atomic<int> phase{kIdle};
    std::thread shrinker([&] {
        std::mt19937 random(1);
        std::uniform_int_distribution<long long> delay(0, std::chrono::nanoseconds(readTime).count());
        for (;;) {
            int p = phase.load();
            while (p != kReading && p != kDone) {
                std::this_thread::yield();
                p = phase.load();
            }
            if (p == kDone) return;
            const auto at = std::chrono::steady_clock::now() + std::chrono::nanoseconds(delay(random));
            while (std::chrono::steady_clock::now() < at) std::this_thread::yield();
            ftruncate(forged.fd(), off_t(kHeaderBytes + kBuffer + kBuffer / 2));
            phase = kCut;
        }
    });
    WarningCapture warnings;
    int rounds = 0, ok = 0, beforeCopy = 0, duringCopy = 0, other = 0;
    waitFor(
        [&] {
            ++rounds;
            EXPECT_EQ(ftruncate(forged.fd(), off_t(kBytes)), 0);
            std::unique_ptr<Reader> reader = Reader::open(name);
            EXPECT_TRUE(reader);  // a whole object opens
            if (!reader) return true;
            warnings.clear();
            phase = kReading;
            const Reader::Status status = reader->read(ignore);
            while (phase.load() != kCut) std::this_thread::yield();
            if (status == Reader::Status::Ok)
                ++ok;
            else if (status == Reader::Status::Refused && warnings.any("while its frame was being copied"))
                ++duringCopy;
            else if (status == Reader::Status::Refused && warnings.any("shrank from"))
                ++beforeCopy;
            else
                ++other;
            return duringCopy >= 5;
        },
        60s);
    phase = kDone;
    shrinker.join();
    EXPECT_GE(duringCopy, 5) << rounds << " rounds: " << ok << " whole, " << beforeCopy
                             << " cut before the copy";
    EXPECT_EQ(other, 0);
}

namespace {

// Two pages of a shared object mapped, of which the second is then cut off.
class HalfLostMapping {
public:
    HalfLostMapping() {
        char path[] = "/dev/shm/zb-spout-guard-XXXXXX";
        fd_ = mkstemp(path);
        if (fd_ < 0) return;
        unlink(path);
        if (ftruncate(fd_, 2 * page) != 0) return;
        void* m = mmap(nullptr, 2 * page, PROT_READ, MAP_SHARED, fd_, 0);
        if (m != MAP_FAILED && ftruncate(fd_, page) == 0) map = static_cast<const uint8_t*>(m);
    }
    ~HalfLostMapping() {
        if (map) munmap(const_cast<uint8_t*>(map), 2 * page);
        if (fd_ >= 0) close(fd_);
    }
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const uint8_t* map = nullptr;

private:
    int fd_ = -1;
};

}  // namespace

TEST(SpoutGuard, ACopyFromLostPagesFailsInEveryThreadEveryTime) {
    HalfLostMapping m;
    ASSERT_TRUE(m.map);
    std::vector<uint8_t> to(2 * m.page);
    EXPECT_TRUE(spoutshm::detail::guardedCopy(to.data(), m.map, m.page));
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            std::vector<uint8_t> local(2 * m.page);
            for (int i = 0; i < 100; ++i)
                failed += !spoutshm::detail::guardedCopy(local.data(), m.map, 2 * m.page);
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failed, 400);
    EXPECT_TRUE(spoutshm::detail::guardedCopy(to.data(), m.map, m.page));
}

TEST(SpoutGuard, AFaultOutsideTheGuardStillReachesThePreviousHandlerOrKills) {
    // Each death test runs in a fresh process, where the guard's handler is
    // installed by the first guarded copy, over whatever was there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HalfLostMapping m;
    ASSERT_TRUE(m.map);
    const auto faultOutside = [&] {
        std::vector<uint8_t> to(m.page);
        if (!spoutshm::detail::guardedCopy(to.data(), m.map, m.page)) _exit(3);
        volatile uint8_t byte = m.map[m.page];
        (void)byte;
    };
    EXPECT_EXIT(
        {
            struct sigaction before {};
            before.sa_handler = [](int) { _exit(42); };
            sigemptyset(&before.sa_mask);
            sigaction(SIGBUS, &before, nullptr);
            faultOutside();
        },
        testing::ExitedWithCode(42), "");
    EXPECT_DEATH(faultOutside(), "");
}

TEST(SpoutSenderTool, HelpGoesToStandardOutputAndBadUsageToStandardError) {
    const std::string usage = "usage: zb-spout-sender --name NAME";
    const std::string name256(256, 'n'), name300(300, 'n');
    struct Case {
        std::vector<std::string> args;
        int exitStatus;
        bool usageOnStdout;  // else on standard error, after the reason
        const char* reason;  // on standard error
    } cases[] = {
        {{"--help"}, 0, true, ""},
        {{"-h"}, 0, true, ""},
        {{"--name", "x", "--help"}, 0, true, ""},
        {{"--bogus", "1"}, 2, false, "zb-spout-sender: unknown option --bogus\n"},
        {{"--size", "4x4"}, 2, false, "zb-spout-sender: --name is required\n"},
        {{"--name", name256}, 2, false, "zb-spout-sender: --name wants 1 to 255 bytes, not 256\n"},
        {{"--name", name300}, 2, false, "zb-spout-sender: --name wants 1 to 255 bytes, not 300\n"},
        {{"--name", ""}, 2, false, "zb-spout-sender: --name wants 1 to 255 bytes, not 0\n"},
    };
    const std::string errors = (std::filesystem::temp_directory_path() / "zb-spout-sender-usage").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.reason ? c.reason : c.args.back());
        tied::Program program;
        program.args = {ZB_SPOUT_SENDER};
        program.args.insert(program.args.end(), c.args.begin(), c.args.end());
        program.errFile = errors;
        std::string out;
        EXPECT_EQ(tied::runToEnd(program, &out), c.exitStatus);
        std::ifstream in(errors);
        const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ((c.usageOnStdout ? out : err).rfind(c.reason + usage, 0), 0u) << out << err;
        EXPECT_EQ(c.usageOnStdout ? err : out, "");
    }
    std::filesystem::remove(errors);
}

namespace {

// Points XDG_RUNTIME_DIR, in this test process only, at a fresh folder of
// the given mode in the test's temporary folder, and removes it afterwards.
class PrivateRuntimeFolder {
public:
    explicit PrivateRuntimeFolder(mode_t mode = 0700) {
        std::string path = (std::filesystem::temp_directory_path() / "zb-spout-runtime-XXXXXX").string();
        if (!mkdtemp(path.data()) || chmod(path.c_str(), mode) != 0) return;
        path_ = path;
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    ~PrivateRuntimeFolder() {
        if (old_.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_, old_;
};

constexpr uid_t kNobody = 65534;

// Runs step as user nobody in a child, with XDG_RUNTIME_DIR naming the
// folder `runtime`; its exit status, 10 when it could not become nobody, 11
// when nobody could not reach the folder. The test's temporary folder, where
// `runtime` lies, is closed to other users: nobody reaches it through a
// descriptor opened before (/proc/self/fd/N), as through a parent open to all.
int asNobody(const std::string& runtime, const std::function<int()>& step) {
    const int folder = open(runtime.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return 11;
    const std::string reached = "/proc/self/fd/" + std::to_string(folder);
    const pid_t child = tied::fork();
    if (child == 0) {
        if (!tied::becomeUser(kNobody, kNobody)) _exit(10);
        struct stat st;
        if (setenv("XDG_RUNTIME_DIR", reached.c_str(), 1) != 0 || stat(reached.c_str(), &st) != 0) _exit(11);
        _exit(step());
    }
    close(folder);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace

TEST(SpoutFolder, AnotherUserCannotTakeTheNamesOfOurSendersFirst) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user";
    struct Case {
        const char* where;
        mode_t parentMode;  // 0700 as the runtime folder is, 01777 as /dev/shm is
        bool oursFirst;     // whether the user's folder exists before the other user acts
    } cases[] = {
        {"the runtime folder", 0700, false},
        {"a shared parent where our folder exists", 01777, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        PrivateRuntimeFolder runtime(c.parentMode);
        ASSERT_FALSE(runtime.path().empty());
        const std::string name = uniqueName("squatted");
        if (c.oursFirst) spoutshm::listSenders();
        // Every name the other user can know in advance: the folder, the
        // registry, the segment, and putting a folder of its own in place.
        const int taken = asNobody(runtime.path(), [&] {
            int n = 0;
            const std::string folder = spoutshm::sharedFolder();
            n += mkdir(folder.c_str(), 0777) == 0;
            for (const std::string& path : {spoutshm::registryPath(), spoutshm::segmentPath(name)}) {
                const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
                n += fd >= 0;
            }
            n += rename(folder.c_str(), (folder + ".old").c_str()) == 0;
            return n;
        });
        ASSERT_NE(taken, 10) << "cannot become user " << kNobody;
        ASSERT_NE(taken, 11) << "user " << kNobody << " cannot reach " << runtime.path();
        EXPECT_EQ(taken, 0);

        // The sender tool and this receiver find each other there.
        SenderProcess p = SenderProcess::started(name, "32x16");
        ASSERT_TRUE(p.listed());
        EXPECT_TRUE(objectExists(runtime.path() + "/zb-spout-v1/senders"));
        std::unique_ptr<Reader> reader = Reader::open(name);
        ASSERT_TRUE(reader);
        std::vector<uint8_t> got;
        EXPECT_TRUE(waitFor([&] { return !(got = readFrame(*reader)).empty(); }));
        EXPECT_TRUE(zbspout::checkTestPicture(got.data(), 32, 16, nullptr));
    }
}

TEST(SpoutFolder, OnlyAFolderOfOursWithMode0700IsUsed) {
    struct Case {
        const char* what;
        std::function<bool(const std::string& folder)> prepare;  // false: cannot set the case up
        const char* refusal;                                     // empty: used
    };
    std::vector<Case> cases = {
        {"missing: made 0700 even under umask 0", [](const std::string&) { return true; }, ""},
        {"ours, 0700", [](const std::string& f) { return mkdir(f.c_str(), 0700) == 0; }, ""},
        {"ours, 0755",
         [](const std::string& f) { return mkdir(f.c_str(), 0755) == 0 && chmod(f.c_str(), 0755) == 0; },
         "its mode is 0755, not 0700"},
        {"a link to a folder of ours",
         [](const std::string& f) {
             return mkdir((f + ".real").c_str(), 0700) == 0 && symlink((f + ".real").c_str(), f.c_str()) == 0;
         },
         "it is a symbolic link"},
        {"a file", [](const std::string& f) { return close(open(f.c_str(), O_CREAT | O_WRONLY, 0600)) == 0; },
         "it is not a folder"},
    };
    if (geteuid() == 0)
        cases.push_back({"another user's, 0700",
                         [](const std::string& f) {
                             return mkdir(f.c_str(), 0700) == 0 && chown(f.c_str(), kNobody, kNobody) == 0;
                         },
                         "it is owned by user 65534, not by us"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateRuntimeFolder runtime;
        ASSERT_FALSE(runtime.path().empty());
        const std::string folder = spoutshm::sharedFolder();
        EXPECT_EQ(folder, runtime.path() + "/zb-spout-v1");
        ASSERT_TRUE(c.prepare(folder));
        const std::string name = uniqueName("folder");

        WarningCapture warnings;
        const mode_t oldMask = umask(0);
        std::string why;
        std::unique_ptr<Sender> sender = Sender::create(name, 4, 4, &why);
        umask(oldMask);
        if (!*c.refusal) {
            ASSERT_TRUE(sender) << why;
            EXPECT_EQ(objectMode(folder), mode_t(0700));
            EXPECT_TRUE(isListed(name));
            EXPECT_TRUE(Reader::open(name));
            EXPECT_TRUE(warnings.messages.empty());
            continue;
        }
        // Refused, saying where and why, and what to do about it.
        EXPECT_FALSE(sender);
        const std::string refusal = "refusing the folder of shared frames " + folder + ": " + c.refusal;
        EXPECT_NE(why.find(refusal), std::string::npos) << why;
        EXPECT_NE(why.find("XDG_RUNTIME_DIR"), std::string::npos) << why;
        warnings.clear();
        EXPECT_TRUE(spoutshm::listSenders().empty());
        EXPECT_TRUE(warnings.any(refusal));
        warnings.clear();
        EXPECT_FALSE(Reader::open(name));
        EXPECT_TRUE(warnings.any(refusal));
    }
}

// ---- another program of the user cutting the objects short ----------------

namespace {

// A child process that cuts an object to `cut` bytes and gives it back its
// size, over and over, until it is stopped: another program gone wrong. It
// dies with the test, should the test die first.
class Truncator {
public:
    Truncator(const std::string& path, off_t cut, off_t whole) {
        const int fd = open(path.c_str(), O_RDWR);
        if (fd < 0) return;
        pid_ = tied::fork();
        if (pid_ == 0) {
            for (;;)
                if (ftruncate(fd, cut) != 0 || ftruncate(fd, whole) != 0) _exit(1);
        }
        close(fd);
    }
    ~Truncator() { stop(); }
    bool started() const { return pid_ > 0; }
    // Kills and reaps it; true when it was still cutting until then.
    bool stop() {
        if (pid_ <= 0) return false;
        kill(pid_, SIGKILL);
        int status = 0;
        const bool reaped = waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
};

}  // namespace

TEST(SpoutRegistry, ListingAndSendingSurviveAnotherProgramTruncatingTheRegistry) {
    // A registry of this test's own: cutting it drops every sender listed in it.
    PrivateRuntimeFolder runtime;
    ASSERT_FALSE(runtime.path().empty());
    std::unique_ptr<Sender> sender = Sender::create(uniqueName("registry"), 4, 4);
    ASSERT_TRUE(sender);
    const std::string registry = spoutshm::registryPath();
    const std::string cutShort = "the sender registry " + registry + " ";

    WarningCapture warnings;
    int listings = 0, caught = 0;
    {
        Truncator truncator(registry, 0, off_t(sizeof(spoutshm::layout::Registry)));
        ASSERT_TRUE(truncator.started());
        waitFor(
            [&] {
                warnings.clear();
                // As the source pane scans: a count, then the names; and
                // senders starting and stopping beside it.
                SpoutReceiver receiver;
                char name[256];
                for (int i = 0, n = receiver.GetSenderCount(); i < n; ++i) receiver.GetSenderName(i, name);
                Sender::create(uniqueName("passing"), 4, 4);
                ++listings;
                for (const std::string& m : warnings.messages)
                    if (m.find(cutShort) != std::string::npos) {
                        EXPECT_NE(m.find("another program cut it short"), std::string::npos) << m;
                        ++caught;
                        break;
                    }
                return caught >= 20;
            },
            60s);
        EXPECT_TRUE(truncator.stop());  // it cut until the end
    }
    EXPECT_GE(caught, 20) << listings << " listings";

    // Left alone again, the next listing and the next sender find it whole.
    warnings.clear();
    const std::string after = uniqueName("after the cuts");
    std::unique_ptr<Sender> again = Sender::create(after, 4, 4);
    ASSERT_TRUE(again);
    EXPECT_TRUE(isListed(after));
    EXPECT_TRUE(warnings.messages.empty()) << warnings.messages.front();
}

TEST(SpoutSenderTool, StopsWithAMessageWhenAnotherProgramCutsItsSegment) {
    using spoutshm::layout::kHeaderBytes;
    constexpr std::size_t kBytes = kHeaderBytes + 3 * 64 * 64 * 4;
    struct Case {
        const char* cut;
        off_t bytes;
    } cases[] = {
        {"its pixel buffers", off_t(kHeaderBytes)},
        {"everything", 0},
    };
    std::string errors = (std::filesystem::temp_directory_path() / "zb-spout-sender-errors-XXXXXX").string();
    const int errorsFd = mkstemp(errors.data());
    ASSERT_GE(errorsFd, 0);
    close(errorsFd);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        const std::string name = uniqueName("cut sender");
        SenderProcess p = SenderProcess::started(name, "64x64", {"--fps", "0"}, errors);
        ASSERT_TRUE(p.listed());
        const int fd = open(spoutshm::segmentPath(name).c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, c.bytes), 0);
        close(fd);

        // Not killed by the lost pages: it says why and stops, taking its
        // sender off the list.
        EXPECT_TRUE(waitFor([&] { return !p.running(); }));
        // Its own status for this, 3, which no sanitizer gives a crash.
        const int status = p.stop(SIGTERM);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 3);
        std::ifstream in(errors);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(said.find("spout: sender \"" + name + "\" stops: its shared memory shrank from " +
                            std::to_string(kBytes) + " bytes to " + std::to_string(c.bytes) +
                            " bytes while being written"),
                  std::string::npos)
            << said;
        EXPECT_FALSE(isListed(name));
        EXPECT_FALSE(objectExists(spoutshm::segmentPath(name)));
    }
    unlink(errors.c_str());
}
