/*
 * Binds one Dear ImGui context per Gui to one oF GLFW window. setup starts the GLFW and OpenGL 3
 * back ends for the current window, chains the window's input callbacks into them and can hang
 * draw() on the window's draw event. begin, end and draw then run one frame in that order, tracked
 * by inFrame_ and frameReady_, each making the Gui's context current first. A file-wide map from
 * GLFW window to Hook holds the window's earlier callbacks and the context to forward to. exit
 * uses it to restore them while the window exists, or just drops them once it is gone. BaseTheme
 * sets style sizes and derives the style colours from five base colours.
 */
#include "ofxImGui.h"

#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <stb/stb_truetype.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "ofAppBaseWindow.h"
#include "ofAppRunner.h"
#include "ofLog.h"
#include "ofMainLoop.h"
#include "ofUtils.h"

namespace ofxImGui {
namespace {

const char* const kModule = "ofxImGui";
// After every ordinary draw listener of the window.
constexpr int kAutoDrawPriority = 20000;

// ---- chained GLFW callbacks --------------------------------------------
// Dear ImGui's back end can chain callbacks itself, but then its shutdown
// writes the old callbacks back into the window, which must still exist. Our
// own chain knows whether the window is still there, and forwards each event
// to the window's previous callback first, then to the back end with the
// right context current.

struct Hook {
    // The context the back end's handlers run in, and the callbacks the window had before hook,
    // each possibly null.
    ImGuiContext* context = nullptr;
    GLFWwindowfocusfun focus = nullptr;
    GLFWcursorenterfun enter = nullptr;
    GLFWmousebuttonfun button = nullptr;
    GLFWscrollfun scroll = nullptr;
    GLFWkeyfun key = nullptr;
    GLFWcharfun character = nullptr;
};

std::map<GLFWwindow*, Hook>& hooks() {
    // The map is allocated and never destroyed, so exit still finds it from destructors that run
    // during static teardown.
    static auto* h = new std::map<GLFWwindow*, Hook>;
    return *h;
}

// Runs fn with the hook's context current, after the previous callback.
template <class Prev, class Fn, class... Args>
void forward(GLFWwindow* w, Prev Hook::*prev, Fn fn, Args... args) {
    auto it = hooks().find(w);
    // Events for a window no longer hooked are dropped.
    if (it == hooks().end()) return;
    Hook hook = it->second;  // the previous callback may open windows
    if (hook.*prev) (hook.*prev)(w, args...);
    // The caller's current context is put back afterwards, so handling input never changes which
    // context the app's own ImGui:: calls reach.
    ImGuiContext* saved = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(hook.context);
    fn(w, args...);
    ImGui::SetCurrentContext(saved);
}

void onFocus(GLFWwindow* w, int focused) { forward(w, &Hook::focus, ImGui_ImplGlfw_WindowFocusCallback, focused); }
void onEnter(GLFWwindow* w, int entered) { forward(w, &Hook::enter, ImGui_ImplGlfw_CursorEnterCallback, entered); }
void onButton(GLFWwindow* w, int button, int action, int mods) {
    forward(w, &Hook::button, ImGui_ImplGlfw_MouseButtonCallback, button, action, mods);
}
void onScroll(GLFWwindow* w, double x, double y) { forward(w, &Hook::scroll, ImGui_ImplGlfw_ScrollCallback, x, y); }
void onKey(GLFWwindow* w, int key, int scancode, int action, int mods) {
    forward(w, &Hook::key, ImGui_ImplGlfw_KeyCallback, key, scancode, action, mods);
}
void onChar(GLFWwindow* w, unsigned int c) { forward(w, &Hook::character, ImGui_ImplGlfw_CharCallback, c); }

// Each glfwSet call returns the callback it replaces; that one is stored and run first by forward.
void hook(GLFWwindow* w, ImGuiContext* context) {
    Hook h;
    h.context = context;
    h.focus = glfwSetWindowFocusCallback(w, onFocus);
    h.enter = glfwSetCursorEnterCallback(w, onEnter);
    h.button = glfwSetMouseButtonCallback(w, onButton);
    h.scroll = glfwSetScrollCallback(w, onScroll);
    h.key = glfwSetKeyCallback(w, onKey);
    h.character = glfwSetCharCallback(w, onChar);
    hooks()[w] = h;
}

void unhook(GLFWwindow* w, bool windowExists) {
    auto it = hooks().find(w);
    if (it == hooks().end()) return;
    // A window that is gone may have a dead handle, so only the map entry is removed.
    if (windowExists) {
        const Hook& h = it->second;
        glfwSetWindowFocusCallback(w, h.focus);
        glfwSetCursorEnterCallback(w, h.enter);
        glfwSetMouseButtonCallback(w, h.button);
        glfwSetScrollCallback(w, h.scroll);
        glfwSetKeyCallback(w, h.key);
        glfwSetCharCallback(w, h.character);
    }
    hooks().erase(it);
}

// Whether stb_truetype, which the atlas uses, can read the first font of
// the file. Dear ImGui asserts on a file it cannot open or parse.
bool readableFont(const std::string& path, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return false;
    }
    // The whole file is read so stb_truetype can parse it from memory.
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty()) {
        why = "is empty";
        return false;
    }
    // The offset of the first font, negative when stb_truetype does not recognise the data as a
    // font or collection.
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    stbtt_fontinfo info;
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) {
        why = "is not a font that can be read";
        return false;
    }
    return true;
}

// oF channels run 0 to 255, Dear ImGui's 0 to 1: 255 becomes 1.0 and 64 about 0.25.
ImVec4 rgba(const ofColor& c, float alpha) { return ImVec4(c.r / 255.f, c.g / 255.f, c.b / 255.f, alpha); }

}  // namespace

// ---- BaseTheme -------------------------------------------------------------

BaseTheme::BaseTheme()
    : textColor(232, 236, 240),
      headColor(64, 132, 178),
      areaColor(46, 58, 72),
      popupColor(30, 38, 48),
      backgroundColor(38, 48, 60) {}

void BaseTheme::setup() {
    // Changes the style of whatever context is current; setTheme makes the Gui's own current
    // first.
    ImGuiStyle& s = ImGui::GetStyle();
    s.WindowPadding = ImVec2(10, 10);
    s.WindowRounding = 3;
    s.FramePadding = ImVec2(6, 4);
    s.FrameRounding = 2;
    s.ItemSpacing = ImVec2(8, 5);
    s.ItemInnerSpacing = ImVec2(5, 5);
    s.IndentSpacing = 20;
    s.ScrollbarSize = 14;
    s.ScrollbarRounding = 6;
    s.GrabMinSize = 12;
    s.GrabRounding = 2;
    s.PopupRounding = 2;
}

void BaseTheme::applyColors() const {
    ImGuiStyle& s = ImGui::GetStyle();
    ImGui::StyleColorsDark(&s);  // the colours not set below (tabs, tables)
    ImVec4* c = s.Colors;
    // Each role takes one of the five colours with its own alpha; alpha 0 hides child backgrounds
    // and border shadows.
    c[ImGuiCol_Text] = rgba(textColor, 1.f);
    c[ImGuiCol_TextDisabled] = rgba(textColor, 0.55f);
    c[ImGuiCol_WindowBg] = rgba(backgroundColor, 1.f);
    c[ImGuiCol_ChildBg] = rgba(areaColor, 0.f);
    c[ImGuiCol_PopupBg] = rgba(popupColor, 0.96f);
    c[ImGuiCol_Border] = rgba(textColor, 0.25f);
    c[ImGuiCol_BorderShadow] = rgba(backgroundColor, 0.f);
    c[ImGuiCol_FrameBg] = rgba(areaColor, 1.f);
    c[ImGuiCol_FrameBgHovered] = rgba(headColor, 0.65f);
    c[ImGuiCol_FrameBgActive] = rgba(headColor, 1.f);
    c[ImGuiCol_TitleBg] = rgba(headColor, 0.5f);
    c[ImGuiCol_TitleBgActive] = rgba(headColor, 0.8f);
    c[ImGuiCol_TitleBgCollapsed] = rgba(headColor, 0.35f);
    c[ImGuiCol_MenuBarBg] = rgba(areaColor, 1.f);
    c[ImGuiCol_ScrollbarBg] = rgba(areaColor, 1.f);
    c[ImGuiCol_ScrollbarGrab] = rgba(headColor, 0.35f);
    c[ImGuiCol_ScrollbarGrabHovered] = rgba(headColor, 0.75f);
    c[ImGuiCol_ScrollbarGrabActive] = rgba(headColor, 1.f);
    c[ImGuiCol_CheckMark] = rgba(headColor, 0.85f);
    c[ImGuiCol_SliderGrab] = rgba(headColor, 0.3f);
    c[ImGuiCol_SliderGrabActive] = rgba(headColor, 1.f);
    c[ImGuiCol_Button] = rgba(headColor, 0.45f);
    c[ImGuiCol_ButtonHovered] = rgba(headColor, 0.85f);
    c[ImGuiCol_ButtonActive] = rgba(headColor, 1.f);
    c[ImGuiCol_Header] = rgba(headColor, 0.7f);
    c[ImGuiCol_HeaderHovered] = rgba(headColor, 0.85f);
    c[ImGuiCol_HeaderActive] = rgba(headColor, 1.f);
    c[ImGuiCol_Separator] = rgba(textColor, 0.3f);
    c[ImGuiCol_SeparatorHovered] = rgba(headColor, 0.75f);
    c[ImGuiCol_SeparatorActive] = rgba(headColor, 1.f);
    c[ImGuiCol_ResizeGrip] = rgba(headColor, 0.2f);
    c[ImGuiCol_ResizeGripHovered] = rgba(headColor, 0.75f);
    c[ImGuiCol_ResizeGripActive] = rgba(headColor, 1.f);
    c[ImGuiCol_PlotLines] = rgba(textColor, 0.6f);
    c[ImGuiCol_PlotLinesHovered] = rgba(headColor, 1.f);
    c[ImGuiCol_PlotHistogram] = rgba(textColor, 0.6f);
    c[ImGuiCol_PlotHistogramHovered] = rgba(headColor, 1.f);
    c[ImGuiCol_TextSelectedBg] = rgba(headColor, 0.45f);
    c[ImGuiCol_NavHighlight] = rgba(headColor, 1.f);
    c[ImGuiCol_ModalWindowDimBg] = rgba(popupColor, 0.7f);
}

// ---- Gui -------------------------------------------------------------------

struct Gui::Attachment {
    // Held weakly so the Gui does not keep the window alive; windowExists checks both that it
    // still lives and that it is not closed.
    std::weak_ptr<ofAppBaseWindow> window;
    GLFWwindow* glfw = nullptr;
    ofEventListener autoDraw;

    bool windowExists() const {
        auto w = window.lock();
        return w && !w->isClosed();
    }
};

Gui::Gui() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no files beside the program
    io.LogFilename = nullptr;
    // Another Gui's context stays current; with none, this one is, ready
    // for ImGui::GetIO() at once.
    if (previous) ImGui::SetCurrentContext(previous);
}

Gui::~Gui() {
    // exit makes this context current, so the caller's context is put back before this one is
    // destroyed.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    exit();
    ImGui::SetCurrentContext(previous);
    ImGui::DestroyContext(context_);  // leaves no context current if it was
}

void Gui::makeContextCurrent() const { ImGui::SetCurrentContext(context_); }

void Gui::setup(BaseTheme* theme, bool autoDraw) {
    // Any earlier attachment goes first, as the back ends must not start twice.
    exit();
    makeContextCurrent();
    // The theme is installed before the window check, so it takes effect even when setup finds no
    // open window.
    if (theme || !theme_) setTheme(theme ? theme : new BaseTheme);

    std::shared_ptr<ofAppBaseWindow> window = ofGetCurrentWindow();
    GLFWwindow* glfw = window && !window->isClosed() ? static_cast<GLFWwindow*>(window->getWindowContext()) : nullptr;
    if (!glfw) {
        ofLogError(kModule) << "setup without an open window: nothing will be drawn";
        return;
    }
    // The window's GL context is made current before the back ends start, since the OpenGL one
    // works on the current context.
    window->makeCurrent();
    // false: the back end installs no callbacks of its own; the chain set up by hook forwards
    // input instead, with this Gui's context current.
    if (!ImGui_ImplGlfw_InitForOpenGL(glfw, false)) {
        ofLogError(kModule) << "the GLFW back end did not start";
        return;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 150")) {
        ofLogError(kModule) << "the OpenGL 3 back end did not start (no OpenGL library found)";
        // A failed start shuts the GLFW side down again, and attached_ stays null, so isSetUp
        // stays false.
        ImGui_ImplGlfw_Shutdown();
        return;
    }
    // Callbacks are chained only after both back ends started.
    hook(glfw, context_);

    attached_ = std::make_unique<Attachment>();
    attached_->window = window;
    attached_->glfw = glfw;
    if (autoDraw)
        attached_->autoDraw = window->events().draw.newListener([this](ofEventArgs&) { draw(); }, kAutoDrawPriority);
}

void Gui::exit() {
    if (!attached_) return;
    makeContextCurrent();
    // An open frame is closed so the context is not left in the middle of a frame.
    if (inFrame_) ImGui::EndFrame();
    inFrame_ = false;
    frameReady_ = false;
    // attached_ is moved out first, so isSetUp is false from here on and a repeated exit returns
    // at once.
    std::unique_ptr<Attachment> a = std::move(attached_);
    // The draw listener goes before the back ends it would use.
    a->autoDraw.unsubscribe();
    const bool exists = a->windowExists();
    unhook(a->glfw, exists);
    if (exists) {
        // The back end's GL objects live in the window's context (group).
        std::shared_ptr<ofAppBaseWindow> previous = ofGetCurrentWindow();
        a->window.lock()->makeCurrent();
        ImGui_ImplOpenGL3_Shutdown();
        // The previously current window gets its context back if it is still open.
        if (previous && !previous->isClosed()) previous->makeCurrent();
    } else {
        // Its context is gone, and the objects with it (or they stay with the
        // contexts it shared with, until those go). No context current: the
        // back end's deletions must not hit another context's objects.
        GLFWwindow* current = glfwGetCurrentContext();
        glfwMakeContextCurrent(nullptr);
        ImGui_ImplOpenGL3_Shutdown();
        glfwMakeContextCurrent(current);
    }
    ImGui_ImplGlfw_Shutdown();  // touches no window: it installed no callbacks
}

bool Gui::begin() {
    if (!attached_ || !attached_->windowExists()) {
        ofLogWarning(kModule) << "begin without setup, or its window is closed: nothing is drawn";
        return false;
    }
    makeContextCurrent();
    if (inFrame_) {
        ofLogWarning(kModule) << "begin twice without end: the earlier frame is dropped";
        // EndFrame drops the earlier frame without rendering it, so NewFrame can start cleanly.
        ImGui::EndFrame();
    }
    // The back ends' NewFrame calls come first, filling display size, time and input that
    // ImGui::NewFrame reads.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    inFrame_ = true;
    frameReady_ = false;
    return true;
}

void Gui::end() {
    // end without an open frame, including after a failed begin, does nothing.
    if (!inFrame_) return;
    makeContextCurrent();
    ImGui::Render();
    inFrame_ = false;
    frameReady_ = true;
}

void Gui::draw() {
    if (!frameReady_ || !attached_) return;
    // frameReady_ is cleared before the checks, so a frame is drawn at most once, even when its
    // window has gone.
    frameReady_ = false;
    auto window = attached_->window.lock();
    if (!window || window->isClosed()) return;
    // A command run inside the frame may have made another window current.
    if (ofGetCurrentWindow() != window) ofGetMainLoop()->setCurrentWindow(window);
    makeContextCurrent();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

ImFont* Gui::addFont(const std::string& path, float sizePixels, const ImWchar* glyphRanges) {
    // The data path is made absolute, so the check and the atlas read the same file.
    const std::string file = ofToDataPath(path, true);
    std::string why;
    if (!readableFont(file, why)) {
        ofLogWarning(kModule) << "font " << file << " " << why << "; the built-in font is used";
        return nullptr;
    }
    makeContextCurrent();
    // A font is refused while a frame is open, returning null as for an unreadable file.
    if (inFrame_) {
        ofLogWarning(kModule) << "font " << file << " not added: a frame is open";
        return nullptr;
    }
    // A null config takes the atlas defaults; the atlas owns the returned font.
    return ImGui::GetIO().Fonts->AddFontFromFileTTF(file.c_str(), sizePixels, nullptr, glyphRanges);
}

void Gui::setTheme(BaseTheme* theme) {
    // The previous theme is deleted here; passing null leaves no theme and changes no style.
    theme_.reset(theme);
    if (!theme_) return;
    // The caller's current context is restored afterwards, so setTheme can run outside a frame
    // without changing where ImGui:: calls go.
    ImGuiContext* saved = ImGui::GetCurrentContext();
    makeContextCurrent();
    theme_->setup();
    theme_->applyColors();
    ImGui::SetCurrentContext(saved);
}

bool Gui::wantsMouse() const {
    ImGuiContext* saved = ImGui::GetCurrentContext();
    makeContextCurrent();
    // Without an attachment the answer is false, whatever the IO flags hold.
    bool wants = attached_ && ImGui::GetIO().WantCaptureMouse;
    ImGui::SetCurrentContext(saved);
    return wants;
}

bool Gui::wantsKeyboard() const {
    ImGuiContext* saved = ImGui::GetCurrentContext();
    makeContextCurrent();
    bool wants = attached_ && ImGui::GetIO().WantCaptureKeyboard;
    ImGui::SetCurrentContext(saved);
    return wants;
}

}  // namespace ofxImGui
