// Video sources in the media pool, driven as the editor drives them: the
// pool's update() once per frame, then every shape drawn, and the frame on
// show read back from the window. Every picture of the clips is one flat
// colour that encodes its frame number (TestClips.h).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <glm/vec2.hpp>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "ShapeFixtures.h"
#include "TestClips.h"
#include "app/MappingCommands.h"
#include "mapping/MpMapping.h"
#include "mapping/MpMediaPool.h"
#include "mapping/MpSource.h"
#include "ofGraphics.h"

namespace {

using namespace std::chrono_literals;
using testclips::kLastFrame;
using Clock = std::chrono::steady_clock;

// The pictures a clip moves on in `span` of the clock, rounded up: what a
// check against the clock allows for the time that really passed between
// two reads, however busy the machine.
int framesIn(Clock::duration span) {
    return int(std::ceil(std::chrono::duration<double>(span).count() * testclips::kRate));
}

constexpr int kWindowWidth = 400;
constexpr int kWindowHeight = 300;

class PoolVideoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) return;  // every case skips
        clips = std::make_unique<testclips::ClipFolder>();
        if (clips->ready()) testclips::writeFile(clips->dir() / "text.mp4", "This is a text file, not a video.\n");
    }
    static void TearDownTestSuite() { clips.reset(); }

    void SetUp() override {
        ZB_REQUIRE_DISPLAY();
        ASSERT_TRUE(clips->ready()) << clips->problem();
        window = makeWindow(kWindowWidth, kWindowHeight);
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        pool.reset();  // its textures go while a context lives
        if (window) closeAllWindows();
    }

    std::shared_ptr<MpSource> addVideo(const std::string& clip) {
        sources.add(new MpSourceVideo("video-" + std::to_string(sources.sources.size()), clips->path(clip)));
        return sources.sources.back();
    }

    // A quad showing the whole picture of `source` on the window rectangle
    // (x0, y0)-(x1, y1).
    MpShape* addQuad(std::shared_ptr<MpSource> source, float x0, float y0, float x1, float y1) {
        return addQuadShape(mapping, std::move(source), {0, 0, testclips::kWidth, testclips::kHeight},
                            {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }

    MpMediaPool& loadedPool() {
        pool = std::make_unique<MpMediaPool>(&mapping);
        pool->reload();
        return *pool;
    }
    ofVideoPlayer& player(const std::string& id) { return *pool->videosById.at(id); }

    // One frame of the main window: the pool's update, then every shape.
    void frame() {
        pool->update();
        window->renderer()->setBackgroundColor(0, 0, 0, 255);
        startFrame(window);
        for (const auto& shape : mapping.shapes) pool->drawShape(*shape, {0, 0, 0});
    }

    // Frames until done() holds; false when the limit passes first.
    bool framesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            if (done()) return true;
            std::this_thread::sleep_for(4ms);
        }
        return false;
    }
    // Frames for a while, with a check after each; the first failure ends it.
    void framesFor(std::chrono::milliseconds span, const std::function<void()>& check = [] {}) {
        framesUntil(
            [&] {
                check();
                return HasFailure();
            },
            span);
    }

    // The frame number shown at window pixel (x, y); -1 for anything that is
    // not a picture of the clip (the black background).
    static int shownAt(int x, int y) {
        const Rgba p = windowPixel(x, y);
        return testclips::isCounterColour(p.r, p.g, p.b) ? testclips::frameOf(p.r, p.g) : -1;
    }

    // True once every one of these window pixels has shown a picture of the
    // clip other than the one it shows now: the players drawn there play on.
    // A stopped or a restarted player holds the picture it shows.
    bool picturesChangeAt(const std::vector<glm::ivec2>& points) {
        frame();
        std::vector<int> first;
        for (const glm::ivec2& at : points) {
            first.push_back(shownAt(at.x, at.y));
            if (first.back() < 0) ADD_FAILURE() << "no picture at " << at.x << ", " << at.y;
        }
        std::vector<bool> changed(points.size(), false);
        return framesUntil([&] {
            for (std::size_t i = 0; i < points.size(); ++i) {
                const int now = shownAt(points[i].x, points[i].y);
                if (now >= 0 && now != first[i]) changed[i] = true;
            }
            return std::find(changed.begin(), changed.end(), false) == changed.end();
        });
    }

    static std::unique_ptr<testclips::ClipFolder> clips;
    std::shared_ptr<ofAppBaseWindow> window;
    MpMapping mapping;
    MpSourceList sources;
    std::unique_ptr<MpMediaPool> pool;
};
std::unique_ptr<testclips::ClipFolder> PoolVideoTest::clips;

TEST_F(PoolVideoTest, PlayAdvancesPauseHoldsAndPlayResumesWhereItStopped) {
    const std::string id = addVideo("count.mp4")->id;
    addQuad(sources.findById(id), 0, 0, kWindowWidth, kWindowHeight);
    loadedPool();
    auto shown = [] { return shownAt(kWindowWidth / 2, kWindowHeight / 2); };

    // Loaded, the video waits stopped on its first picture.
    framesFor(200ms, [&] { ASSERT_EQ(shown(), 0); });
    EXPECT_FALSE(player(id).isPlaying());

    // Play on a stopped player starts it: the picture moves on, frame by frame.
    pool->play(id);
    int last = 0, changes = 0;
    ASSERT_TRUE(framesUntil([&] {
        const int now = shown();
        EXPECT_GE(now, last);
        changes += now != last;
        last = now;
        return now >= 10;
    }));
    EXPECT_GE(changes, 3);

    // Paused at least 10 pictures before the end, so that resuming has
    // pictures to show; a machine that stalled past that point gets another
    // try from the start.
    int held = last;
    const auto deadline = Clock::now() + 60s;
    for (bool first = true; first || held >= kLastFrame - 10; first = false) {
        ASSERT_LT(Clock::now(), deadline) << "never paused before frame " << kLastFrame - 10;
        if (!first) {
            pool->setPosition(id, 0);
            pool->play(id);
            ASSERT_TRUE(framesUntil([&] { return shown() >= 10 && shown() < kLastFrame - 10; }));
        }
        const auto beforeFrame = Clock::now();  // the picture on show was drawn after this
        frame();
        const int atPause = shown();
        pool->pause(id);
        const auto paused = Clock::now();
        EXPECT_TRUE(player(id).isPaused());
        // 800 ms of the clock, in which a playing clip moves on 20 pictures.
        // The picture on its way at the pause may still land (one at most),
        // as may those the loop had not taken yet; then it holds.
        int steps = 0, now = atPause;
        framesFor(800ms, [&] {
            steps += shown() != now;
            now = shown();
        });
        held = shown();
        EXPECT_LE(steps, 1);
        EXPECT_GE(held, atPause);
        EXPECT_LE(held, atPause + 1 + framesIn(paused - beforeFrame));
    }
    EXPECT_NEAR(pool->getPosition(id) * player(id).getDuration(), held / double(testclips::kRate), 0.25);

    // Play on a paused player resumes from the held picture, not from the
    // start, and by no more than the clock moved on since.
    const auto resumed = Clock::now();
    pool->play(id);
    EXPECT_FALSE(player(id).isPaused());
    ASSERT_TRUE(framesUntil([&] { return shown() != held; }));
    EXPECT_GT(shown(), held);
    EXPECT_LE(shown(), held + 2 + framesIn(Clock::now() - resumed));
}

TEST_F(PoolVideoTest, PlayStartsAVideoThatStoppedAtItsEndOrWasPausedBeforeItStarted) {
    const std::string id = addVideo("count.webm")->id;
    addQuad(sources.findById(id), 0, 0, kWindowWidth, kWindowHeight);
    loadedPool();
    auto shown = [] { return shownAt(kWindowWidth / 2, kWindowHeight / 2); };

    // Without looping the video stops on its last picture; play starts it over.
    ASSERT_TRUE(pool->setLoop(id, false));
    pool->play(id);
    ASSERT_TRUE(framesUntil([&] { return !player(id).isPlaying(); }));
    EXPECT_TRUE(framesUntil([&] { return shown() == kLastFrame; }));
    pool->play(id);
    EXPECT_TRUE(player(id).isPlaying());
    ASSERT_TRUE(framesUntil([&] { return shown() >= 0 && shown() < 10; }));

    // Paused while stopped, play unpauses it, and it plays from the start.
    pool->reload();
    pool->pause(id);
    framesFor(200ms, [&] { ASSERT_EQ(shown(), 0); });
    pool->play(id);
    EXPECT_FALSE(player(id).isPaused());
    ASSERT_TRUE(framesUntil([&] { return shown() >= 5; }));
}

TEST_F(PoolVideoTest, ShapesWithOneSourceShareOnePlayerUpdatedOncePerFrame) {
    const std::string a = addVideo("count.mp4")->id, b = addVideo("count.webm")->id;
    addQuad(sources.findById(a), 0, 0, 200, 150);
    addQuad(sources.findById(b), 0, 150, 400, 300);
    addQuad(sources.findById(a), 200, 0, 400, 150);
    MpMediaPool& p = loadedPool();
    ASSERT_EQ(p.videos.size(), 2u);
    ASSERT_EQ(p.videosById.size(), 2u);
    EXPECT_EQ(p.videos[0], p.videosById.at(a));  // in the order the shapes need them
    EXPECT_EQ(p.videos[1], p.videosById.at(b));

    // A stopped player has exactly one picture to give, its first: a second
    // update in the same frame would find nothing new.
    frame();
    EXPECT_TRUE(player(a).isFrameNew());
    EXPECT_TRUE(player(b).isFrameNew());

    auto left = [] { return shownAt(100, 75); };
    auto right = [] { return shownAt(300, 75); };
    auto bottom = [] { return shownAt(200, 225); };
    p.play(a);
    ASSERT_TRUE(framesUntil([&] {
        EXPECT_EQ(left(), right());
        return left() >= 10;
    }));
    EXPECT_EQ(bottom(), 0);  // the other source was not started

    // A pause and a seek hold both shapes on the same picture.
    p.pause(a);
    p.setPosition(a, 30.5f / testclips::kFrames);
    ASSERT_TRUE(framesUntil([&] { return left() == 30; }, 5s));
    framesFor(300ms, [&] {
        ASSERT_EQ(left(), 30);
        ASSERT_EQ(right(), 30);
    });
    EXPECT_EQ(bottom(), 0);
}

TEST_F(PoolVideoTest, ReloadStopsEveryVideoAtItsStart) {
    const std::string a = addVideo("count.mp4")->id, b = addVideo("count.webm")->id;
    addQuad(sources.findById(a), 0, 0, 200, 300);
    MpShape* second = addQuad(sources.findById(b), 200, 0, 400, 300);
    MpMediaPool& p = loadedPool();
    auto left = [] { return shownAt(100, 150); };
    auto right = [] { return shownAt(300, 150); };

    p.play(a);
    p.play(b);
    ASSERT_TRUE(framesUntil([&] { return left() >= 10 && right() >= 10; }));
    p.pause(b);
    std::weak_ptr<ofVideoPlayer> oldA = p.videosById.at(a), oldB = p.videosById.at(b);

    // Unchanged sources restart stopped too.
    p.reload();
    EXPECT_TRUE(oldA.expired());
    EXPECT_TRUE(oldB.expired());
    for (const std::string& id : {a, b}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(player(id).isPlaying());
        EXPECT_FALSE(player(id).isPaused());
        EXPECT_EQ(p.getPosition(id), 0.0f);
    }
    framesFor(300ms, [&] {
        ASSERT_EQ(left(), 0);
        ASSERT_EQ(right(), 0);
    });

    // Reloaded after the second shape was given the first source (opening a
    // mapping rebuilds the pool so): the playing video stops, and the source
    // nobody shows any more is gone.
    p.play(a);
    ASSERT_TRUE(framesUntil([&] { return left() >= 10; }));
    second->source = sources.findById(a);
    p.reload();
    ASSERT_EQ(p.videos.size(), 1u);
    EXPECT_EQ(p.videosById.count(b), 0u);
    EXPECT_FALSE(player(a).isPlaying());
    framesFor(200ms, [&] {
        ASSERT_EQ(left(), 0);
        ASSERT_EQ(right(), 0);
    });
}

// The editor's "Delete" of a source (deleteSource): it takes only that
// source's player out of the pool; a reload would restart every video.
TEST_F(PoolVideoTest, DeletingASourceDropsItsPlayerOnlyAndTheOthersPlayOn) {
    const std::string a = addVideo("count.mp4")->id, b = addVideo("count.webm")->id;
    const std::string gone = addVideo("count.webm")->id;
    addQuad(sources.findById(a), 0, 0, 200, 150);
    addQuad(sources.findById(b), 200, 0, 400, 150);
    addQuad(sources.findById(gone), 0, 150, 400, 300);
    MpMediaPool& p = loadedPool();
    const std::shared_ptr<ofVideoPlayer> playerA = p.videosById.at(a), playerB = p.videosById.at(b);
    const std::weak_ptr<ofVideoPlayer> gonePlayer = p.videosById.at(gone);
    for (const std::string& id : {a, b, gone}) {
        // Looping, so that a busy machine cannot reach an end where the
        // picture stops by itself.
        p.setLoop(id, true);
        p.play(id);
    }
    ASSERT_TRUE(framesUntil([&] { return p.getPosition(a) > 0.1f && p.getPosition(b) > 0.1f; }));

    deleteSource(sources, mapping, p, gone);
    EXPECT_FALSE(sources.findById(gone));
    EXPECT_FALSE(mapping.shapes[2]->source);
    EXPECT_TRUE(gonePlayer.expired());  // stopped and closed, held nowhere
    EXPECT_EQ(p.videos.size(), 2u);
    // The same players, neither restarted nor stopped.
    EXPECT_EQ(p.videosById.at(a), playerA);
    EXPECT_EQ(p.videosById.at(b), playerB);
    EXPECT_TRUE(playerA->isPlaying() && playerB->isPlaying());
    EXPECT_TRUE(picturesChangeAt({{100, 75}, {300, 75}}));
    EXPECT_EQ(shownAt(200, 225), -1);  // its shape draws nothing now

    deleteSource(sources, mapping, p, "no such source");
    EXPECT_EQ(p.videos.size(), 2u);
    EXPECT_EQ(sources.sources.size(), 2u);
}

// Assigning a source (assignSourceToShape, assignSourceToAllShapes) changes
// the media of the shapes it changed and nothing else; a reload would
// restart every video and read every picture again.
TEST_F(PoolVideoTest, AssigningASourceChangesOnlyTheMediaOfItsShapes) {
    const std::string a = addVideo("count.mp4")->id, b = addVideo("count.webm")->id;
    const std::string old = addVideo("count.webm")->id, fresh = addVideo("count.mp4")->id;
    sources.add(new MpSourceImage("picture", std::string(ZB_TEST_DATA_DIR) + "/white16.png"));
    addQuad(sources.findById(a), 0, 0, 200, 150);
    addQuad(sources.findById(b), 200, 0, 400, 150);
    MpShape* third = addQuad(sources.findById(old), 0, 150, 200, 300);
    addQuadShape(mapping, sources.findById("picture"), {0, 0, 16, 16},
                 {{200, 150}, {400, 150}, {400, 300}, {200, 300}});
    MpMediaPool& p = loadedPool();
    const std::shared_ptr<ofVideoPlayer> playerA = p.videosById.at(a), playerB = p.videosById.at(b);
    const std::weak_ptr<ofVideoPlayer> oldPlayer = p.videosById.at(old);
    const std::shared_ptr<ofImage> picture = p.imagesById.at("picture");
    frame();  // the picture's texture, made on first use
    const unsigned char* pictureData = picture->getPixels().getData();
    const GLuint pictureTexture = picture->getTexture().getTextureData().textureID;
    for (const std::string& id : {a, b, old}) {
        p.setLoop(id, true);  // no end where a picture stops by itself
        p.play(id);
    }
    ASSERT_TRUE(framesUntil([&] { return p.getPosition(a) > 0.1f && p.getPosition(b) > 0.1f; }));

    // The third shape gets a new source: its old video goes, the new one
    // comes stopped at its start, as every newly loaded video does.
    assignSourceToShape(*third, sources.findById(fresh), p);
    EXPECT_EQ(third->source, sources.findById(fresh));
    EXPECT_TRUE(oldPlayer.expired());  // stopped and closed, held nowhere
    ASSERT_EQ(p.videos.size(), 3u);
    EXPECT_FALSE(player(fresh).isPlaying());
    // The others are the media they were, the videos still playing and the
    // picture not decoded again.
    EXPECT_EQ(p.videosById.at(a), playerA);
    EXPECT_EQ(p.videosById.at(b), playerB);
    EXPECT_TRUE(playerA->isPlaying() && playerB->isPlaying());
    ASSERT_EQ(p.imagesById.at("picture"), picture);
    EXPECT_EQ(picture->getPixels().getData(), pictureData);
    EXPECT_TRUE(picturesChangeAt({{100, 75}, {300, 75}}));
    EXPECT_EQ(shownAt(100, 225), 0);
    EXPECT_EQ(picture->getTexture().getTextureData().textureID, pictureTexture);
    EXPECT_EQ(windowPixel(300, 225), (Rgba{255, 255, 255, 255}));

    // Every shape gets the first video: its player plays on, and every other
    // medium goes, as no shape shows it any more.
    const std::weak_ptr<ofVideoPlayer> freshPlayer = p.videosById.at(fresh);
    EXPECT_EQ(assignSourceToAllShapes(mapping, sources.findById(a), p), 4);
    EXPECT_TRUE(freshPlayer.expired());
    ASSERT_EQ(p.videos.size(), 1u);
    EXPECT_EQ(p.videos[0], playerA);
    EXPECT_TRUE(playerA->isPlaying());
    EXPECT_TRUE(p.images.empty());
    EXPECT_TRUE(p.imagesById.empty());
    EXPECT_TRUE(picturesChangeAt({{100, 75}, {300, 75}, {100, 225}, {300, 225}}));
    EXPECT_EQ(shownAt(100, 75), shownAt(300, 225));  // one player for all four
}

TEST_F(PoolVideoTest, OnlyVideosInThePoolTakeTheCommands) {
    const std::string used = addVideo("count.mp4")->id;
    const std::string unused = addVideo("count.webm")->id;  // in the list, on no shape
    const std::string broken = addVideo("text.mp4")->id;
    sources.add(new MpSourceImage("image", std::string(ZB_TEST_DATA_DIR) + "/white16.png"));
    addQuad(sources.findById(used), 0, 0, kWindowWidth, kWindowHeight);
    addQuad(sources.findById(broken), 0, 0, 10, 10);
    addQuad(sources.findById("image"), 0, 0, 10, 10);
    MpMediaPool& p = loadedPool();
    EXPECT_EQ(p.videos.size(), 2u);  // a file that failed keeps its (empty) player

    struct Case {
        std::string id;
        bool takesCommands;
    };
    const Case cases[] = {{used, true}, {broken, true}, {unused, false}, {"image", false}, {"nobody", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(p.setLoop(c.id, false), c.takesCommands);
        EXPECT_EQ(p.setVolume(c.id, 0.3f), c.takesCommands);
        EXPECT_EQ(p.getPosition(c.id), 0.0f);
    }
    EXPECT_EQ(player(used).getLoopState(), OF_LOOP_NONE);
    EXPECT_EQ(player(used).getVolume(), 0.3f);
    EXPECT_TRUE(p.setLoop(used, true));
    EXPECT_EQ(player(used).getLoopState(), OF_LOOP_NORMAL);

    // The unused source's commands reach no player: the video on show stays
    // stopped at its start.
    p.play(unused);
    p.setPosition(unused, 0.5f);
    p.pause(unused);
    EXPECT_FALSE(p.bind(unused));
    EXPECT_EQ(p.getWidth(unused), 0);
    EXPECT_FALSE(p.drawPreview(unused, 0, 0));
    framesFor(200ms, [&] { ASSERT_EQ(shownAt(200, 150), 0); });
    EXPECT_FALSE(player(used).isPlaying());
    EXPECT_FALSE(player(used).isPaused());
    EXPECT_EQ(p.getPosition(used), 0.0f);

    // The player limits a volume above 1, with its own warning.
    LogCapture log;
    EXPECT_TRUE(p.setVolume(used, 1.5f));
    EXPECT_EQ(player(used).getVolume(), 1.0f);
    EXPECT_EQ(log.messages(OF_LOG_WARNING).size(), 1u);
}

TEST_F(PoolVideoTest, ABrokenVideoIsAnEmptyMediumThatDrawsNothingQuietly) {
    LogCapture log;
    const std::string id = addVideo("text.mp4")->id;
    addQuad(sources.findById(id), 0, 0, kWindowWidth, kWindowHeight);
    MpMediaPool& p = loadedPool();
    EXPECT_EQ(p.getWidth(id), 0);
    EXPECT_EQ(p.getHeight(id), 0);
    log.clear();  // the player's warning at load

    p.play(id);
    p.setPosition(id, 0.5f);
    p.pause(id);
    p.play(id);
    framesFor(200ms);
    EXPECT_EQ(windowPixel(200, 150), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(p.getPosition(id), 0.0f);
    // The player's verbose notes aside, nothing is said about it again.
    for (const LogCapture::Entry& e : log.entries()) EXPECT_LT(e.level, OF_LOG_NOTICE) << e.message;
    GLint texture = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    EXPECT_EQ(texture, 0);
}

// A player knows its size at load but has a picture only after an update;
// menu commands reload the pool inside a draw, before any update.
TEST_F(PoolVideoTest, AVideoDrawsNothingBeforeItsFirstPicture) {
    const std::string id = addVideo("count.mp4")->id;
    addQuad(sources.findById(id), 0, 0, kWindowWidth, kWindowHeight);
    MpMediaPool& p = loadedPool();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "after load" : "after reload");
        ASSERT_EQ(p.getWidth(id), testclips::kWidth);
        window->renderer()->setBackgroundColor(0, 0, 0, 255);
        startFrame(window);
        ofSetColor(255);
        for (const auto& shape : mapping.shapes) p.drawShape(*shape, {0, 0, 0});
        for (int x : {20, 200, 380}) EXPECT_EQ(windowPixel(x, 150), (Rgba{0, 0, 0, 255})) << x;
        ASSERT_TRUE(framesUntil([&] { return shownAt(200, 150) == 0; }, 5s));
        p.reload();
    }
}

TEST_F(PoolVideoTest, DrawShapeAndPreviewShowTheFrameAtThePosition) {
    const std::string id = addVideo("count.mp4")->id;
    addQuad(sources.findById(id), 100, 50, 300, 250);
    MpMediaPool& p = loadedPool();
    EXPECT_EQ(p.getWidth(id), testclips::kWidth);
    EXPECT_EQ(p.getHeight(id), testclips::kHeight);
    frame();  // the first picture, which the load left waiting

    for (int target : {37, 13}) {
        SCOPED_TRACE(target);
        const float position = (target + 0.5f) / testclips::kFrames;  // the middle of the frame
        p.setPosition(id, position);
        ASSERT_TRUE(framesUntil([&] { return player(id).isFrameNew(); }, 5s));
        EXPECT_NEAR(p.getPosition(id), position, 0.02);
        // The whole shape shows the frame, and only the shape.
        for (int x : {105, 200, 295}) EXPECT_EQ(shownAt(x, 150), target) << x;
        for (int y : {55, 245}) EXPECT_EQ(shownAt(200, y), target) << y;
        EXPECT_EQ(windowPixel(95, 150), (Rgba{0, 0, 0, 255}));
        EXPECT_EQ(windowPixel(200, 255), (Rgba{0, 0, 0, 255}));
    }

    // The preview: the picture in its own size at the given corner.
    window->renderer()->setBackgroundColor(0, 0, 0, 255);
    startFrame(window);
    EXPECT_TRUE(p.drawPreview(id, 30, 20));
    EXPECT_EQ(shownAt(32, 22), 13);
    EXPECT_EQ(shownAt(30 + testclips::kWidth - 2, 20 + testclips::kHeight - 2), 13);
    EXPECT_EQ(windowPixel(30 + testclips::kWidth + 2, 80), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(windowPixel(100, 20 + testclips::kHeight + 2), (Rgba{0, 0, 0, 255}));
}

}  // namespace
