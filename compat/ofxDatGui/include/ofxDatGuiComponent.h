// ofxDatGuiComponent: the base of every widget of the kit.
//
// Provides:
//   ofxDatGuiComponent (an ofxDatGuiInteractiveObject): position, size with
//     a label column, theme, visibility, opacity, mask, name, label,
//     focus, update(acceptEvents) and draw(); hitTest(x, y)
//   ofxDatGuiType, the kinds of widget
//   ofxDatGuiInput: the mouse latch every widget polls, with the hook that
//     keeps presses from the widgets while something above them (the menu
//     bar) has the mouse
// Leaves out: anchoring to window corners, the kit's drag-to-move panels,
//   keyboard navigation between widgets, retina scaling.
//
// Coordinates are window pixels, y down. A widget inside a scroll view is
// placed relative to the view and is given the view's rectangle as its mask:
// the mouse then counts only inside the mask, and is taken relative to the
// mask's corner.
//
// Widths: setWidth(width, labelWidth) gives the label column labelWidth
// pixels when labelWidth is above 1, and that fraction of width when it is
// 1 or below. setTheme(theme) copies height, padding, colours and font from
// the theme and calls setWidth(theme width, theme label width).
//
// Text: a widget draws the part of its label (and of its other texts) that
// fits inside it, cut at the last whole glyph before its right edge, and
// lays out no more than that: the label itself stays whole (getLabel).
//
// Mouse: widgets poll it in update(), as the kit always has. Presses and
// releases are latched as they arrive, so a press and a release that both
// fall between two frames still click. A press counts for a widget only on
// its down edge inside the widget (a press that began elsewhere and moves in
// does nothing); a click completes when the button is released inside it.
// Hidden widgets, and update(false), ignore the mouse. A widget updated
// twice in one frame (by its panel and by its owner) sees each press once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "ofColor.h"
#include "ofMesh.h"
#include "ofRectangle.h"
#include "ofxDatGuiEvents.h"
#include "ofxDatGuiTheme.h"

class ofCoreEvents;
class ofTrueTypeFont;

enum class ofxDatGuiType {
    BUTTON,
    TOGGLE,
    SLIDER,
    TEXT_INPUT,
    DROPDOWN,
    DROPDOWN_OPTION,
    LABEL,
    BREAK,
    SCROLL_VIEW,
};

// The kit's record of mouse presses and releases, shared by all widgets.
class ofxDatGuiInput {
public:
    struct Edge {
        std::uint64_t serial;  // increases by one per edge
        bool press;            // press or release
        glm::vec2 position;    // window pixels
        bool captured;         // the press went to something above the kit
    };

    // While this answers true, a press is marked captured and no widget takes
    // it (the menu bar wires Dear ImGui's WantCaptureMouse here). Asked once
    // per press, when it arrives. Empty (the default): never captured.
    static void setCaptureQuery(std::function<bool()> query);

    // Starts listening to the mouse of the given window's events (the
    // current window's when omitted); widgets call it themselves, so a test
    // needs it only to listen before the first widget updates.
    static void listen(ofCoreEvents& events);
    static void listen();

    // The serial of the newest edge (0 before any).
    static std::uint64_t latest();
    // The edges newer than serial, oldest first (at most the last 64).
    static std::vector<Edge> since(std::uint64_t serial);

    // For tests and tools that feed the kit without a window event set.
    static void pushPress(float x, float y);
    static void pushRelease(float x, float y);
};

class ofxDatGuiComponent : public ofxDatGuiInteractiveObject {
public:
    explicit ofxDatGuiComponent(std::string label);
    ~ofxDatGuiComponent() override;
    ofxDatGuiComponent(const ofxDatGuiComponent&) = delete;
    ofxDatGuiComponent& operator=(const ofxDatGuiComponent&) = delete;

    virtual void setPosition(int x, int y);
    int getX() const { return x_; }
    int getY() const { return y_; }

    virtual void setWidth(int width, float labelWidth);
    virtual int getWidth() const { return width_; }
    virtual int getHeight() const { return height_; }
    int getLabelWidth() const { return labelWidth_; }

    virtual void setTheme(const ofxDatGuiTheme* theme);
    const ofxDatGuiTheme* getTheme() const { return theme_; }

    virtual void setVisible(bool visible) { visible_ = visible; }
    bool getVisible() const { return visible_; }
    // 0 (transparent) to 1 (opaque, the default); scales the background.
    virtual void setOpacity(float opacity);
    float getOpacity() const { return opacity_; }
    void setBackgroundColor(const ofColor& color) { background_ = color; }

    // The rectangle (window pixels) outside which the mouse does not count;
    // see the header comment. An empty mask (the default) means none.
    virtual void setMask(const ofRectangle& mask) { mask_ = mask; }
    const ofRectangle& getMask() const { return mask_; }

    void setName(std::string name) { name_ = std::move(name); }
    const std::string& getName() const { return name_; }
    // The text shown; upper-cased on screen when the theme says so.
    virtual void setLabel(std::string label) { label_ = std::move(label); }
    const std::string& getLabel() const { return label_; }

    ofxDatGuiType getType() const { return type_; }
    bool getFocused() const { return focused_; }
    virtual void setFocused(bool focused) { focused_ = focused; }
    bool getMouseDown() const { return mouseDown_; }
    bool getMouseOver() const { return mouseOver_; }

    // Polls the mouse (see the header comment) and runs the handlers.
    virtual void update(bool acceptEvents = true);
    // Draws at the widget's position into whatever is bound (a scroll view
    // binds its buffer). Nothing while hidden.
    virtual void draw();

    // Whether a window point lies on the widget (its mask applied).
    virtual bool hitTest(float windowX, float windowY) const;
    // A window point in the widget's own coordinates (the mask's corner off).
    glm::vec2 toLocal(float windowX, float windowY) const;

protected:
    ofxDatGuiComponent(std::string label, ofxDatGuiType type);

    // Called by update() for the latched edges and the held mouse, with
    // local coordinates (see toLocal).
    virtual void onMousePress(const glm::vec2& local);
    virtual void onMouseRelease(const glm::vec2& local, bool inside);
    virtual void onMouseDrag(const glm::vec2& local);
    // A press elsewhere while focused.
    virtual void onFocusLost();

    // The filled shapes of one widget, painted in one draw call in the order
    // they were added; text goes on top of them afterwards.
    class Shapes {
    public:
        void rect(float x, float y, float w, float h, const ofColor& color);
        void frame(float x, float y, float w, float h, float thickness, const ofColor& color);
        void triangle(const glm::vec2& a, const glm::vec2& b, const glm::vec2& c, const ofColor& color);
        // Draws and empties the batch.
        void draw();

    private:
        void vertex(float x, float y, const ofFloatColor& color);
        ofMesh mesh_;
    };
    // One batch shared by all widgets (they draw one at a time), empty.
    static Shapes& shapes();

    // Drawing parts.
    void addBackground(Shapes& s, const ofColor& color) const;  // at the widget's opacity
    void addStripe(Shapes& s, const ofColor& color) const;
    void addBorder(Shapes& s) const;
    // The label, upper-cased by the theme, left in the label column,
    // centred vertically on the widget's first row.
    void drawLabel() const;
    // Text is drawn clipped to the widget: each line from x shows the
    // glyphs that fit whole before `right`, and a further line is drawn
    // while its baseline lies inside the widget. Only that much of the text
    // is copied, cased and laid out, so a label of megabytes costs what a
    // short one does. `upper`: ASCII letters upper-cased, as labels are when
    // the theme says so.
    void drawText(const std::string& text, float x, float centreY, const ofColor& color, float right,
                  bool upper = false) const;
    float textWidth(const std::string& text) const;
    // The bytes of the text's first line that fit `width` (see
    // ofTrueTypeFont::fittingLength); 0 without a font.
    std::size_t fittingLength(const std::string& text, float width) const;
    ofColor backgroundForState() const;
    const ofTrueTypeFont* font() const;

    ofxDatGuiType type_;
    int x_ = 0, y_ = 0;
    int width_ = 0, height_ = 0;
    int labelWidth_ = 0;
    const ofxDatGuiTheme* theme_ = nullptr;
    ofColor background_;
    float opacity_ = 1;
    bool visible_ = true;
    bool focused_ = false;
    bool mouseDown_ = false;
    bool mouseOver_ = false;
    ofRectangle mask_;
    std::string name_;
    std::string label_;

private:
    std::uint64_t seen_ = 0;  // newest latched edge already handled
};
