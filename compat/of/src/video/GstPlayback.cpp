#include "GstPlayback.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
// GLib gives up its first block of quarks when GStreamer has registered more
// than it holds, and keeps the old block unreferenced on purpose (readers do
// not lock). Every program that ran GStreamer would report it. GLib is built
// without frame pointers, so nothing narrower than the library matches; leaks
// of memory allocated by our own code still show.
// libsrt, which gst-libav brings in through libavformat, allocates a block in
// its static set-up that it never frees; whether LeakSanitizer still finds a
// pointer to it at exit varies from run to run, so H.264 playback would make
// a sanitized test fail now and then.
// gst-libav's demuxer does not free its I/O context when libavformat fails to
// open the stream, as it does when a picture too large is refused on its
// way in (a GIF's first block); libav is built without frame pointers too.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0.so\n"
           "leak:libsrt-gnutls.so\n"
           "leak:libavutil.so\n";
}
#endif
namespace zbvideo {

namespace {

// playbin's GstPlayFlags. Native video: playbin adds no converter of its own,
// so the only conversion is ours (in the sink, or the consumer's). Soft volume:
// a fake audio sink has no volume of its own, yet setVolume must still work.
constexpr guint kPlayFlagVideo = 1u << 0;
constexpr guint kPlayFlagAudio = 1u << 1;
constexpr guint kPlayFlagSoftVolume = 1u << 4;
constexpr guint kPlayFlagNativeVideo = 1u << 6;

// The application message the video sink posts when the video ends before
// its first picture.
constexpr const char* kEndedBeforePicture = "zb-video-ended-before-picture";

std::string errorText(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    std::string text = error && error->message ? error->message : "unknown GStreamer error";
    if (error) g_error_free(error);
    g_free(debug);
    return text;
}

// The picture size that caps give, if they give one.
bool capsSize(GstCaps* caps, int& width, int& height) {
    const GstStructure* s = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    return s && gst_structure_get_int(s, "width", &width) && gst_structure_get_int(s, "height", &height);
}

// The size in the header of a picture file that starts at the start of the
// buffer, for formats whose caps carry none: a PNG's IHDR chunk (width and
// height after the signature), a GIF's logical screen (after the version),
// which is the size of every picture its decoder hands over. The decoder of
// either allocates the whole picture, and goes on working at it, even after
// its output was refused.
bool headerSize(GstBuffer* buffer, std::int64_t& width, std::int64_t& height) {
    guint8 head[24];
    const gsize got = buffer ? gst_buffer_extract(buffer, 0, head, sizeof head) : 0;
    if (got >= 24 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        width = GST_READ_UINT32_BE(head + 16);
        height = GST_READ_UINT32_BE(head + 20);
        return true;
    }
    if (got >= 10 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0)) {
        width = GST_READ_UINT16_LE(head + 6);
        height = GST_READ_UINT16_LE(head + 8);
        return true;
    }
    return false;
}

// True if the element (an autoaudiosink after its probe) holds a real sink.
bool holdsRealSink(GstElement* bin) {
    bool real = false;
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(bin));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GstElement* child = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(child);
        if (factory && g_strcmp0(GST_OBJECT_NAME(factory), "fakesink") != 0) real = true;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return real;
}

}  // namespace

bool ensureGstreamer(std::string* error) {
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        GError* gerror = nullptr;
        if (!gst_init_check(nullptr, nullptr, &gerror)) {
            failure = gerror && gerror->message ? gerror->message : "GStreamer did not start";
            if (gerror) g_error_free(gerror);
        }
    });
    if (!failure.empty() && error) *error = failure;
    return failure.empty();
}

// ---- Frame -----------------------------------------------------------------

Frame::Frame(Frame&& other) noexcept { *this = std::move(other); }

Frame& Frame::operator=(Frame&& other) noexcept {
    if (this != &other) {
        reset();
        // A mapped GstVideoFrame holds no pointer into itself, so it moves by copy.
        sample_ = std::exchange(other.sample_, nullptr);
        frame_ = other.frame_;
        mapped_ = std::exchange(other.mapped_, false);
        pts_ = std::exchange(other.pts_, GST_CLOCK_TIME_NONE);
    }
    return *this;
}

bool Frame::adopt(GstSample* sample) {
    reset();
    if (!sample) return false;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    GstVideoInfo info;
    if (!buffer || !caps || !gst_video_info_from_caps(&info, caps) ||
        !gst_video_frame_map(&frame_, &info, buffer, GST_MAP_READ)) {
        gst_sample_unref(sample);
        return false;
    }
    sample_ = sample;
    mapped_ = true;
    pts_ = GST_BUFFER_PTS(buffer);
    return true;
}

void Frame::reset() {
    if (mapped_) gst_video_frame_unmap(&frame_);
    mapped_ = false;
    if (sample_) gst_sample_unref(sample_);
    sample_ = nullptr;
    pts_ = GST_CLOCK_TIME_NONE;
}

// ---- RgbaConverter ---------------------------------------------------------

RgbaConverter::~RgbaConverter() {
    if (converter_) gst_video_converter_free(converter_);
}

bool RgbaConverter::convert(const Frame& frame, std::uint8_t* out) {
    if (!frame.valid() || !out) return false;
    const GstVideoInfo& in = frame.video().info;
    if (!converter_ || !gst_video_info_is_equal(&in, &in_)) {
        if (converter_) gst_video_converter_free(converter_);
        in_ = in;
        gst_video_info_set_format(&out_, GST_VIDEO_FORMAT_RGBA, GST_VIDEO_INFO_WIDTH(&in),
                                  GST_VIDEO_INFO_HEIGHT(&in));
        // A converter changes neither the rate nor the interlacing.
        GST_VIDEO_INFO_FPS_N(&out_) = GST_VIDEO_INFO_FPS_N(&in);
        GST_VIDEO_INFO_FPS_D(&out_) = GST_VIDEO_INFO_FPS_D(&in);
        GST_VIDEO_INFO_PAR_N(&out_) = GST_VIDEO_INFO_PAR_N(&in);
        GST_VIDEO_INFO_PAR_D(&out_) = GST_VIDEO_INFO_PAR_D(&in);
        GST_VIDEO_INFO_INTERLACE_MODE(&out_) = GST_VIDEO_INFO_INTERLACE_MODE(&in);
        // The options videoconvert runs with, so the pixels are the same.
        const unsigned threads = threads_ ? threads_ : std::max(1u, std::thread::hardware_concurrency());
        converter_ = gst_video_converter_new(
            &in_, &out_,
            gst_structure_new("zb-convert", GST_VIDEO_CONVERTER_OPT_THREADS, G_TYPE_UINT, threads,
                              GST_VIDEO_CONVERTER_OPT_DITHER_METHOD, GST_TYPE_VIDEO_DITHER_METHOD,
                              GST_VIDEO_DITHER_BAYER, nullptr));
        if (!converter_) return false;
    }
    GstBuffer* buffer =
        gst_buffer_new_wrapped_full(GstMemoryFlags(0), out, out_.size, 0, out_.size, nullptr, nullptr);
    GstVideoFrame target;
    const bool mapped = gst_video_frame_map(&target, &out_, buffer, GST_MAP_WRITE);
    if (mapped) {
        gst_video_converter_frame(converter_, &frame.video(), &target);
        gst_video_frame_unmap(&target);
    }
    gst_buffer_unref(buffer);
    return mapped;
}

// ---- Playback --------------------------------------------------------------

Playback::Playback(PlaybackSettings settings) : settings_(std::move(settings)), slot_(std::make_shared<Slot>()) {}

Playback::~Playback() { close(); }

// appsink reuses the sample it hands out once that sample is writable again;
// we keep pictures past the callback, so they travel in samples of our own.
static GstSample* ownSample(GstSample* pulled) {
    GstSample* own = gst_sample_new(gst_sample_get_buffer(pulled), gst_sample_get_caps(pulled), nullptr, nullptr);
    gst_sample_unref(pulled);
    return own;
}

GstFlowReturn Playback::onPreroll(GstAppSink* sink, gpointer slot) {
    if (GstSample* sample = gst_app_sink_pull_preroll(sink)) deliver(static_cast<Slot*>(slot), ownSample(sample), true);
    return GST_FLOW_OK;
}

GstFlowReturn Playback::onSample(GstAppSink* sink, gpointer slot) {
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_EOS;  // flushing or at the end
    deliver(static_cast<Slot*>(slot), ownSample(sample), false);
    return GST_FLOW_OK;
}

void Playback::deliver(Slot* slot, GstSample* sample, bool preroll) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const GstClockTime pts = buffer ? GST_BUFFER_PTS(buffer) : GST_CLOCK_TIME_NONE;
    GstSample* replaced = nullptr;
    {
        std::unique_lock<std::mutex> lock(slot->mutex);
        // Starting to play renders the picture that was just prerolled once
        // more; handing it over twice would make one picture look like two.
        const bool repeat = !preroll && slot->lastWasPreroll && GST_CLOCK_TIME_IS_VALID(pts) && pts == slot->lastPts;
        slot->lastWasPreroll = preroll;
        if (repeat) {
            lock.unlock();
            gst_sample_unref(sample);
            return;
        }
        if (slot->everyFrame)
            slot->changed.wait(lock, [slot] { return slot->sample == nullptr || slot->stopping; });
        if (slot->stopping) {
            lock.unlock();
            gst_sample_unref(sample);
            return;
        }
        replaced = std::exchange(slot->sample, sample);
        slot->lastPts = pts;
        slot->delivered++;
    }
    slot->changed.notify_all();
    // Unreferenced outside the lock: it may return the buffer to a pool.
    if (replaced) gst_sample_unref(replaced);
}

GstPadProbeReturn Playback::onCaps(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* slot = static_cast<Slot*>(data);
    // A decoder asks whether its caps are taken before it sends them.
    GstCaps* caps = nullptr;
    GstEvent* event = (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) ? GST_PAD_PROBE_INFO_EVENT(info) : nullptr;
    if (info->type & GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM) {
        GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
        if (query && GST_QUERY_TYPE(query) == GST_QUERY_ACCEPT_CAPS) gst_query_parse_accept_caps(query, &caps);
    } else if (event && GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
        gst_event_parse_caps(event, &caps);
    } else if (event && GST_EVENT_TYPE(event) == GST_EVENT_EOS && slot->delivered == 0) {
        // The video ended before its first picture: nothing is left to wait
        // for, whatever the other streams do. Told to open() on the bus.
        if (GstElement* bin = gst_pad_get_parent_element(pad)) {
            gst_element_post_message(
                bin, gst_message_new_application(GST_OBJECT(bin), gst_structure_new_empty(kEndedBeforePicture)));
            gst_object_unref(bin);
        }
    }
    int width = 0, height = 0;
    if (capsSize(caps, width, height)) {
        slot->offeredWidth = width;
        slot->offeredHeight = height;
    }
    return GST_PAD_PROBE_OK;
}

void Playback::onElementSetup(GstElement*, GstElement* element, gpointer data) {
    auto* slot = static_cast<Slot*>(data);
    slot->progress++;
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* klass = factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    if (klass && std::strstr(klass, "Demux")) {
        {
            std::lock_guard<std::mutex> lock(slot->demuxersMutex);
            slot->demuxers.push_back(GST_ELEMENT(gst_object_ref(element)));
        }
        if (GstPad* pad = gst_element_get_static_pad(element, "sink")) {
            gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                              &Playback::onDemuxerInput, slot, nullptr);
            gst_object_unref(pad);
        }
        return;
    }
    if (!klass || !std::strstr(klass, "Decoder") || !(std::strstr(klass, "Video") || std::strstr(klass, "Image")))
        return;
    slot->videoDecoder = true;
    if (GstPad* pad = gst_element_get_static_pad(element, "sink")) {
        gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER),
                          &Playback::onDecoderInput, slot, nullptr);
        gst_object_unref(pad);
    }
}

void Playback::onSourceSetup(GstElement*, GstElement* source, gpointer slot) {
    if (GstPad* pad = gst_element_get_static_pad(source, "src")) {
        gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                          &Playback::onSourceOutput, slot, nullptr);
        gst_object_unref(pad);
    }
}

// Every block read from the file, pulled or pushed, until the first picture;
// then the probe goes, so that playing costs nothing more.
GstPadProbeReturn Playback::onSourceOutput(GstPad*, GstPadProbeInfo* info, gpointer data) {
    auto* slot = static_cast<Slot*>(data);
    if (slot->delivered) return GST_PAD_PROBE_REMOVE;
    gsize bytes = 0;
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info)) bytes = gst_buffer_get_size(buffer);
    } else if (GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info)) {
        bytes = gst_buffer_list_calculate_size(list);
    }
    slot->bytesRead += bytes;
    slot->blocksRead++;
    return GST_PAD_PROBE_OK;
}

// Each block a demuxer reads or is given, pulled or pushed: it is working.
// A demuxer that decodes to find out what it holds (libav's, for GIF) works at
// the whole first picture before any of it reaches a decoder, so the header
// at the start of the file is read here too.
GstPadProbeReturn Playback::onDemuxerInput(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* slot = static_cast<Slot*>(data);
    slot->progress++;
    if (slot->refused) return refuseInput(info);
    GstBuffer* buffer = (info->type & GST_PAD_PROBE_TYPE_BUFFER) ? GST_PAD_PROBE_INFO_BUFFER(info) : nullptr;
    const guint64 at = !buffer ? GST_BUFFER_OFFSET_NONE
                       : (info->type & GST_PAD_PROBE_TYPE_PULL) ? GST_PAD_PROBE_INFO_OFFSET(info)
                                                                 : GST_BUFFER_OFFSET(buffer);
    std::int64_t width = 0, height = 0;
    if (at != 0 || !headerSize(buffer, width, height) || (width <= slot->maxSide && height <= slot->maxSide))
        return GST_PAD_PROBE_OK;
    return refuse(slot, pad, info, width, height);
}

GstPadProbeReturn Playback::onDecoderInput(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* slot = static_cast<Slot*>(data);
    slot->progress++;
    const bool buffer = info->type & GST_PAD_PROBE_TYPE_BUFFER;
    // Once refused, the decoder gets nothing more, and whoever pushes stops.
    if (slot->refused) return buffer ? refuseInput(info) : GST_PAD_PROBE_OK;
    std::int64_t width = 0, height = 0;
    if (buffer) {
        if (!headerSize(GST_PAD_PROBE_INFO_BUFFER(info), width, height)) return GST_PAD_PROBE_OK;
    } else {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        GstCaps* caps = nullptr;
        int w = 0, h = 0;
        if (!event || GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
        gst_event_parse_caps(event, &caps);
        if (!capsSize(caps, w, h)) return GST_PAD_PROBE_OK;
        width = w;
        height = h;
    }
    if (width <= slot->maxSide && height <= slot->maxSide) return GST_PAD_PROBE_OK;
    return refuse(slot, pad, info, width, height);
}

// Keeps the size that was refused for open() to tell, and stops the element
// whose input this is.
GstPadProbeReturn Playback::refuse(Slot* slot, GstPad* pad, GstPadProbeInfo* info, std::int64_t width,
                                   std::int64_t height) {
    slot->offeredWidth = int(std::min<std::int64_t>(width, G_MAXINT));
    slot->offeredHeight = int(std::min<std::int64_t>(height, G_MAXINT));
    slot->refused = true;
    if (GstElement* element = gst_pad_get_parent_element(pad)) {
        GError* error = g_error_new(GST_STREAM_ERROR, GST_STREAM_ERROR_FORMAT, "the picture is too large");
        gst_element_post_message(element, gst_message_new_error(GST_OBJECT(element), error, nullptr));
        g_error_free(error);
        gst_object_unref(element);
    }
    return (info->type & GST_PAD_PROBE_TYPE_BUFFER) ? refuseInput(info) : GST_PAD_PROBE_DROP;
}

// A block dropped so that whoever pushes or pulls it stops.
GstPadProbeReturn Playback::refuseInput(GstPadProbeInfo* info) {
    if (info->type & (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST)) {
        GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_NOT_NEGOTIATED;
        return GST_PAD_PROBE_DROP;
    }
    return GST_PAD_PROBE_OK;
}

// Decoders that pad their pictures (H.264 at 1080 lines decodes 1088) can
// then hand over their own buffers instead of copying every picture into
// packed ones: the consumer reads the strides from the meta.
static GstPadProbeReturn offerVideoMeta(GstPad*, GstPadProbeInfo* info, gpointer) {
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    if (query && GST_QUERY_TYPE(query) == GST_QUERY_ALLOCATION &&
        !gst_query_find_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr))
        gst_query_add_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    return GST_PAD_PROBE_OK;
}

GstElement* Playback::makeVideoSink() {
    const bool converts = !settings_.format.empty();
    GstElement* convert = converts ? gst_element_factory_make("videoconvert", nullptr) : nullptr;
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if ((converts && !convert) || !sink) {
        if (convert) gst_object_unref(gst_object_ref_sink(convert));
        if (sink) gst_object_unref(gst_object_ref_sink(sink));
        return nullptr;
    }
    if (convert) g_object_set(convert, "n-threads", settings_.convertThreads, nullptr);

    const int side = std::max(1, settings_.maxSide);
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "width", GST_TYPE_INT_RANGE, 1, side, "height",
                                        GST_TYPE_INT_RANGE, 1, side, nullptr);
    if (converts) gst_caps_set_simple(caps, "format", G_TYPE_STRING, settings_.format.c_str(), nullptr);
    // QoS lets a decoder that falls behind the clock skip pictures instead of
    // drifting ever later.
    g_object_set(sink, "caps", caps, "sync", settings_.sync ? TRUE : FALSE, "qos", settings_.sync ? TRUE : FALSE,
                 "max-buffers", 1u, "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = &Playback::onPreroll;
    callbacks.new_sample = &Playback::onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, slot_.get(), nullptr);

    GstElement* bin = gst_bin_new("zb-video-sink");
    gst_bin_add(GST_BIN(bin), sink);
    if (convert) {
        gst_bin_add(GST_BIN(bin), convert);
        gst_element_link(convert, sink);
    } else {
        GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, &offerVideoMeta, nullptr, nullptr);
        gst_object_unref(sinkPad);
    }
    GstPad* pad = gst_element_get_static_pad(convert ? convert : sink, "sink");
    GstPad* ghost = gst_ghost_pad_new("sink", pad);
    gst_object_unref(pad);
    // On the bin's own pad: caps it cannot take never get further.
    gst_pad_add_probe(ghost, GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM),
                      &Playback::onCaps, slot_.get(), nullptr);
    gst_element_add_pad(bin, ghost);
    return GST_ELEMENT(gst_object_ref_sink(bin));
}

GstElement* Playback::makeAudioSink() {
    // Probe the device before playbin sees the sink: a machine without sound
    // (CI, a projection PC with HDMI audio off) must still show the video.
    if (!settings_.fakeAudio) {
        if (GstElement* device = gst_element_factory_make("autoaudiosink", nullptr)) {
            gst_object_ref_sink(device);
            const bool answers = gst_element_set_state(device, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
            const bool real = answers && holdsRealSink(device);
            gst_element_set_state(device, GST_STATE_NULL);
            if (real) {
                audioFake_ = false;
                return device;
            }
            gst_object_unref(device);
        }
    }
    GstElement* fake = gst_element_factory_make("fakesink", "zb-fake-audio");
    if (!fake) return nullptr;
    // Synchronised, so audio-only stretches of a clip still take their time.
    g_object_set(fake, "sync", TRUE, nullptr);
    audioFake_ = true;
    return GST_ELEMENT(gst_object_ref_sink(fake));
}

std::string Playback::open(const std::string& absolutePath) {
    close();
    std::string failure;
    if (!ensureGstreamer(&failure)) return "GStreamer did not start: " + failure;

    std::error_code ec;
    const std::filesystem::path path(absolutePath);
    if (!std::filesystem::exists(path, ec)) return "no such file";
    if (!std::filesystem::is_regular_file(path, ec)) return "not a regular file";

    GError* gerror = nullptr;
    gchar* uri = gst_filename_to_uri(absolutePath.c_str(), &gerror);
    if (!uri) {
        failure = gerror && gerror->message ? gerror->message : "cannot make a file URI";
        if (gerror) g_error_free(gerror);
        return failure;
    }

    slot_ = std::make_shared<Slot>();
    slot_->everyFrame = settings_.everyFrame;
    slot_->maxSide = std::max(1, settings_.maxSide);
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    GstElement* videoSink = playbin ? makeVideoSink() : nullptr;
    GstElement* audioSink = videoSink ? makeAudioSink() : nullptr;
    if (!playbin || !videoSink || !audioSink) {
        g_free(uri);
        if (playbin) gst_object_unref(gst_object_ref_sink(playbin));
        if (videoSink) gst_object_unref(videoSink);
        return "GStreamer lacks playbin, videoconvert, appsink or fakesink (plugins base)";
    }
    pipeline_ = GST_ELEMENT(gst_object_ref_sink(playbin));
    // Every element playbin adds, at any depth, before it gets data: the
    // decoders' input is measured there.
    g_signal_connect(pipeline_, "element-setup", G_CALLBACK(&Playback::onElementSetup), slot_.get());
    g_signal_connect(pipeline_, "source-setup", G_CALLBACK(&Playback::onSourceSetup), slot_.get());
    g_object_set(pipeline_, "uri", uri, "video-sink", videoSink, "audio-sink", audioSink, "flags",
                 kPlayFlagVideo | kPlayFlagAudio | kPlayFlagSoftVolume | kPlayFlagNativeVideo, "volume", volume_,
                 nullptr);
    g_free(uri);
    gst_object_unref(videoSink);
    gst_object_unref(audioSink);
    bus_ = gst_element_get_bus(pipeline_);

    failure = prerollError(gst_element_set_state(pipeline_, GST_STATE_PAUSED));
    const int offeredWidth = slot_->offeredWidth, offeredHeight = slot_->offeredHeight;
    if (!failure.empty() && (offeredWidth > settings_.maxSide || offeredHeight > settings_.maxSide))
        failure = "the picture is " + std::to_string(offeredWidth) + " x " + std::to_string(offeredHeight) +
                  ", larger than the largest texture (" + std::to_string(settings_.maxSide) + " pixels a side)";
    if (failure.empty()) {
        gint videoStreams = 0;
        g_object_get(pipeline_, "n-video", &videoStreams, nullptr);
        if (videoStreams <= 0) failure = "no video stream";
    }
    if (failure.empty()) {
        std::lock_guard<std::mutex> lock(slot_->mutex);
        GstVideoInfo info;
        GstCaps* caps = slot_->sample ? gst_sample_get_caps(slot_->sample) : nullptr;
        if (!caps || !gst_video_info_from_caps(&info, caps) || info.width <= 0 || info.height <= 0) {
            failure = "no picture decoded";
        } else {
            width_ = info.width;
            height_ = info.height;
        }
    }
    if (!failure.empty()) {
        close();
        return failure;
    }
    duration();
    return {};
}

std::string Playback::prerollError(GstStateChangeReturn ret) {
    if (ret == GST_STATE_CHANGE_SUCCESS || ret == GST_STATE_CHANGE_NO_PREROLL) return {};
    if (ret == GST_STATE_CHANGE_FAILURE) {
        // The element that failed has posted its reason already.
        GstMessage* message = gst_bus_timed_pop_filtered(bus_, 100 * GST_MSECOND, GST_MESSAGE_ERROR);
        if (!message) return "GStreamer could not open it";
        std::string text = errorText(message);
        gst_message_unref(message);
        return text;
    }
    // A file that never reaches its first picture (a demuxer waiting on data
    // that never comes) must not hang the caller; one that ends or fails
    // before it fails at once. The limit runs from the last sign of progress,
    // so a machine too busy to decode quickly is given the time it needs.
    // The bus is read in short steps: a demuxer that gave up may have said so
    // on no bus at all. Progress alone does not keep it waiting for ever: a
    // demuxer that reads through hundreds of gigabytes that hold no picture
    // (a header, then zeros) makes progress all the way; see the settings.
    constexpr auto kStep = std::chrono::milliseconds(20);
    std::uint64_t progress = slot_->progress;
    const auto start = std::chrono::steady_clock::now();
    const auto ceiling = start + settings_.prerollCeiling;
    auto deadline = start + settings_.prerollTimeout;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (const std::uint64_t seen = slot_->progress; seen != progress) {
            progress = seen;
            deadline = now + settings_.prerollTimeout;
        }
        if (now >= deadline)
            return "no first picture: nothing happened for " + std::to_string(settings_.prerollTimeout.count()) +
                   " ms";
        if (std::string limit = readLimitReached(); !limit.empty()) return limit;
        if (now >= ceiling)
            return "no first picture within " + std::to_string(settings_.prerollCeiling.count() / 1000) +
                   " s, the longest a load waits";
        // Its error may not get through (see demuxerGaveUp); open() tells the size.
        if (slot_->refused) return "the picture is too large";
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::min<std::chrono::steady_clock::duration>({deadline - now, ceiling - now, kStep}));
        GstMessage* message = gst_bus_timed_pop(bus_, GstClockTime(wait.count()));
        if (!message) {
            // Looked for only once the bus has been quiet for a step: a
            // demuxer that stops posts its error just after, and the error
            // says more when it does get through.
            if (std::string gaveUp = demuxerGaveUp(); !gaveUp.empty()) return gaveUp;
            continue;
        }
        slot_->progress++;
        std::string failure;
        bool done = false;
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            failure = errorText(message);
            break;
        case GST_MESSAGE_EOS:
            failure = "the stream ended before its first picture";
            break;
        case GST_MESSAGE_APPLICATION:
            if (gst_message_has_name(message, kEndedBeforePicture)) failure = "the video ended before its first picture";
            break;
        case GST_MESSAGE_ASYNC_DONE:  // the pipeline's own says it prerolled
            done = GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_);
            break;
        default:
            break;
        }
        gst_message_unref(message);
        if (!failure.empty()) return failure;
        if (done) return {};
    }
}

std::string Playback::readLimitReached() const {
    if (slot_->delivered) return {};
    const std::uint64_t bytes = slot_->bytesRead, blocks = slot_->blocksRead;
    if (bytes <= settings_.prerollReadBytes && blocks <= settings_.prerollReadBlocks) return {};
    const std::string megabytes = std::to_string((bytes + (1 << 19)) >> 20) + " MB";
    const std::string read = bytes > settings_.prerollReadBytes
                                 ? megabytes
                                 : std::to_string(blocks) + " blocks (" + megabytes + ")";
    return "no first picture: given up after reading " + read + " of the file, " +
           (slot_->videoDecoder ? "in which the video stream gave no picture"
                                : "in which no video stream was found");
}

// decodebin keeps the errors of an element to itself while it brings that
// element up, so as to try another one if it fails. A demuxer that reads from
// its own thread (a file) can find nothing to play and stop within that
// moment: its error is then never posted and the pipeline waits for ever.
// Such a demuxer is still in its bin, its thread is paused and it has no
// stream pads, and nothing more will come of it.
std::string Playback::demuxerGaveUp() {
    std::lock_guard<std::mutex> lock(slot_->demuxersMutex);
    for (GstElement* demuxer : slot_->demuxers) {
        GST_OBJECT_LOCK(demuxer);
        const bool inBin = GST_OBJECT_PARENT(demuxer) != nullptr;
        const bool streams = demuxer->numsrcpads > 0;
        GST_OBJECT_UNLOCK(demuxer);
        if (!inBin || streams) continue;
        GstPad* pad = gst_element_get_static_pad(demuxer, "sink");
        const bool paused = pad && gst_pad_get_task_state(pad) == GST_TASK_PAUSED;
        if (pad) gst_object_unref(pad);
        if (paused) return "no playable stream: the demuxer stopped before it found one (a file cut short?)";
    }
    return {};
}

void Playback::releaseDemuxers() {
    if (!slot_) return;
    std::lock_guard<std::mutex> lock(slot_->demuxersMutex);
    for (GstElement* demuxer : slot_->demuxers) gst_object_unref(demuxer);
    slot_->demuxers.clear();
}

void Playback::clearSlot() {
    if (!slot_) return;
    std::lock_guard<std::mutex> lock(slot_->mutex);
    if (slot_->sample) gst_sample_unref(slot_->sample);
    slot_->sample = nullptr;
}

void Playback::close() {
    if (slot_) {
        {
            std::lock_guard<std::mutex> lock(slot_->mutex);
            slot_->stopping = true;
        }
        slot_->changed.notify_all();
    }
    if (pipeline_) {
        // Joins the streaming threads: after this no callback touches the slot.
        // uridecodebin can fail to leave PAUSED while it is still starting
        // (a file that failed within its first milliseconds); its children
        // are stopped by then, and from READY the second try gets to NULL.
        if (gst_element_set_state(pipeline_, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE)
            gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
    }
    releaseDemuxers();
    if (bus_) {
        gst_object_unref(bus_);
        bus_ = nullptr;
    }
    clearSlot();
    pending_.clear();
    width_ = height_ = 0;
    duration_ = lastPosition_ = 0;
    audioFake_ = false;
}

double Playback::duration() {
    if (pipeline_ && duration_ <= 0) {
        gint64 ns = 0;
        if (gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &ns) && ns > 0) duration_ = double(ns) / GST_SECOND;
    }
    return duration_;
}

double Playback::position() {
    gint64 ns = 0;
    if (pipeline_ && gst_element_query_position(pipeline_, GST_FORMAT_TIME, &ns) && ns >= 0)
        lastPosition_ = double(ns) / GST_SECOND;
    return lastPosition_;
}

bool Playback::setPlaying(bool playing) {
    if (!pipeline_) return false;
    return gst_element_set_state(pipeline_, playing ? GST_STATE_PLAYING : GST_STATE_PAUSED) !=
           GST_STATE_CHANGE_FAILURE;
}

bool Playback::seek(double seconds) {
    if (!pipeline_) return false;
    if (seconds < 0) seconds = 0;
    const gint64 ns = gint64(seconds * GST_SECOND);
    if (!gst_element_seek_simple(pipeline_, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                 ns))
        return false;
    lastPosition_ = seconds;
    // The flush is over when the seek returns: an end of stream still on the
    // bus belongs to the old position and would stop a player that just
    // rewound. Errors stay.
    while (GstMessage* message = gst_bus_pop_filtered(bus_, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
            pending_.push_back({PlaybackEvent::Error, errorText(message)});
        gst_message_unref(message);
    }
    return true;
}

void Playback::setVolume(double volume) {
    volume_ = volume;
    if (pipeline_) g_object_set(pipeline_, "volume", volume, nullptr);
}

double Playback::volume() const {
    if (!pipeline_) return volume_;
    gdouble volume = 0;
    g_object_get(pipeline_, "volume", &volume, nullptr);
    return volume;
}

bool Playback::takeFrame(Frame& out) {
    GstSample* sample = nullptr;
    {
        std::lock_guard<std::mutex> lock(slot_->mutex);
        sample = std::exchange(slot_->sample, nullptr);
    }
    if (!sample) return false;
    slot_->changed.notify_all();
    return out.adopt(sample);
}

bool Playback::waitFrame(Frame& out, std::chrono::milliseconds timeout) {
    {
        std::unique_lock<std::mutex> lock(slot_->mutex);
        if (!slot_->changed.wait_for(lock, timeout, [this] { return slot_->sample != nullptr; })) return false;
    }
    return takeFrame(out);
}

PlaybackEvent Playback::nextEvent() {
    PlaybackEvent event;
    if (!pending_.empty()) {
        event = std::move(pending_.front());
        pending_.pop_front();
        return event;
    }
    if (!bus_) return event;
    GstMessage* message = gst_bus_pop_filtered(bus_, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (!message) return event;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        event.kind = PlaybackEvent::EndOfStream;
    } else {
        event.kind = PlaybackEvent::Error;
        event.text = errorText(message);
    }
    gst_message_unref(message);
    return event;
}

}  // namespace zbvideo
