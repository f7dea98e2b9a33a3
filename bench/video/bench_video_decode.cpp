// How fast a 1080p H.264 clip goes from file to GL texture, free-running,
// against ffmpeg decoding and converting the same clip to RGBA.
//
//   bench_video_decode [seconds=10] [rounds=3]
//
// Makes the clip with ffmpeg in a temporary folder, then measures:
//   reference   ffmpeg -i CLIP -f rawvideo -pix_fmt rgba -y /dev/null
//   player      what ofVideoPlayer runs: playbin, videoconvert on every core,
//               RGBA, each picture uploaded to a texture on this thread
//   and, to show where the time goes: videoconvert on one thread; I420 from
//   the decoder converted here with libswscale (one thread, every core);
//   decoding without upload.
// The upload goes through ofTexture in a hidden window: with no display the GL rows are left out
// and the player row measures decoding to pixels only (it says so).
// Prints figures; it is not a test. The player must reach 0.7 of reference.
#if ZB_HAVE_SWSCALE
extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}
#endif

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GstPlayback.h"
#include "ofAppRunner.h"
#include "ofGLUtils.h"
#include "ofTexture.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Result {
    std::uint64_t frames = 0;
    double seconds = 0;
    double consumerSeconds = 0;  // spent on the consuming (main) thread
    double fps() const { return seconds > 0 ? frames / seconds : 0; }
};

// A hidden window whose context takes the uploads, through ofTexture as the
// player's update() does.
class Uploader {
public:
    bool open() {
        if (!std::getenv("DISPLAY")) return false;
        ofGLFWWindowSettings settings;
        settings.setSize(64, 64);
        settings.visible = false;
        window_ = ofCreateWindow(settings);
        if (!window_) return false;
        window_->makeCurrent();
        return true;
    }
    ~Uploader() {
        texture_.clear();
        if (window_) window_->close();
    }
    void upload(const unsigned char* rgba, int w, int h) { texture_.loadData(rgba, w, h, GL_RGBA); }
    void finish() { glFinish(); }
    std::string renderer() const { return reinterpret_cast<const char*>(glGetString(GL_RENDERER)); }

private:
    std::shared_ptr<ofAppBaseWindow> window_;
    ofTexture texture_;
};

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

Result reference(const std::string& clip, std::uint64_t frames) {
    const auto start = Clock::now();
    if (!run("ffmpeg -nostdin -loglevel error -i " + clip + " -f rawvideo -pix_fmt rgba -y /dev/null")) return {};
    return {frames, std::chrono::duration<double>(Clock::now() - start).count()};
}

// Plays the clip as fast as it decodes; consume() gets every picture.
Result ours(const std::string& clip, unsigned convertThreads, const char* format,
            const std::function<void(zbvideo::Frame&)>& consume) {
    zbvideo::PlaybackSettings settings;
    settings.sync = false;
    settings.everyFrame = true;
    settings.convertThreads = convertThreads;
    settings.format = format;
    settings.fakeAudio = true;
    zbvideo::Playback playback(settings);
    const auto start = Clock::now();
    const std::string failure = playback.open(clip);
    if (!failure.empty()) {
        std::fprintf(stderr, "cannot play %s: %s\n", clip.c_str(), failure.c_str());
        return {};
    }
    playback.setPlaying(true);
    Result result;
    zbvideo::Frame frame;
    for (;;) {
        if (playback.waitFrame(frame, std::chrono::milliseconds(20))) {
            const auto before = Clock::now();
            consume(frame);
            result.consumerSeconds += std::chrono::duration<double>(Clock::now() - before).count();
            ++result.frames;
            continue;
        }
        const zbvideo::PlaybackEvent event = playback.nextEvent();
        if (event.kind == zbvideo::PlaybackEvent::Error) std::fprintf(stderr, "error: %s\n", event.text.c_str());
        if (event.kind != zbvideo::PlaybackEvent::None) break;
        if (Clock::now() - start > std::chrono::minutes(2)) {
            std::fprintf(stderr, "gave up after two minutes\n");
            break;
        }
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

#if ZB_HAVE_SWSCALE
// I420 to RGBA on the CPU, the alternative to videoconvert.
class Swscale {
public:
    Swscale(int w, int h, int threads) : rgba_(std::size_t(w) * h * 4), w_(w), h_(h) {
        context_ = sws_alloc_context();
        av_opt_set_int(context_, "srcw", w, 0);
        av_opt_set_int(context_, "srch", h, 0);
        av_opt_set_int(context_, "src_format", AV_PIX_FMT_YUV420P, 0);
        av_opt_set_int(context_, "dstw", w, 0);
        av_opt_set_int(context_, "dsth", h, 0);
        av_opt_set_int(context_, "dst_format", AV_PIX_FMT_RGBA, 0);
        av_opt_set_int(context_, "sws_flags", SWS_BILINEAR, 0);
        av_opt_set_int(context_, "threads", threads, 0);
        if (sws_init_context(context_, nullptr, nullptr) < 0) {
            sws_freeContext(context_);
            context_ = nullptr;
        }
    }
    ~Swscale() { sws_freeContext(context_); }
    bool ready() const { return context_ != nullptr; }
    const unsigned char* convert(const zbvideo::Frame& frame) {
        const std::uint8_t* planes[4] = {frame.data(0), frame.data(1), frame.data(2), nullptr};
        const int strides[4] = {frame.stride(0), frame.stride(1), frame.stride(2), 0};
        std::uint8_t* out[4] = {rgba_.data(), nullptr, nullptr, nullptr};
        const int outStrides[4] = {w_ * 4, 0, 0, 0};
        sws_scale(context_, planes, strides, 0, h_, out, outStrides);
        return rgba_.data();
    }

private:
    SwsContext* context_ = nullptr;
    std::vector<std::uint8_t> rgba_;
    int w_, h_;
};

#endif

void print(const char* name, const Result& r, const Result& ref) {
    std::printf("  %-50s %6llu frames %7.3f s %8.1f fps  %5.2f x reference  %5.2f ms/frame on this thread\n", name,
                (unsigned long long)r.frames, r.seconds, r.fps(), ref.fps() > 0 ? r.fps() / ref.fps() : 0.0,
                r.frames ? 1000 * r.consumerSeconds / r.frames : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    constexpr int kWidth = 1920, kHeight = 1080, kRate = 30;
    const std::uint64_t frames = std::uint64_t(seconds) * kRate;

    std::string failure;
    if (!zbvideo::ensureGstreamer(&failure)) {
        std::fprintf(stderr, "GStreamer: %s\n", failure.c_str());
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("zb-bench-video-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string clip = (dir / "clip1080.mp4").string();
    std::printf("making a %d s %dx%d H.264 clip at %d fps...\n", seconds, kWidth, kHeight, kRate);
    if (!run("ffmpeg -nostdin -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=" +
             std::to_string(seconds) + " -c:v libx264 -preset veryfast -pix_fmt yuv420p -y " + clip)) {
        std::fprintf(stderr, "ffmpeg could not make the clip\n");
        fs::remove_all(dir);
        return 1;
    }

    Uploader gl;
    const bool upload = gl.open();
    std::printf("cores: %u; GL: %s\n", std::thread::hardware_concurrency(),
                upload ? gl.renderer().c_str() : "none (no display): pixels only, no upload");

    // The machine may be busy with other work: every variant runs `rounds`
    // times, interleaved, and keeps its best run.
    struct Variant {
        std::string name;
        std::function<Result()> run;
        Result best;
    };
    auto toTexture = [&](zbvideo::Frame& f) {
        if (upload) gl.upload(f.data(), f.width(), f.height());
    };
    const std::string withUpload = upload ? " + upload" : ", no upload";
    std::vector<Variant> variants;
    variants.push_back({"reference: ffmpeg to RGBA (decode + convert)", [&] { return reference(clip, frames); }, {}});
    variants.push_back({"player: videoconvert (all cores)" + withUpload, [&] {
                            Result r = ours(clip, 0, "RGBA", toTexture);
                            if (upload) gl.finish();
                            return r;
                        }, {}});
    variants.push_back({"videoconvert on one thread" + withUpload, [&] { return ours(clip, 1, "RGBA", toTexture); }, {}});
#if ZB_HAVE_SWSCALE
    for (int threads : {1, 0}) {
        auto sws = std::make_shared<Swscale>(kWidth, kHeight, threads);
        if (!sws->ready()) continue;
        variants.push_back({std::string("I420 + swscale here (") + (threads == 1 ? "one thread" : "all cores") + ")" +
                                withUpload,
                            [&, sws] {
                                return ours(clip, 0, "I420", [&](zbvideo::Frame& f) {
                                    const unsigned char* rgba = sws->convert(f);
                                    if (upload) gl.upload(rgba, kWidth, kHeight);
                                });
                            },
                            {}});
    }
#else
    std::printf("(built without libswscale-dev: no swscale rows)\n");
#endif
    variants.push_back({"videoconvert (all cores), no upload", [&] { return ours(clip, 0, "RGBA", [](zbvideo::Frame&) {}); }, {}});
    variants.push_back({"decoding to I420 only", [&] { return ours(clip, 0, "I420", [](zbvideo::Frame&) {}); }, {}});

    for (int round = 0; round < rounds; ++round)
        for (Variant& v : variants) {
            const Result r = v.run();
            if (r.fps() > v.best.fps()) v.best = r;
        }

    const Result& ref = variants[0].best;
    const Result& player = variants[1].best;
    std::printf("\nbest of %d runs each:\n", rounds);
    std::printf("  %-50s %6llu frames %7.3f s %8.1f fps\n", variants[0].name.c_str(), (unsigned long long)ref.frames,
                ref.seconds, ref.fps());
    for (std::size_t i = 1; i < variants.size(); ++i) print(variants[i].name.c_str(), variants[i].best, ref);

    const double ratio = ref.fps() > 0 ? player.fps() / ref.fps() : 0;
    std::printf("\nplayer / reference: %.2f (needs 0.70): %s\n", ratio, ratio >= 0.7 ? "ok" : "TOO SLOW");
    fs::remove_all(dir);
    return 0;
}
