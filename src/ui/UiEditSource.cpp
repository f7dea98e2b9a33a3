/*
 * Builds and runs the property panel for one source. The constructor registers the update and draw
 * listeners, then fills an ofxDatGui panel whose widget events route to the handlers below.
 * Handlers either pass the source to callbacks set by the owner or call the media pool by source
 * id. update() keeps the "Pos" slider on the pool's playback position, and draw() paints the frame
 * behind the panel. After "Delete" the `source` member is empty, and the null and isVideo() checks
 * make every later handler and update() do nothing.
 */
#include "UiEditSource.h"

#include "UiFrame.h"
#include "UiGuiTheme.h"
#include "mapping/MpMediaPool.h"
#include "mapping/MpSource.h"
#include "ofCoreEvents.h"
#include "ofGraphics.h"
#include "ui/kit/IntCoord.h"

UiEditSource::UiEditSource(std::shared_ptr<MpSource> source_, MpMediaPool* mediaPool_)
    : mediaPool(mediaPool_), source(std::move(source_)) {
    updateListener = ofEvents().update.newListener(this, &UiEditSource::update, 200);
    drawListener = ofEvents().draw.newListener(this, &UiEditSource::draw, 200);
    // The panel is created at the default x and y (820, 20) plus the same 10-pixel inset that
    // setPosition applies later.
    panel = std::make_unique<ofxDatGui>(intCoord(x + 10), intCoord(y + 10));

    panel->addLabel(source->getName())->setTheme(getGuiTheme());
    makeGap(panel->addBreak());
    addButton("Assign to selected surface", &UiEditSource::onAssignSelectedButton);
    makeGap(panel->addBreak());
    addButton("Assign to all surfaces", &UiEditSource::onAssignAllButton);

    // Video widgets exist only for type "video", so `posSlider` stays null for other sources and
    // update() skips it.
    if (isVideo()) {
        makeGap(panel->addBreak());
        addButton("Play", &UiEditSource::onPlayButton);
        addButton("Pause", &UiEditSource::onPauseButton);
        ofxDatGuiToggle* loop = panel->addToggle("Loop", false);
        loop->setTheme(getControlTheme());
        loop->onToggleEvent(this, &UiEditSource::onLoopToggle);
        // The starting value 0.5 is only a placeholder: update() overwrites it with the pool's
        // position every frame.
        posSlider = panel->addSlider("Pos", 0, 1, 0.5);
        posSlider->setTheme(getControlTheme());
        posSlider->onSliderEvent(this, &UiEditSource::onPosSlider);
        ofxDatGuiSlider* volume = panel->addSlider("Volume", 0, 1, 0.5);
        volume->setTheme(getControlTheme());
        volume->onSliderEvent(this, &UiEditSource::onVolumeSlider);
    }
    // Built-in sources get no "Delete" button, so onDeleteButton can only run for sources the user
    // added.
    if (!source->builtIn) {
        makeGap(panel->addBreak());
        addButton("Delete", &UiEditSource::onDeleteButton);
    }
}

UiEditSource::~UiEditSource() {
    updateListener.unsubscribe();
    drawListener.unsubscribe();
}

ofxDatGuiButton* UiEditSource::addButton(const std::string& label,
                                         void (UiEditSource::*handler)(ofxDatGuiButtonEvent)) {
    ofxDatGuiButton* button = panel->addButton(label);
    button->setTheme(getControlTheme());
    button->onButtonEvent(this, handler);
    return button;
}

// This becomes false once "Delete" empties `source`, which stops the loop, position and volume
// handlers from reaching the pool.
bool UiEditSource::isVideo() const { return source && source->type == "video"; }

void UiEditSource::setPosition(int x_, int y_) {
    panel->setPosition(x_ + 10, y_ + 10);
    x = float(x_);
    y = float(y_);
}

void UiEditSource::setSize(float width_, float height_) {
    // The panel is 20 pixels narrower than the frame, so a 190-wide frame gives a 170-pixel panel
    // with 10 pixels of margin on each side.
    panel->setWidth(intCoord(width_ - 20), 0.35f);
    width = width_;
    height = height_;
}

void UiEditSource::update(ofEventArgs&) {
    // The null check matters: `posSlider` is only created for videos.
    if (isVideo() && posSlider) posSlider->setValue(mediaPool->getPosition(source->id));
}

void UiEditSource::draw(ofEventArgs&) {
    ofPushMatrix();
    drawUiFrame(x, y, width, height);
    ofPopMatrix();
}

void UiEditSource::onAssignSelectedButton(ofxDatGuiButtonEvent) {
    if (source && assignSelected) assignSelected(source);
}

void UiEditSource::onAssignAllButton(ofxDatGuiButtonEvent) {
    if (source && assignAll) assignAll(source);
}

void UiEditSource::sendVideoCommand(int command) {
    // The cast tests the dynamic type, unlike isVideo(), which tests the type string. An empty
    // result, from a non-video or an emptied source, sends nothing.
    auto video = std::dynamic_pointer_cast<MpSourceVideo>(source);
    if (video && videoCommand) videoCommand(video, command);
}

void UiEditSource::onPlayButton(ofxDatGuiButtonEvent) { sendVideoCommand(0); }
void UiEditSource::onPauseButton(ofxDatGuiButtonEvent) { sendVideoCommand(1); }

void UiEditSource::onLoopToggle(ofxDatGuiToggleEvent e) {
    if (isVideo()) mediaPool->setLoop(source->id, e.checked);
}

void UiEditSource::onPosSlider(ofxDatGuiSliderEvent e) {
    if (isVideo()) mediaPool->setPosition(source->id, e.value);
}

void UiEditSource::onVolumeSlider(ofxDatGuiSliderEvent e) {
    if (isVideo()) mediaPool->setVolume(source->id, e.value);
}

void UiEditSource::onDeleteButton(ofxDatGuiButtonEvent) {
    if (!source) return;
    // `source` is moved out before the callback runs, so the member is already empty while
    // `deleted` executes, and the local copy keeps the object alive until the call returns.
    std::shared_ptr<MpSource> gone = std::move(source);
    if (deleted) deleted(gone);
}
