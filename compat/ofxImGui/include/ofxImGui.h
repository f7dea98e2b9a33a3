// ofxImGui: Dear ImGui (Debian's 1.86, with its GLFW and OpenGL 3 back ends)
// drawn in a window of the oF layer.
//
// Provides:
//   ofxImGui::Gui    setup(theme, autoDraw), begin(), end(), draw(), exit(),
//                    addFont(path, sizePixels, glyphRanges), setTheme(theme),
//                    isSetUp(), wantsMouse(), wantsKeyboard(), context()
//   ofxImGui::BaseTheme   five colours set by its constructor, virtual setup()
//                    (sizes and spacings), applyColors()
// Leaves out: docking and multi-viewport windows, the image, texture and
//   parameter widgets, the settings-window helpers, a font atlas shared
//   between Gui objects, Dear ImGui's ini and log files (never written), and
//   gamepad navigation.
//
// Context: each Gui creates its own Dear ImGui context at construction,
// current unless another was already (so ImGui::GetIO() works before
// setup, and fonts can be added then); the context and its
// font atlas live as long as the Gui. begin, end, draw and setup make the
// Gui's context current; other ImGui:: calls use whatever context is current.
//
// Back ends: setup attaches them to the window that is current now
// (ofGetCurrentWindow). Calling setup again (the same window or another)
// first shuts both back ends down, since Dear ImGui asserts on a second
// initialisation; the context, the fonts and the window's own input
// callbacks stay. The GLFW input callbacks of the oF window are chained, not
// replaced: the window's events keep arriving, and Dear ImGui sees them too.
// exit() (also run by the destructor) detaches from the window and gives
// the window back its own callbacks; run it, or destroy the Gui, before the
// window closes (an app's members go while its window still exists).
//
// Frame: begin() starts a frame, end() finishes it (ImGui::Render), draw()
// renders the finished frame into the attached window, which it makes
// current again first. With autoDraw the binding calls draw() itself after
// the window's other draw listeners (priority 20000); without it, the owner
// calls draw() after end(). All of it runs while the attached window is
// being drawn, on the main thread.
//
// Fonts: addFont adds a TrueType/OpenType file to the atlas only if it can be
// read and parsed; otherwise it warns, adds nothing and returns null, and
// Dear ImGui's built-in font serves (Debian's build aborts on a font file it
// cannot load). Fonts go in before the first begin() after setup.
//
// Themes: the binding owns the installed theme and deletes the previous one
// when another is installed (setup with a theme, or setTheme). Installing a
// theme runs its virtual setup(), which in BaseTheme sets sizes and
// spacings, then applies its colours to the style. A theme whose setup does
// nothing keeps Dear ImGui's default sizes and gets the colours.
#pragma once

#include <memory>
#include <string>

#include <imgui.h>

#include "ofColor.h"
#include "ofEvent.h"

class ofAppBaseWindow;

namespace ofxImGui {

class BaseTheme {
public:
    BaseTheme();  // sets the five colours
    virtual ~BaseTheme() = default;

    // Sizes, spacings and roundings of the current context's style.
    virtual void setup();
    // The style's colours, all derived from the five below.
    void applyColors() const;

    ofColor textColor;        // text
    ofColor headColor;        // titles, buttons, selection, hovered items
    ofColor areaColor;        // menu bar, frames of widgets, scroll bars
    ofColor popupColor;       // menus and other pop-ups
    ofColor backgroundColor;  // windows
};

class Gui {
public:
    Gui();
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    // Attaches the back ends to the current window (see above) and installs
    // the theme, which the binding then owns. A null theme keeps the theme
    // installed before (a BaseTheme at the first setup).
    void setup(BaseTheme* theme = nullptr, bool autoDraw = true);
    // Shuts the back ends down; the context and fonts stay. Safe to repeat.
    void exit();
    bool isSetUp() const { return attached_ != nullptr; }

    // Start and finish one frame. begin without setup warns and returns
    // false; end and draw then do nothing.
    bool begin();
    void end();
    void draw();

    // See "Fonts" above. path goes through ofToDataPath. glyphRanges null:
    // Basic Latin and Latin-1. Returns the font, owned by the atlas.
    ImFont* addFont(const std::string& path, float sizePixels, const ImWchar* glyphRanges = nullptr);
    void setTheme(BaseTheme* theme);

    // Whether Dear ImGui took the mouse or keyboard in its last frame (a
    // menu open or the pointer over one): then nothing under it should react.
    bool wantsMouse() const;
    bool wantsKeyboard() const;

    ImGuiContext* context() const { return context_; }

private:
    void makeContextCurrent() const;

    ImGuiContext* context_ = nullptr;
    std::unique_ptr<BaseTheme> theme_;
    struct Attachment;
    std::unique_ptr<Attachment> attached_;
    bool inFrame_ = false;
    bool frameReady_ = false;  // ended and not drawn yet
};

}  // namespace ofxImGui
