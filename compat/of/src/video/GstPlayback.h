// GstPlayback: one local video file decoded by GStreamer, frames handed over
// to one consumer thread. Private to compat/of (ofVideoPlayer is built on it)
// and used directly by the video benchmark; nothing else should include it.
//
// Threads: GStreamer decodes (and converts, unless Settings::format is empty)
// on its own streaming threads. Each picture arrives in a callback on such a
// thread and is put in a one-place
// slot under a mutex (a newer picture replaces one not yet taken, unless
// Settings::everyFrame). Every other call (open, close, state, seek, queries,
// takeFrame, nextEvent) belongs to the one consumer thread, in the program the
// main thread.
//
// Errors: open() returns the reason as text and leaves the object closed; it
// never logs. Errors while playing arrive as events from nextEvent(), so the
// consumer deals with them on its own thread.
#pragma once

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zbvideo {

// Starts GStreamer once per process. False (and the reason) if it cannot.
bool ensureGstreamer(std::string* error);

struct PlaybackSettings {
    // Pictures at the pace of the clock (a player) or as fast as they decode
    // (the benchmark).
    bool sync = true;
    // The decoder waits until the consumer took each picture, so none is
    // dropped. Only for free-running measurements: a seek or a pause with a
    // picture waiting blocks until takeFrame().
    bool everyFrame = false;
    // Threads of the colour conversion; 0: one per core. One thread is the
    // slowest step of 1080p playback.
    unsigned convertThreads = 0;
    // Pixel format handed over ("RGBA", "I420"...); empty: the decoder's own,
    // with no converter in the pipeline, for a consumer that converts only
    // the pictures it takes (RgbaConverter).
    std::string format = "RGBA";
    // Pictures wider or taller than this are refused, not decoded: the size
    // is read on the way into the decoder, from its input's caps (demuxers,
    // parsers and the JPEG and BMP type finders put it there) or from the
    // header at the start of a PNG or a GIF (there on the way into the
    // demuxer too), and the decoder gets nothing; the sink too takes nothing
    // larger. The player sets the GL's maximum texture size; 16384 is
    // what live frames are limited to.
    int maxSide = 16384;
    // A file whose pipeline goes this long without any sign of progress
    // towards its first picture fails. Progress is data read by a demuxer or
    // taken by a decoder, an element added, or a message from the pipeline,
    // so a busy machine that decodes slowly is not taken for a stuck file. One
    // that ends or fails before its first picture fails at once.
    std::chrono::milliseconds prerollTimeout{10000};
    // However steady that progress, the wait is bounded: a file read this
    // far from its source without a first picture fails (bytes, and blocks
    // for a demuxer that reads a few bytes at a time), and so does a wait of
    // this long in all. Real clips decode their first picture within their
    // first megabyte and a hundred blocks, and open within 5 s beside a
    // spinning process per core.
    std::uint64_t prerollReadBytes = std::uint64_t(64) << 20;
    std::uint64_t prerollReadBlocks = 100000;
    std::chrono::milliseconds prerollCeiling{30000};
    // Audio to a fake sink even when a device answers.
    bool fakeAudio = false;
};

// One decoded picture, mapped for reading as long as the object lives. Holds a
// reference on GStreamer's buffer, so keeping it keeps that buffer out of the
// decoder's pool.
class Frame {
public:
    Frame() = default;
    ~Frame() { reset(); }
    Frame(Frame&& other) noexcept;
    Frame& operator=(Frame&& other) noexcept;
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Takes over the reference on sample; false (and empty) if it has no
    // mappable video buffer.
    bool adopt(GstSample* sample);
    void reset();

    bool valid() const { return mapped_; }
    int width() const { return mapped_ ? GST_VIDEO_FRAME_WIDTH(&frame_) : 0; }
    int height() const { return mapped_ ? GST_VIDEO_FRAME_HEIGHT(&frame_) : 0; }
    int planes() const { return mapped_ ? GST_VIDEO_FRAME_N_PLANES(&frame_) : 0; }
    const std::uint8_t* data(int plane = 0) const {
        return static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame_, plane));
    }
    int stride(int plane = 0) const { return GST_VIDEO_FRAME_PLANE_STRIDE(&frame_, plane); }
    GstVideoFormat format() const { return mapped_ ? GST_VIDEO_FRAME_FORMAT(&frame_) : GST_VIDEO_FORMAT_UNKNOWN; }
    const GstVideoFrame& video() const { return frame_; }
    // Stream time of the picture in nanoseconds, GST_CLOCK_TIME_NONE if unknown.
    GstClockTime pts() const { return pts_; }

private:
    GstSample* sample_ = nullptr;
    GstVideoFrame frame_{};
    bool mapped_ = false;
    GstClockTime pts_ = GST_CLOCK_TIME_NONE;
};

// Converts pictures of any raw format to packed RGBA, on `threads` threads
// (0: one per core) while the caller waits. Keeps its converter while the
// pictures keep their format and size. One consumer thread.
class RgbaConverter {
public:
    explicit RgbaConverter(unsigned threads = 0) : threads_(threads) {}
    ~RgbaConverter();
    RgbaConverter(const RgbaConverter&) = delete;
    RgbaConverter& operator=(const RgbaConverter&) = delete;

    // Writes frame.width() x frame.height() RGBA pixels, rows packed, to out.
    bool convert(const Frame& frame, std::uint8_t* out);

private:
    unsigned threads_;
    GstVideoConverter* converter_ = nullptr;
    GstVideoInfo in_{};
    GstVideoInfo out_{};
};

struct PlaybackEvent {
    enum Kind { None, EndOfStream, Error };
    Kind kind = None;
    std::string text;  // the error's message and GStreamer's detail
};

class Playback {
public:
    explicit Playback(PlaybackSettings settings = {});
    // For the next open().
    void setMaxSide(int pixels) { settings_.maxSide = pixels; }
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Opens an existing local file (an absolute path, never a URI) and
    // prerolls it: on success the pipeline is paused on the first picture,
    // which waits in the slot. Returns "" on success, else why it failed.
    std::string open(const std::string& absolutePath);
    void close();
    bool isOpen() const { return pipeline_ != nullptr; }

    int width() const { return width_; }
    int height() const { return height_; }
    // Seconds; 0 when unknown.
    double duration();
    // Seconds of the picture now playing; the last known one while a seek or
    // a state change is under way.
    double position();

    // Playing or paused at the current position; a state change finishes
    // asynchronously.
    bool setPlaying(bool playing);
    // Flushing, accurate seek; when paused the new picture arrives in the slot.
    // An end of stream reached before the seek is forgotten.
    bool seek(double seconds);
    void setVolume(double volume);
    double volume() const;

    // The newest picture since the last call, if any.
    bool takeFrame(Frame& out);
    // Like takeFrame but waits up to timeout for one.
    bool waitFrame(Frame& out, std::chrono::milliseconds timeout);
    // The next end-of-stream or error message from the pipeline, or None.
    PlaybackEvent nextEvent();

    // Pictures that reached the slot since open (the benchmark's count).
    std::uint64_t framesDelivered() const { return slot_->delivered.load(); }
    // True when audio goes to a fake sink (no device answered, or asked for).
    bool audioIsFake() const { return audioFake_; }

private:
    // Shared with the streaming threads; outlives the pipeline.
    struct Slot {
        std::mutex mutex;
        std::condition_variable changed;
        GstSample* sample = nullptr;  // newest picture not yet taken
        GstClockTime lastPts = GST_CLOCK_TIME_NONE;
        bool lastWasPreroll = false;
        bool everyFrame = false;
        bool stopping = false;
        std::atomic<std::uint64_t> delivered{0};
        // The size the decoder offered last, refused or not: why a picture
        // beyond maxSide failed.
        std::atomic<int> offeredWidth{0}, offeredHeight{0};
        int maxSide = 0;  // as in the settings; fixed before the pipeline starts
        std::atomic<bool> refused{false};  // a decoder's input was too large
        // Bumped on every sign of life while the pipeline prerolls.
        std::atomic<std::uint64_t> progress{0};
        // What the source read from the file before the first picture.
        std::atomic<std::uint64_t> bytesRead{0}, blocksRead{0};
        std::atomic<bool> videoDecoder{false};  // one was added
        // The demuxers playbin added (a reference on each), to tell one that
        // gave up before finding a stream.
        std::mutex demuxersMutex;
        std::vector<GstElement*> demuxers;
    };
    static GstFlowReturn onPreroll(GstAppSink* sink, gpointer slot);
    static GstFlowReturn onSample(GstAppSink* sink, gpointer slot);
    static void deliver(Slot* slot, GstSample* sample, bool preroll);
    static GstPadProbeReturn onCaps(GstPad* pad, GstPadProbeInfo* info, gpointer slot);
    static void onElementSetup(GstElement* playbin, GstElement* element, gpointer slot);
    static void onSourceSetup(GstElement* playbin, GstElement* source, gpointer slot);
    static GstPadProbeReturn onSourceOutput(GstPad* pad, GstPadProbeInfo* info, gpointer slot);
    static GstPadProbeReturn onDecoderInput(GstPad* pad, GstPadProbeInfo* info, gpointer slot);
    static GstPadProbeReturn onDemuxerInput(GstPad* pad, GstPadProbeInfo* info, gpointer slot);
    static GstPadProbeReturn refuse(Slot* slot, GstPad* pad, GstPadProbeInfo* info, std::int64_t width,
                                    std::int64_t height);
    static GstPadProbeReturn refuseInput(GstPadProbeInfo* info);
    // Why the file was read too far without a first picture, or "".
    std::string readLimitReached() const;
    // Why a demuxer stopped without a stream, or "" while none did.
    std::string demuxerGaveUp();
    void releaseDemuxers();

    GstElement* makeVideoSink();
    GstElement* makeAudioSink();
    std::string prerollError(GstStateChangeReturn ret);
    void clearSlot();

    PlaybackSettings settings_;
    std::shared_ptr<Slot> slot_;
    GstElement* pipeline_ = nullptr;
    GstBus* bus_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    double duration_ = 0;
    double lastPosition_ = 0;
    std::deque<PlaybackEvent> pending_;  // errors kept while a seek cleared the bus
    double volume_ = 1.0;
    bool audioFake_ = false;
};

}  // namespace zbvideo
