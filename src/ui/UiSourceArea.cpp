/*
 * The source pane builds a scroll view of buttons, one per image, video and Spout source, each
 * named by its source id, and rebuilds it whole on each refresh. The constructor subscribes to
 * file drops, update and draw; update looks for new Spout senders about once a second, and drops
 * go through addDroppedFiles before a refresh. Pictures are cached by resolved path together with
 * the file's size and modification time, so a refresh reuses each unchanged picture and lets the
 * rest go. A click looks its source up by id and notifies sourceSelected.
 */
#include "UiSourceArea.h"

#include <system_error>

#include "UiFrame.h"
#include "UiGuiTheme.h"
#include "mapping/MpSource.h"
#include "ofCoreEvents.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "platform/platform.h"
#include "ui/UiSourceIntake.h"
#include "ui/kit/IntCoord.h"

namespace {

// The settings both kinds of entry share.
void plainEntry(ofxDatGuiTheme& theme) {
    theme.stripe.visible = false;
    theme.layout.padding = 0;
    theme.border.visible = true;
    theme.layout.upperCaseLabels = false;
    theme.layout.textInput.forceUpperCase = false;
    theme.font.file = "fonts/mplus-1c-medium.ttf";
    theme.font.size = 8;
}

ofxDatGuiTheme* sourceImageTheme() {
    static ofxDatGuiTheme theme(false);
    // The settings are applied and init is called once, on the first call, by the initialisation
    // of a function-local static.
    static const bool ready = [] {
        plainEntry(theme);
        // Image entries get a fixed 170 by 80 size for their picture; text entries keep the
        // theme's default size.
        theme.layout.width = 170;
        theme.layout.height = 80;
        theme.init();
        return true;
    }();
    (void)ready;
    return &theme;
}

ofxDatGuiTheme* sourceTextButtonTheme() {
    static ofxDatGuiTheme theme(false);
    static const bool ready = [] {
        plainEntry(theme);
        theme.init();
        return true;
    }();
    (void)ready;
    return &theme;
}

}  // namespace

// tell defaults to alert; tests replace it after construction.
UiSourceArea::UiSourceArea(MpSourceList* sources_) : sources(sources_), tell([](const std::string& m) { alert(m); }) {
    refresh();
    dropListener = ofEvents().fileDragEvent.newListener(this, &UiSourceArea::onFilesDropped, 200);
    updateListener = ofEvents().update.newListener(this, &UiSourceArea::update, 200);
    drawListener = ofEvents().draw.newListener(this, &UiSourceArea::draw, 200);
}

// The listeners are stopped first so that no event reaches the pane while its members are
// destroyed.
UiSourceArea::~UiSourceArea() {
    dropListener.unsubscribe();
    updateListener.unsubscribe();
    drawListener.unsubscribe();
}

void UiSourceArea::refresh() {
    // A new view each time, so the old buttons and their handlers go with the old view and the
    // scroll position returns to the top.
    view = std::make_unique<ofxDatGuiScrollView>("source", 6);
    view->setPosition(intCoord(x + 10), intCoord(y + 10));
    // The list is inset by 10 on each side: a 190 by 410 pane gives a 170 wide, 390 high list.
    view->setWidth(intCoord(width - 20), 1.0f);
    view->setHeight(intCoord(height - 20));
    view->setOpacity(0.2f);

    auto heading = [&](const char* text) { view->addLabel(text)->setTheme(getHeaderTheme()); };
    auto entry = [&](const MpSource& source, const std::string& label, ofxDatGuiTheme* theme) {
        ofxDatGuiButton* button = view->addButton(label);
        button->onButtonEvent(this, &UiSourceArea::onLabelClicked);
        button->setName(source.id);
        button->setTheme(theme);
        return button;
    };

    heading("image");
    // previous holds the last refresh's pictures; only those still listed move back into pictures,
    // so the rest are freed when previous goes out of scope.
    Pictures previous = std::move(pictures);
    pictures.clear();
    for (const auto& s : sources->filterByType("image")) {
        const auto& image = static_cast<const MpSourceImage&>(*s);
        // An image entry has an empty label and shows only its picture.
        entry(image, "", sourceImageTheme())->setImage(pictureOf(image, previous));
    }
    makeGap(view->addBreak());
    heading("video");
    for (const auto& s : sources->filterByType("video")) entry(*s, s->getName(), sourceTextButtonTheme());
    makeGap(view->addBreak());
    // New senders are added before the spout group is listed, so they appear in this same rebuild.
    addNewSpoutSources(*sources);
    heading("spout");
    for (const auto& s : sources->filterByType("spout")) entry(*s, s->getName(), sourceTextButtonTheme());
}

std::shared_ptr<const ofImage> UiSourceArea::pictureOf(const MpSourceImage& source, Pictures& previous) {
    // The data folder is the pattern's only; a dropped image's path is used
    // unchanged.
    const std::string file = source.internal ? ofToDataPath(source.path, true) : source.path;
    const std::filesystem::path path = std::filesystem::u8path(file);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    const std::filesystem::file_time_type time =
        error ? std::filesystem::file_time_type() : std::filesystem::last_write_time(path, error);
    // Nothing to compare with later: read it (and warn) as often as it is listed.
    if (error) return ofxDatGuiButton::readImage(source.path, source.internal);
    for (Pictures* kept : {&pictures, &previous}) {
        auto found = kept->find(file);
        // A kept entry whose size or time differs is skipped; for example a picture cached at 1000
        // bytes whose file now has 1200 is read again.
        if (found == kept->end() || found->second.size != size || found->second.time != time) continue;
        // The pointer is copied before the entry is moved out of previous, since the move empties
        // it.
        std::shared_ptr<const ofImage> image = found->second.image;
        if (kept != &pictures) pictures.emplace(file, std::move(found->second));
        return image;
    }
    Picture& picture = pictures[file];
    // A failed read is stored as a null image with the file's state, so it is not retried until
    // the file changes.
    picture = Picture{size, time, ofxDatGuiButton::readImage(source.path, source.internal)};
    return picture.image;
}

void UiSourceArea::setPosition(float x_, float y_) {
    x = x_;
    y = y_;
    view->setPosition(intCoord(x + 10), intCoord(y + 10));
}

bool UiSourceArea::onFilesDropped(ofDragInfo& info) {
    // A picture is validated by reading it as the pane shows it, and kept
    // for the refresh: each file is decoded once.
    addDroppedFiles(*sources, info.files, tell, [this](const MpSource& source) {
        if (source.type != "image") return source.isValid();
        // The picture lands in pictures; the refresh below moves it into previous and finds it
        // there, so the file is not read a second time.
        return pictureOf(static_cast<const MpSourceImage&>(source), pictures) != nullptr;
    });
    refresh();
    return true;
}

bool UiSourceArea::findSpoutSenders() { return hasUnlistedSpoutSender(*sources); }

void UiSourceArea::onLabelClicked(ofxDatGuiButtonEvent e) {
    const std::string id = e.target->getName();
    UiSourceEventArgs args;
    args.source = sources->findById(id);
    // The source may have left the list since the view was built.
    if (!args.source) {
        ofLogWarning() << "source not found:" << id;
        return;
    }
    ofNotifyEvent(sourceSelected, args);
}

void UiSourceArea::update(ofEventArgs&) {
    const float t = ofGetElapsedTimef();
    // lastSpoutCheck advances whether or not a refresh happened, so the senders are polled at most
    // about once a second.
    if (t > lastSpoutCheck + 1.0f) {
        if (findSpoutSenders()) refresh();
        lastSpoutCheck = t;
    }
    view->layout();
    for (const auto& entry : view->getItems()) entry->update(true);
}

void UiSourceArea::draw(ofEventArgs&) {
    drawUiFrame(x, y, width, height);
    view->draw();
}
