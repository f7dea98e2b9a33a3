// The frame transport between processes, without GL: discovery, naming,
// dead senders, torn frames, forged and foreign segments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <regex>
#include <set>

#include "SenderProcess.h"
#include "SpoutReceiver.h"
#include "SpoutShm.h"
#include "TestPicture.h"

using namespace std::chrono_literals;
using spoutshm::Reader;
using spoutshm::Sender;

namespace {

// Collects the transport's warnings for the life of the object.
class WarningCapture {
public:
    WarningCapture() {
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

bool objectExists(const std::string& object) {
    const int fd = shm_open(object.c_str(), O_RDONLY, 0);
    if (fd >= 0) close(fd);
    return fd >= 0;
}

mode_t objectMode(const std::string& object) {
    struct stat st {};
    const int fd = shm_open(object.c_str(), O_RDONLY, 0);
    if (fd < 0 || fstat(fd, &st) != 0) return 0;
    close(fd);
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
    const std::regex safe("/zb-spout-v1\\." + std::to_string(geteuid()) + "\\.[0-9a-f]{12}");
    std::set<std::string> objects;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string object = spoutshm::segmentObjectName(name);
        EXPECT_TRUE(std::regex_match(object, safe)) << object;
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
    EXPECT_FALSE(objectExists(spoutshm::segmentObjectName(second)));
    char name[256] = "";
    unsigned w = 0, h = 0;
    ASSERT_TRUE(receiver.CreateReceiver(name, w, h));
    EXPECT_EQ(std::string(name), first);
}

TEST(SpoutDiscovery, KilledSenderDisappearsWithinASecondAndItsNameIsFree) {
    const std::string name = uniqueName("killed");
    SenderProcess p = SenderProcess::started(name, "32x32");
    ASSERT_TRUE(p.listed());
    std::unique_ptr<Reader> reader = Reader::open(name);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->senderAlive());

    p.stop(SIGKILL);
    EXPECT_TRUE(waitFor([&] { return !isListed(name); }, 1s));
    EXPECT_FALSE(objectExists(spoutshm::segmentObjectName(name)));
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
    ForgedSegment(const std::string& name, std::size_t bytes) : object_(spoutshm::segmentObjectName(name)) {
        fd_ = shm_open(object_.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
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
        shm_unlink(object_.c_str());
    }
    uint8_t* bytes() const { return map_ && map_ != MAP_FAILED ? static_cast<uint8_t*>(map_) : nullptr; }

private:
    std::string object_;
    int fd_ = -1;
    void* map_ = nullptr;
    std::size_t bytes_ = 0;
};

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
    constexpr std::size_t kValidBytes = kHeaderBytes + 3 * 4096;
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
            EXPECT_TRUE(warnings.any(spoutshm::segmentObjectName(name)));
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
    const std::string object = spoutshm::segmentObjectName(name);
    EXPECT_EQ(objectMode(object), mode_t(0600));
    EXPECT_EQ(objectMode(spoutshm::registryObjectName()), mode_t(0600));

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
        for (const std::string& target : {object, spoutshm::registryObjectName()}) {
            const int fd = shm_open(target.c_str(), O_RDWR, 0);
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
