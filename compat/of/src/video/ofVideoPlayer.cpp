#include "ofVideoPlayer.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "../gl/glContext.h"
#include "GstPlayback.h"
#include "ofLog.h"
#include "ofUtils.h"

namespace {

const char* const kModule = "ofVideoPlayer";

// An absolute, normal path for GStreamer: gst_filename_to_uri would resolve a
// relative one against the working directory, not the data folder.
std::string absoluteFilePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path resolved = std::filesystem::absolute(ofToDataPath(path), ec);
    if (ec) return ofToDataPath(path);
    return resolved.lexically_normal().string();
}

// The decoder hands over its own pictures (YUV for most clips) and only those
// that update() takes are converted: a clip decodes at its own rate, and the
// pictures the main loop is too slow to show would otherwise each cost a
// conversion too.
zbvideo::PlaybackSettings playbackSettings() {
    zbvideo::PlaybackSettings settings;
    settings.format.clear();
    return settings;
}

}  // namespace

struct ofVideoPlayer::Impl {
    zbvideo::Playback playback{playbackSettings()};
    zbvideo::RgbaConverter converter;
    std::string path;  // as given to load, for messages
    bool loaded = false;
    bool playing = false;
    bool paused = false;
    bool done = false;
    bool frameNew = false;
    bool failedWhilePlaying = false;
    bool convertFailed = false;  // warned once per load
    ofLoopType loop = OF_LOOP_NORMAL;
    float volume = 1.0f;

    // The picture on show, still GStreamer's buffer; the RGBA pixels are made
    // from it only when the texture or someone else asks for them.
    zbvideo::Frame frame;
    bool pixelsStale = false;
    ofPixels pixels;
    bool useTexture = true;
    ofTexture texture;

    void resetState() {
        loaded = playing = paused = done = frameNew = failedWhilePlaying = convertFailed = false;
        frame.reset();
        pixelsStale = false;
        pixels.clear();
    }

    // RGBA with packed rows: what a texture takes as it stands.
    bool framePacked() const {
        return frame.format() == GST_VIDEO_FORMAT_RGBA && frame.stride() == frame.width() * 4;
    }

    void copyPixels() {
        if (!pixelsStale) return;
        pixelsStale = false;
        if (!frame.valid()) return;
        const int w = frame.width();
        const int h = frame.height();
        if (pixels.getWidth() != std::size_t(w) || pixels.getHeight() != std::size_t(h) || pixels.getNumChannels() != 4)
            pixels.allocate(w, h, 4);
        if (framePacked()) {
            std::memcpy(pixels.getData(), frame.data(), std::size_t(w) * h * 4);
        } else if (!converter.convert(frame, pixels.getData())) {
            if (!convertFailed)
                ofLogWarning(kModule) << "cannot convert the pictures of \"" << path << "\" to RGBA";
            convertFailed = true;
            pixels.clear();
        }
    }

    void upload() {
        if (!frame.valid()) return;
        const int w = frame.width();
        const int h = frame.height();
        if (framePacked()) {
            texture.loadData(frame.data(), w, h, GL_RGBA);
            return;
        }
        copyPixels();
        if (pixels.isAllocated()) texture.loadData(pixels.getData(), w, h, GL_RGBA);
    }

    // Stops after an error or at the end; the picture on show stays.
    void halt() {
        playback.setPlaying(false);
        playing = false;
        paused = false;
    }
};

ofVideoPlayer::ofVideoPlayer() : impl_(std::make_unique<Impl>()) {}

ofVideoPlayer::~ofVideoPlayer() { close(); }

bool ofVideoPlayer::load(std::string path) {
    close();
    impl_->path = path;
    impl_->loop = OF_LOOP_NORMAL;
    impl_->playback.setVolume(impl_->volume);
    // Without a context so far (a player kept free of GL) the playback's own
    // bound holds.
    if (const int side = ofgl::largestTextureSide(); side > 0) impl_->playback.setMaxSide(side);
    const std::string file = absoluteFilePath(path);
    const std::string failure = impl_->playback.open(file);
    if (!failure.empty()) {
        ofLogWarning warning(kModule);
        warning << "load(): cannot play \"" << path << "\"";
        if (file != path) warning << " (" << file << ")";
        warning << ": " << failure;
        return false;
    }
    impl_->loaded = true;
    return true;
}

void ofVideoPlayer::close() {
    impl_->playback.close();
    impl_->resetState();
    impl_->texture.clear();
}

bool ofVideoPlayer::isLoaded() const { return impl_->loaded; }

void ofVideoPlayer::play() {
    Impl& p = *impl_;
    if (!p.loaded) {
        ofLogVerbose(kModule) << "play(): nothing loaded";
        return;
    }
    if (p.done) p.playback.seek(0);
    p.done = false;
    p.failedWhilePlaying = false;
    p.playing = true;
    p.paused = false;
    p.playback.setPlaying(true);
}

void ofVideoPlayer::stop() {
    Impl& p = *impl_;
    if (!p.loaded) return;
    p.playback.setPlaying(false);
    p.playback.seek(0);
    p.playing = p.paused = p.done = false;
}

void ofVideoPlayer::setPaused(bool paused) {
    Impl& p = *impl_;
    if (!p.loaded) return;
    if (paused) {
        p.paused = true;
        p.playback.setPlaying(false);
    } else {
        play();
    }
}

bool ofVideoPlayer::isPaused() const { return impl_->paused; }
bool ofVideoPlayer::isPlaying() const { return impl_->playing; }
bool ofVideoPlayer::getIsMovieDone() const { return impl_->done; }

void ofVideoPlayer::setLoopState(ofLoopType state) {
    if (state != OF_LOOP_NONE && state != OF_LOOP_NORMAL) {
        ofLogWarning(kModule) << "setLoopState(): unsupported loop type " << int(state) << ", looping normally";
        state = OF_LOOP_NORMAL;
    }
    impl_->loop = state;
}

ofLoopType ofVideoPlayer::getLoopState() const { return impl_->loop; }

void ofVideoPlayer::setPosition(float fraction) {
    Impl& p = *impl_;
    if (!p.loaded) return;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    p.playback.seek(double(fraction) * p.playback.duration());
    p.done = false;
}

float ofVideoPlayer::getPosition() const {
    Impl& p = *impl_;
    if (!p.loaded) return 0;
    const double duration = p.playback.duration();
    if (duration <= 0) return 0;
    return float(std::clamp(p.playback.position() / duration, 0.0, 1.0));
}

float ofVideoPlayer::getDuration() const { return impl_->loaded ? float(impl_->playback.duration()) : 0.0f; }

void ofVideoPlayer::setVolume(float volume) {
    if (volume > 1.0f || volume < 0.0f) {
        ofLogWarning(kModule) << "setVolume(): " << volume << " is outside 0..1, limited";
        volume = std::clamp(volume, 0.0f, 1.0f);
    }
    impl_->volume = volume;
    impl_->playback.setVolume(volume);
}

// The pipeline's own value, so what was set is what plays.
float ofVideoPlayer::getVolume() const {
    return impl_->loaded ? float(impl_->playback.volume()) : impl_->volume;
}

void ofVideoPlayer::update() {
    Impl& p = *impl_;
    p.frameNew = false;
    if (!p.loaded) return;

    for (zbvideo::PlaybackEvent event = p.playback.nextEvent(); event.kind != zbvideo::PlaybackEvent::None;
         event = p.playback.nextEvent()) {
        if (event.kind == zbvideo::PlaybackEvent::Error) {
            // One warning per failure: a broken stream tends to post several.
            if (!p.failedWhilePlaying)
                ofLogWarning(kModule) << "update(): playing \"" << p.path << "\" stopped: " << event.text;
            p.failedWhilePlaying = true;
            p.halt();
        } else if (p.loop == OF_LOOP_NORMAL && p.playing && !p.paused) {
            p.playback.seek(0);
        } else {
            p.halt();
            p.done = true;
        }
    }

    zbvideo::Frame next;
    if (p.playback.takeFrame(next)) {
        p.frame = std::move(next);
        p.pixelsStale = true;
        p.frameNew = true;
        if (p.useTexture) p.upload();
    }
}

bool ofVideoPlayer::isFrameNew() const { return impl_->frameNew; }

float ofVideoPlayer::getWidth() const { return float(impl_->playback.width()); }
float ofVideoPlayer::getHeight() const { return float(impl_->playback.height()); }

ofPixels& ofVideoPlayer::getPixels() {
    impl_->copyPixels();
    return impl_->pixels;
}

const ofPixels& ofVideoPlayer::getPixels() const {
    impl_->copyPixels();
    return impl_->pixels;
}

void ofVideoPlayer::setUseTexture(bool use) { impl_->useTexture = use; }
bool ofVideoPlayer::isUsingTexture() const { return impl_->useTexture; }

ofTexture& ofVideoPlayer::getTexture() { return impl_->texture; }
const ofTexture& ofVideoPlayer::getTexture() const { return impl_->texture; }

void ofVideoPlayer::bind() const {
    if (impl_->texture.isAllocated()) impl_->texture.bind();
}

void ofVideoPlayer::unbind() const {
    if (impl_->texture.isAllocated()) impl_->texture.unbind();
}

void ofVideoPlayer::draw(float x, float y) const { draw(x, y, getWidth(), getHeight()); }

void ofVideoPlayer::draw(float x, float y, float w, float h) const {
    if (impl_->texture.isAllocated()) impl_->texture.draw(x, y, w, h);
}
