// The fixture of the pane and panel tests: a window on the test X server
// (the widgets' fonts and buffers need its GL context), the data folder of
// the program, a model, a source list and a media pool, and clicks fed to
// the widget kit the way the mouse would give them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "ShapeFixtures.h"
#include "mapping/MpMapping.h"
#include "mapping/MpMediaPool.h"
#include "mapping/MpSource.h"
#include "ofCoreEvents.h"
#include "ofUtils.h"
#include "ofxDatGui.h"

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZB_REQUIRE_DISPLAY();
        previousRoot = ofGetDataPathRoot();
        ofSetDataPathRoot(ZB_DATA_DIR);
        window = makeWindow(1600, 900);
        ASSERT_TRUE(window);
        ofxDatGuiInput::listen();
    }
    void TearDown() override {
        pool.reset();  // textures go while a context lives
        releaseKeys();
        closeAllWindows();
        ofSetDataPathRoot(previousRoot);
    }

    // One frame's update of everything that listens to the window.
    void update() { ofEvents().notifyUpdate(); }
    void draw() {
        startFrame(window);
        ofEvents().notifyDraw();
    }

    // A click at a window point, delivered at the next update.
    void click(float x, float y) {
        ofxDatGuiInput::pushPress(x, y);
        ofxDatGuiInput::pushRelease(x, y);
        update();
    }
    // A click in the middle of a widget placed in a scroll view (its
    // position is the view's own) or in a panel (window pixels).
    void clickInView(const ofxDatGuiScrollView& view, const ofxDatGuiComponent& w, float fx = 0.5f) {
        click(view.getRect().x + w.getX() + fx * w.getWidth(), view.getRect().y + w.getY() + w.getHeight() / 2.0f);
    }
    void clickWidget(const ofxDatGuiComponent& w, float fx = 0.5f) {
        click(w.getX() + fx * w.getWidth(), w.getY() + w.getHeight() / 2.0f);
    }

    // Holds or releases a modifier key as the keyboard would.
    void holdKey(int key) {
        ofKeyEventArgs e(ofKeyEventArgs::Pressed, key, 0, 0, 0, 0);
        ofEvents().notifyKeyEvent(e);
        held.push_back(key);
    }
    void releaseKeys() {
        for (int key : held) {
            ofKeyEventArgs e(ofKeyEventArgs::Released, key, 0, 0, 0, 0);
            ofEvents().notifyKeyEvent(e);
        }
        held.clear();
    }

    // A key typed on the keyboard (a press and a release); a character's key
    // code is its code point.
    void typeKey(int key, std::uint32_t codepoint = 0) {
        ofKeyEventArgs press(ofKeyEventArgs::Pressed, key, 0, 0, codepoint, 0);
        ofEvents().notifyKeyEvent(press);
        ofKeyEventArgs release(ofKeyEventArgs::Released, key, 0, 0, codepoint, 0);
        ofEvents().notifyKeyEvent(release);
    }
    // Clicks a text input of a scroll view, replaces its text by typing and
    // presses Return.
    void typeInto(const ofxDatGuiScrollView& view, ofxDatGuiTextInput& input, const std::u32string& text) {
        clickInView(view, input);
        typeKey(OF_KEY_END);
        while (!input.getText().empty()) typeKey(OF_KEY_BACKSPACE);
        for (char32_t c : text) typeKey(static_cast<int>(c), c);
        typeKey(OF_KEY_RETURN);
    }
    // Opens a dropdown of a scroll view with a click and clicks an option:
    // the options open below it, each one row of the closed dropdown high.
    void chooseInView(const ofxDatGuiScrollView& view, ofxDatGuiDropdown& dropdown, int option) {
        const float row = static_cast<float>(dropdown.getHeight());
        clickInView(view, dropdown);
        ASSERT_TRUE(dropdown.getIsExpanded());
        update();  // the column makes room for the open list
        click(view.getRect().x + dropdown.getX() + dropdown.getWidth() / 2.0f,
              view.getRect().y + dropdown.getY() + row * (static_cast<float>(option) + 1.5f));
    }

    std::shared_ptr<MpSource> addSource(MpSource* source) {
        sources.add(source);
        return sources.sources.back();
    }

    // A quad shape showing `source` through the input rectangle (x, y, w, h)
    // placed on the output corners.
    MpShape* addQuad(std::shared_ptr<MpSource> source, glm::vec4 input, std::vector<glm::vec2> corners,
                     const std::string& label = "") {
        MpShape* shape = addQuadShape(mapping, std::move(source), input, corners);
        shape->label = label;
        return shape;
    }
    MpShape* addTriangle(const std::string& label = "") {
        auto* shape = new MpShape();
        shape->type = "triangle";
        shape->id = "triangle-" + std::to_string(mapping.shapes.size());
        shape->label = label;
        shape->setInput(std::make_shared<MpTriangle>());
        shape->setOutput(std::make_shared<MpTriangle>());
        mapping.addShape(shape);
        return shape;
    }

    MpMediaPool& loadedPool() {
        pool = std::make_unique<MpMediaPool>(&mapping);
        pool->reload();
        return *pool;
    }

    std::string previousRoot;
    std::shared_ptr<ofAppBaseWindow> window;
    MpMapping mapping;
    MpSourceList sources;
    std::unique_ptr<MpMediaPool> pool;
    std::vector<int> held;
};

// The labels of a column of widgets, with "-" for a break and a trailing
// "(hidden)" for a hidden widget.
template <class Items>
std::vector<std::string> labelsOf(const Items& items) {
    std::vector<std::string> out;
    for (const auto& w : items) {
        std::string l = w->getType() == ofxDatGuiType::BREAK ? "-" : w->getLabel();
        if (!w->getVisible()) l += " (hidden)";
        out.push_back(l);
    }
    return out;
}
