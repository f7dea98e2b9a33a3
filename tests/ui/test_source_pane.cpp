// The source pane on the real widget kit: its groups, picks, dropped files
// and live senders found while it runs (the real sender tool, by PID).
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "SenderProcess.h"
#include "UiSourceArea.h"
#include "PanelTestSupport.h"
#include "ofUtils.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class SourcePaneTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        if (IsSkipped()) return;
        sources.addTestPatternSource();
        dir = fs::temp_directory_path() / ("zb-ui-sources-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        UiTest::TearDown();
    }
    std::string copyOf(const std::string& testFile, const std::string& name) {
        const fs::path p = dir / fs::u8path(name);
        fs::copy_file(fs::path(ZB_TEST_DATA_DIR) / testFile, p, fs::copy_options::overwrite_existing);
        return p.u8string();
    }
    // The entries' labels, with the image entries shown as "<image id>".
    std::vector<std::string> entries(const UiSourceArea& pane) {
        std::vector<std::string> out;
        for (const auto& w : pane.view->getItems()) {
            if (w->getType() == ofxDatGuiType::BREAK)
                out.push_back("-");
            else if (w->getType() == ofxDatGuiType::BUTTON && w->getLabel().empty())
                out.push_back("<" + w->getName() + ">");
            else
                out.push_back(w->getLabel());
        }
        return out;
    }
    // The source's image entry.
    static const ofxDatGuiButton* imageEntry(const UiSourceArea& pane, const std::string& id) {
        return dynamic_cast<const ofxDatGuiButton*>(pane.view->getByName(id));
    }
    // The image source listed with `path`; any live sender of this user on
    // the machine is listed too, so positions in the list say nothing.
    std::shared_ptr<MpSource> imageAt(const std::string& path) {
        return sources.findEqual(MpSourceImage("", path));
    }
    fs::path dir;
};

// An uncompressed 24-bit BMP of one colour: its size depends on its width and
// height only, so a new colour can be written in a file of the same size.
void writeFlatBmp(const fs::path& file, int w, int h, const ofColor& c) {
    const int row = (w * 3 + 3) / 4 * 4;
    const uint32_t size = 54 + uint32_t(row * h);
    std::string b(size, '\0');
    auto put = [&](std::size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
    };
    b[0] = 'B', b[1] = 'M';
    put(2, size, 4), put(10, 54, 4), put(14, 40, 4), put(18, uint32_t(w), 4), put(22, uint32_t(h), 4);
    put(26, 1, 2), put(28, 24, 2), put(34, uint32_t(row * h), 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t at = 54 + std::size_t(y * row + x * 3);
            b[at] = char(c.b), b[at + 1] = char(c.g), b[at + 2] = char(c.r);
        }
    std::ofstream(file, std::ios::binary).write(b.data(), std::streamsize(b.size()));
}

TEST_F(SourcePaneTest, ThreeGroupsInListOrderWithoutSyphon) {
    const std::string photo = copyOf("tiny.png", "photo.png");
    auto image = addSource(new MpSourceImage("img", photo));
    addSource(new MpSourceVideo("vid", "/films/clip one.mp4"));
    addSource(new MpSourceSyphon("sy", "server", "app"));
    addSource(new MpSourceSpout("sp", "camera"));
    UiSourceArea pane(&sources);
    const std::vector<std::string> expected = {"image", "<internal-pattern>", "<img>", "-", "video", "clip one.mp4",
                                               "-", "spout", "camera"};
    // Senders other tests run may add spout entries at the end.
    std::vector<std::string> got = entries(pane);
    ASSERT_GE(got.size(), expected.size());
    got.resize(expected.size());
    EXPECT_EQ(got, expected);

    // Both pictures loaded: the pattern from the data folder, the other from its own path.
    const auto* pattern = static_cast<const ofxDatGuiButton*>(pane.view->get(1));
    EXPECT_TRUE(pattern->isImageLoaded());
    EXPECT_TRUE(static_cast<const ofxDatGuiButton*>(pane.view->get(2))->isImageLoaded());
    EXPECT_EQ(pattern->getWidth(), 170);
    EXPECT_EQ(pattern->getHeight(), 80);
}

TEST_F(SourcePaneTest, ClickingAnEntryNotifiesItsSourceOnce) {
    auto video = addSource(new MpSourceVideo("vid", "/films/clip.mp4"));
    UiSourceArea pane(&sources);
    pane.setPosition(720, 80);
    std::vector<std::shared_ptr<MpSource>> picked;
    auto listener = pane.sourceSelected.newListener([&](UiSourceEventArgs& a) { picked.push_back(a.source); });
    update();  // lays the entries out
    const ofxDatGuiComponent* entry = pane.view->getByName("vid");
    ASSERT_TRUE(entry);
    clickInView(*pane.view, *entry);
    EXPECT_EQ(picked, std::vector<std::shared_ptr<MpSource>>{video});

    // An entry whose source was removed meanwhile: a warning, nothing notified.
    sources.removeById("vid");
    LogCapture log;
    clickInView(*pane.view, *entry);
    EXPECT_EQ(picked.size(), 1u);
    EXPECT_TRUE(log.contains(OF_LOG_WARNING, "source not found:vid"));
}

TEST_F(SourcePaneTest, DropWithABadMiddleFileAddsTheOthersAndRebuildsOnce) {
    UiSourceArea pane(&sources);
    std::vector<std::string> told;
    const ofxDatGuiScrollView* before = pane.view.get();
    pane.tell = [&](const std::string& m) {
        told.push_back(m);
        // The list is rebuilt after the last file, not between them.
        EXPECT_EQ(pane.view.get(), before);
    };
    ofDragInfo drop;
    drop.files = {copyOf("tiny.png", "a b.PNG"), (dir / "notes.txt").string(), copyOf("white16.png", "\xc3\xa9.png")};
    EXPECT_TRUE(ofEvents().fileDragEvent.notify(drop));  // handled: later listeners do not see it
    EXPECT_EQ(told, std::vector<std::string>{"File type is unknown:" + drop.files[1]});
    ASSERT_EQ(sources.filterByType("image").size(), 3u);
    EXPECT_NE(pane.view.get(), before);
    const std::vector<std::string> got = entries(pane);
    const auto first = imageAt(drop.files[0]), third = imageAt(drop.files[2]);
    ASSERT_TRUE(first && third);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4),
              (std::vector<std::string>{"image", "<internal-pattern>", "<" + first->id + ">",
                                        "<" + third->id + ">"}));
}

// A dropped picture is decoded once: to check it, and what was decoded then
// is its entry's picture. The check of the next file (an unknown type)
// tells the user, and meanwhile the first file gets new pixels of the same
// size and time: its entry still shows what the check read.
TEST_F(SourcePaneTest, ADroppedPictureIsDecodedOnceForItsCheckAndItsEntry) {
    UiSourceArea pane(&sources);
    const fs::path file = dir / "dropped.bmp";
    writeFlatBmp(file, 4, 4, ofColor(255, 0, 0));
    const fs::file_time_type read = fs::last_write_time(file);
    pane.tell = [&](const std::string&) {
        writeFlatBmp(file, 4, 4, ofColor(0, 0, 255));
        fs::last_write_time(file, read);
    };
    ofDragInfo drop;
    drop.files = {file.u8string(), (dir / "notes.txt").string()};
    ofEvents().fileDragEvent.notify(drop);
    const auto source = imageAt(file.u8string());
    ASSERT_TRUE(source);
    const ofxDatGuiButton* entry = imageEntry(pane, source->id);
    ASSERT_TRUE(entry && entry->isImageLoaded());
    const ofColor c = entry->getImage().getPixels().getColor(0, 0);
    EXPECT_EQ(c, ofColor(255, 0, 0));
}

TEST_F(SourcePaneTest, APictureIsReadAgainOnlyOnceItsFileChanged) {
    const fs::path file = dir / "picture.bmp", other = dir / "other.bmp";
    writeFlatBmp(file, 4, 4, ofColor(255, 0, 0));
    writeFlatBmp(other, 4, 4, ofColor(0, 255, 0));
    addSource(new MpSourceImage("pic", file.u8string()));
    addSource(new MpSourceImage("other", other.u8string()));
    UiSourceArea pane(&sources);
    auto shown = [&](const std::string& id) {
        const ofxDatGuiButton* entry = imageEntry(pane, id);
        if (!entry || !entry->isImageLoaded()) return std::string("nothing");
        const ofImage& image = entry->getImage();
        const ofColor c = image.getPixels().getColor(0, 0);
        return std::to_string(int(image.getWidth())) + "x" + std::to_string(int(image.getHeight())) + " " +
               std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    };
    ASSERT_EQ(shown("pic"), "4x4 255,0,0");
    ASSERT_EQ(shown("other"), "4x4 0,255,0");
    const fs::file_time_type read = fs::last_write_time(file);
    // The other file gets new pixels behind the pane's back (same size and
    // time): while it is not read again, it shows its first pixels.
    const fs::file_time_type otherRead = fs::last_write_time(other);
    writeFlatBmp(other, 4, 4, ofColor(0, 0, 255));
    fs::last_write_time(other, otherRead);

    struct Step {
        const char* change;
        std::function<void()> make;
        std::string expected;
    };
    const std::vector<Step> steps = {
        // Neither size nor time tells of the new pixels: what was read stays.
        {"new pixels, same size and time",
         [&] { writeFlatBmp(file, 4, 4, ofColor(0, 0, 255)), fs::last_write_time(file, read); },
         "4x4 255,0,0"},
        {"same size, later time", [&] { fs::last_write_time(file, read + 1s); }, "4x4 0,0,255"},
        {"other size, time as last read",
         [&] { writeFlatBmp(file, 8, 4, ofColor(255, 255, 255)), fs::last_write_time(file, read + 1s); },
         "8x4 255,255,255"},
        {"file gone", [&] { fs::remove(file); }, "nothing"},
        {"file back", [&] { writeFlatBmp(file, 4, 4, ofColor(255, 0, 0)), fs::last_write_time(file, read); },
         "4x4 255,0,0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.make();
        pane.refresh();
        EXPECT_EQ(shown("pic"), step.expected);
        EXPECT_EQ(shown("other"), "4x4 0,255,0");
    }

    // A source no longer listed leaves nothing behind: listed again, its file
    // is read as it is now, whatever its size and time.
    sources.removeById("pic");
    pane.refresh();
    EXPECT_EQ(imageEntry(pane, "pic"), nullptr);
    writeFlatBmp(file, 4, 4, ofColor(0, 255, 0)), fs::last_write_time(file, read);
    addSource(new MpSourceImage("pic", file.u8string()));
    pane.refresh();
    EXPECT_EQ(shown("pic"), "4x4 0,255,0");
}

TEST_F(SourcePaneTest, NewLiveSenderGetsASourceWithinASecondAndKeepsIt) {
    UiSourceArea pane(&sources);
    const std::string name = uniqueName("pane");
    SenderProcess sender = SenderProcess::started(name, "16x8");
    ASSERT_TRUE(sender.listed());
    LogCapture log;
    auto spoutNamed = [&]() -> std::shared_ptr<MpSource> {
        MpSourceSpout probe("", name);
        return sources.findEqual(probe);
    };
    // The pane scans on its own in its update, in the first one more than a
    // second after its last scan, so the first update that began later than
    // that finds the sender; none sooner scans. As if it had last scanned
    // just now (the deadline: only a pane that never scans reaches it):
    pane.lastSpoutCheck = ofGetElapsedTimef();
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    int overdue = 0;  // updates that should have found it and did not
    float scanned = pane.lastSpoutCheck;
    while (!spoutNamed() && std::chrono::steady_clock::now() < deadline) {
        const float began = ofGetElapsedTimef();
        update();
        if (!spoutNamed() && began > scanned + 1.0f) ++overdue;
        if (pane.lastSpoutCheck != scanned) {
            EXPECT_GT(pane.lastSpoutCheck, scanned + 1.0f) << "scanned again too soon";
            scanned = pane.lastSpoutCheck;
        }
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(overdue, 0);
    auto source = spoutNamed();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->id.size(), 36u);
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "new spout source:" + name + ":" + source->id));
    // Its entry is in the spout group (other senders of this user may be
    // listed around it).
    const auto& items = pane.view->getItems();
    const auto spoutHeading =
        std::find_if(items.begin(), items.end(), [](const auto& w) { return w->getLabel() == "spout"; });
    const auto entry =
        std::find_if(items.begin(), items.end(), [&](const auto& w) { return w->getName() == source->id; });
    ASSERT_NE(entry, items.end());
    EXPECT_GT(entry, spoutHeading);
    EXPECT_EQ((*entry)->getLabel(), name);

    sender.stop(SIGTERM);
    pane.refresh();
    EXPECT_EQ(spoutNamed(), source);
    EXPECT_TRUE(pane.view->getByName(source->id));
    // Started again under the same name: the old source serves.
    SenderProcess again = SenderProcess::started(name, "16x8");
    ASSERT_TRUE(again.listed());
    EXPECT_FALSE(pane.findSpoutSenders());
    pane.refresh();
    int named = 0;
    for (const auto& s : sources.filterByType("spout")) named += s->getName() == name;
    EXPECT_EQ(named, 1);
}

}  // namespace
