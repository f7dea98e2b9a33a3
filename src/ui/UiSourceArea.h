// UiSourceArea: the source pane. It lists the program's sources in three
// groups under the headings "image" (each shown as its picture), "video" (by
// file name) and "spout" (by sender name), in source-list order; Syphon
// sources are listed nowhere. A click on an entry notifies `sourceSelected`
// with that source.
//
// New sources come from here: files dropped on the main window (see
// addDroppedFiles in UiSourceIntake.h; each failure gets its own message,
// then the list is rebuilt once), and, about once a second, a Spout source
// for every live sender that has none. Spout sources are never removed by
// the pane: an entry stays after its sender stops.
//
// An image entry's picture is read from its file once and kept, shrunk, from
// one refresh to the next (a dropped picture is read once, to validate it,
// and kept for the refresh that lists it): a refresh reads a file again only when its size or
// modification time changed, and forgets the pictures of files no longer
// listed.
//
// The pane listens to the file drops, update and draw events of the window
// current at construction (the main window), at priority 200, until it is
// destroyed. Entries refer to sources by id only. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ofEvent.h"
#include "ofEvents.h"
#include "ofxDatGui.h"

class MpSource;
class MpSourceImage;
class MpSourceList;
class ofDragInfo;
class ofImage;

class UiSourceEventArgs : public ofEventArgs {
public:
    virtual ~UiSourceEventArgs() = default;
    std::shared_ptr<MpSource> source;
};

class UiSourceArea {
public:
    explicit UiSourceArea(MpSourceList* sources);
    ~UiSourceArea();
    UiSourceArea(const UiSourceArea&) = delete;
    UiSourceArea& operator=(const UiSourceArea&) = delete;

    // Adds sources for new live senders, then rebuilds the list; the view
    // scrolls back to the top.
    void refresh();
    // Stores x and y; the list goes to (x + 10, y + 10).
    void setPosition(float x, float y);

    bool onFilesDropped(ofDragInfo& info);
    // Whether a live sender has no Spout source yet.
    bool findSpoutSenders();
    void onLabelClicked(ofxDatGuiButtonEvent e);
    void update(ofEventArgs&);
    void draw(ofEventArgs&);

    float x = 720, y = 500;
    const float width = 190, height = 410;
    MpSourceList* sources;  // not owned
    std::unique_ptr<ofxDatGuiScrollView> view;
    float lastSpoutCheck = 0;
    ofEvent<UiSourceEventArgs> sourceSelected;
    // How the pane tells the user of a file it cannot take; alert() unless
    // replaced (tests do).
    std::function<void(const std::string&)> tell;

private:
    // A picture as read, and the file's state when it was read. A file that
    // did not decode keeps a null picture, so it is not tried again until it
    // changes.
    struct Picture {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time;
        std::shared_ptr<const ofImage> image;
    };
    using Pictures = std::map<std::string, Picture>;  // by the file's path as read
    // The picture for `source`, taken from `pictures` (what this refresh has
    // kept so far) or `previous` (the last refresh's) while its file is
    // unchanged, otherwise read again; kept in `pictures` either way.
    std::shared_ptr<const ofImage> pictureOf(const MpSourceImage& source, Pictures& previous);

    Pictures pictures;
    ofEventListener dropListener, updateListener, drawListener;
};
