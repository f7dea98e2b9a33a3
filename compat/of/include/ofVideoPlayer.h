// ofVideoPlayer: plays one local video file, on GStreamer.
//
// Provides:
//   load, close, isLoaded; play, stop, setPaused, isPaused, isPlaying,
//   getIsMovieDone; setLoopState/getLoopState (OF_LOOP_NONE, OF_LOOP_NORMAL);
//   setPosition/getPosition (fraction 0..1), getDuration (seconds);
//   setVolume/getVolume (0..1); update, isFrameNew; getWidth, getHeight;
//   getPixels; setUseTexture, getTexture, bind, unbind, draw.
// Leaves out: URLs and streams, palindrome looping, speed and frame stepping,
//   choosing the pixel format (always RGBA), asynchronous loading.
//
// Threads: every call belongs to the main thread. GStreamer decodes on its own
// threads and leaves the newest picture in a locked slot; update() takes it on
// the main thread and converts only that one to RGBA (the pictures a slow loop
// never takes cost no conversion). Errors from the pipeline surface there too.
//
// Paths: load() resolves the path with ofToDataPath and opens it as a local
// file only. Text that looks like a URL ("http://host/a.mp4", "file:///a.mp4")
// is a file name like any other: it is never handed to GStreamer as a URI, so
// a mapping file cannot make the program fetch anything.
//
// Failures: a file that is missing, not a video, corrupt or cut short makes
// load() return false with one warning that names the file; the player then
// reports size 0 and every call on it is harmless. load() waits for the first
// picture for at most ten seconds; a file whose streams end or fail before it
// fails at once. A picture wider or taller than the GL's maximum texture size
// (the limit images have too; 16384 without a current context) is refused the
// same way on the size its stream gives, before the decoder sees it:
// GStreamer would take a still image named as a video as a clip of one frame. An error later while playing stops the
// player with one warning, in update().
//
// Audio: played on the default device; without one (CI, a machine with sound
// off) it goes to a fake sink and the video plays all the same.
#pragma once

#include <memory>
#include <string>

#include "ofPixels.h"
#include "ofTexture.h"

enum ofLoopType {
    OF_LOOP_NONE = 0x01,    // stop at the last picture and hold it
    OF_LOOP_NORMAL = 0x03,  // start again at the beginning (after load)
};

class ofVideoPlayer {
public:
    ofVideoPlayer();
    ~ofVideoPlayer();  // closes the file
    ofVideoPlayer(const ofVideoPlayer&) = delete;
    ofVideoPlayer& operator=(const ofVideoPlayer&) = delete;

    // Synchronous: returns once the first picture is decoded (or the load
    // failed). Afterwards the player is stopped at the start, loops normally
    // and the first update() delivers that first picture. A player that was
    // open closes first; a failed load leaves it closed.
    bool load(std::string path);
    void close();
    bool isLoaded() const;

    // Starts from the current position; at the end of a clip that does not
    // loop, starts again from the beginning. Also ends a pause.
    void play();
    // Back to the start, not playing, not paused.
    void stop();
    // Pausing holds the current picture; unpausing plays on from there (also
    // when the player was stopped). Pausing does not change isPlaying().
    void setPaused(bool paused);
    bool isPaused() const;
    // From play() (or unpausing) until stop(), close() or the end of a clip
    // that does not loop.
    bool isPlaying() const;
    // The clip reached its end without looping; the last picture stays.
    bool getIsMovieDone() const;

    void setLoopState(ofLoopType state);
    ofLoopType getLoopState() const;

    // A fraction of the duration; values outside 0..1 are limited. While
    // stopped or paused the picture at the new position comes with the
    // next update()s.
    void setPosition(float fraction);
    float getPosition() const;  // 0 when not loaded
    float getDuration() const;  // seconds; 0 when not loaded

    // 0 (silent) to 1 (full); values outside are limited, with a warning.
    // Kept across load().
    void setVolume(float volume);
    float getVolume() const;

    // Takes the newest decoded picture, if any, and (when the texture is used)
    // uploads it; handles the end of the clip and errors.
    // Call once per frame of the main loop.
    void update();
    // Whether the last update() brought a new picture.
    bool isFrameNew() const;

    // Pixel size of the clip; 0 when not loaded.
    float getWidth() const;
    float getHeight() const;

    // RGBA pixels of the current picture (empty before the first update()).
    ofPixels& getPixels();
    const ofPixels& getPixels() const;

    // On by default: update() then uploads each new picture to a texture and
    // needs a current GL context. Off keeps the player free of GL.
    void setUseTexture(bool use);
    bool isUsingTexture() const;
    // The current picture, RGBA, the first row at the top; not allocated
    // before the first update() with a picture.
    ofTexture& getTexture();
    const ofTexture& getTexture() const;
    // The texture on unit 0 for the caller's own drawing; nothing while there
    // is no texture. Pair every bind() with unbind().
    void bind() const;
    void unbind() const;
    // The texture with its top-left corner at (x, y), in the clip's own size
    // or in w x h; nothing while there is no texture.
    void draw(float x, float y) const;
    void draw(float x, float y, float w, float h) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
