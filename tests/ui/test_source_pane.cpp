// The source pane on the real widget kit: its groups, picks, dropped files
// and live senders found while it runs (the real sender tool, by PID).
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "SenderProcess.h"
#include "UiSourceArea.h"
#include "PanelTestSupport.h"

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
    fs::path dir;
};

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
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4),
              (std::vector<std::string>{"image", "<internal-pattern>", "<" + sources.sources[1]->id + ">",
                                        "<" + sources.sources[2]->id + ">"}));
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
    // The pane scans on its own, once a second, in its update.
    EXPECT_TRUE(waitFor(
        [&] {
            update();
            return spoutNamed() != nullptr;
        },
        2500ms));
    auto source = spoutNamed();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->id.size(), 36u);
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "new spout source:" + name + ":" + source->id));
    EXPECT_EQ(pane.view->getItems().back()->getLabel(), name);
    EXPECT_EQ(pane.view->getItems().back()->getName(), source->id);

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
