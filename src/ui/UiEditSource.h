// UiEditSource: the property panel of the source picked in the source pane,
// shown beside the display or shape panel. Top to bottom: the source's name;
// "Assign to selected surface"; "Assign to all surfaces"; for a video "Play",
// "Pause", "Loop", "Pos" and "Volume"; unless built in, "Delete".
//
// "Loop", "Pos" and "Volume" go straight to the media pool by source id, and
// "Pos" follows the playback position every frame without seeking. "Loop"
// and "Volume" start unchecked and at the middle whatever the player's state;
// nothing is sent until the user changes them.
//
// "Delete" reports `deleted`; the panel forgets the source, and every later
// handler does nothing. Deleting itself is the editor's work.
//
// The editor sets the callbacks, then calls setPosition(source pane x, 500)
// and setSize(190, 370):
//   assignSelected(source)  assign to the shape pane's selected shape; the
//                           pool loads and drops only what that changes
//   assignAll(source)       assign to every shape, likewise
//   videoCommand(video, c)  0 play, 1 pause
//   deleted(source)         delete it (from the list, its shapes and the
//                           media pool), refresh the source pane and the
//                           canvases, hide `panel`
// The panel listens to the update and draw events of the window current at
// construction, at priority 200, from construction to destruction.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ofEvent.h"
#include "ofxDatGui.h"

class MpMediaPool;
class MpSource;
class MpSourceVideo;
class ofEventArgs;

class UiEditSource {
public:
    UiEditSource(std::shared_ptr<MpSource> source, MpMediaPool* mediaPool);
    ~UiEditSource();
    UiEditSource(const UiEditSource&) = delete;
    UiEditSource& operator=(const UiEditSource&) = delete;

    void setPosition(int x, int y);
    void setSize(float width, float height);

    void update(ofEventArgs&);
    void draw(ofEventArgs&);

    void onAssignSelectedButton(ofxDatGuiButtonEvent e);
    void onAssignAllButton(ofxDatGuiButtonEvent e);
    void onPlayButton(ofxDatGuiButtonEvent e);
    void onPauseButton(ofxDatGuiButtonEvent e);
    void onLoopToggle(ofxDatGuiToggleEvent e);
    void onPosSlider(ofxDatGuiSliderEvent e);
    void onVolumeSlider(ofxDatGuiSliderEvent e);
    void onDeleteButton(ofxDatGuiButtonEvent e);

    float x = 820;
    float y = 20;
    float width = 0;
    float height = 0;
    MpMediaPool* mediaPool;  // not owned
    std::shared_ptr<MpSource> source;  // empty after "Delete"
    std::unique_ptr<ofxDatGui> panel;
    ofxDatGuiSlider* posSlider = nullptr;  // videos only

    std::function<void(std::shared_ptr<MpSource>)> deleted;
    std::function<void(std::shared_ptr<MpSource>)> assignSelected;
    std::function<void(std::shared_ptr<MpSource>)> assignAll;
    std::function<void(std::shared_ptr<MpSourceVideo>, int)> videoCommand;

private:
    bool isVideo() const;
    void sendVideoCommand(int command);
    ofxDatGuiButton* addButton(const std::string& label, void (UiEditSource::*handler)(ofxDatGuiButtonEvent));

    ofEventListener updateListener, drawListener;
};
