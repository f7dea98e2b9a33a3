// What the pane's toggle list costs the main thread, against Dear ImGui
// drawing the same list.
//
//   bench_toggle_list [seconds=0.5] [rounds=7]
//
// One 1600x900 window (vertical sync off) shows, in turn:
//   ours    an ofxDatGuiToggleScrollView of 1000 labelled rows in the pane
//           list theme, 120 x 380 as the panes make it, every toggle updated
//           and the list drawn each frame
//   imgui   Dear ImGui (Debian's 1.86, its GLFW and OpenGL 3 back ends) in
//           the same window: a child window of 120 x 380 with 1000 labelled
//           checkboxes, a new frame, the widgets, the render
// Both run inside the main loop (one loopOnce per frame: update, draw, swap,
// poll). Figures: main-thread CPU time per frame for the whole frame and for
// the widget part alone (update and draw of the list; ImGui's new frame,
// widgets and render), frames per second; medians over the rounds, each
// round running both sides for `seconds` in turn. The target: ours at most
// twice ImGui's main-thread time. Prints figures; it is not a test.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include "BenchTiming.h"
#include "UiGuiTheme.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofGraphics.h"
#include "ofxDatGuiToggleScrollView.h"

namespace {

using bench::medianOf;
using bench::threadSeconds;

constexpr int kRows = 1000;
using Clock = std::chrono::steady_clock;

class BenchApp : public ofBaseApp {
public:
    enum class Side { Ours, ImGui };
    Side side = Side::Ours;
    double widgetSeconds = 0;  // main-thread CPU in the widget part, summed

    void setup() override {
        list_ = std::make_unique<ofxDatGuiToggleScrollView>("scrolls", kRows);
        list_->setTheme(getPaneListTheme());
        list_->setPosition(70, 160);
        list_->setWidth(120, 1.0f);
        list_->setHeight(380);
        for (int i = 0; i < kRows; ++i) {
            auto* t = list_->add("QUAD" + std::to_string(i + 1));
            t->setTheme(getPaneListTheme());
            t->setWidth(120, 1.0f);
            t->onToggleEvent([](ofxDatGuiToggleEvent) {});
        }
        checked_.assign(kRows, false);
        labels_.clear();
        for (int i = 0; i < kRows; ++i) labels_.push_back("QUAD" + std::to_string(i + 1));

        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        auto* glfw = static_cast<GLFWwindow*>(ofGetCurrentWindow()->getWindowContext());
        ImGui_ImplGlfw_InitForOpenGL(glfw, false);
        ImGui_ImplOpenGL3_Init("#version 150");
    }

    void exit() override {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
    }

    void update() override {
        if (side != Side::Ours) return;
        const double t0 = threadSeconds();
        for (int i = 0; i < list_->getNumItems(); ++i) list_->get(i)->update();
        widgetSeconds += threadSeconds() - t0;
    }

    void draw() override {
        ofBackground(127);
        const double t0 = threadSeconds();
        if (side == Side::Ours) {
            list_->draw();
        } else {
            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplGlfw_NewFrame();
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(60, 150));
            ImGui::SetNextWindowSize(ImVec2(140, 400));
            ImGui::Begin("pane", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::BeginChild("list", ImVec2(120, 380), true);
            for (int i = 0; i < kRows; ++i) {
                bool on = checked_[i];
                if (ImGui::Checkbox(labels_[i].c_str(), &on)) checked_[i] = on;
            }
            ImGui::EndChild();
            ImGui::End();
            ImGui::Render();
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        }
        widgetSeconds += threadSeconds() - t0;
    }

private:
    std::unique_ptr<ofxDatGuiToggleScrollView> list_;
    std::vector<bool> checked_;
    std::vector<std::string> labels_;
};

struct Figures {
    double frameMs, widgetMs, fps;
};

Figures measure(BenchApp& app, BenchApp::Side side, double seconds) {
    app.side = side;
    auto loop = ofGetMainLoop();
    for (int i = 0; i < 5; ++i) loop->loopOnce();  // glyphs, buffers, ImGui's atlas
    app.widgetSeconds = 0;
    const double cpu0 = threadSeconds();
    const auto start = Clock::now();
    long frames = 0;
    double elapsed = 0;
    do {
        loop->loopOnce();
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    return {(threadSeconds() - cpu0) * 1e3 / frames, app.widgetSeconds * 1e3 / frames, frames / elapsed};
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;

    ofGLFWWindowSettings s;
    s.setSize(1600, 900);
    s.setPosition({0, 0});
    s.numSamples = 4;
    s.title = "bench_toggle_list";
    auto window = ofCreateWindow(s);
    if (!window) {
        std::fprintf(stderr, "bench_toggle_list: no window (is DISPLAY set?)\n");
        return 1;
    }
    ofSetVerticalSync(false);
    auto app = std::make_shared<BenchApp>();
    ofRunApp(window, app);

    std::vector<double> ours[3], imgui[3], ratio;
    for (int r = 0; r < rounds; ++r) {
        const Figures o = measure(*app, BenchApp::Side::Ours, seconds);
        const Figures i = measure(*app, BenchApp::Side::ImGui, seconds);
        ours[0].push_back(o.frameMs), ours[1].push_back(o.widgetMs), ours[2].push_back(o.fps);
        imgui[0].push_back(i.frameMs), imgui[1].push_back(i.widgetMs), imgui[2].push_back(i.fps);
        ratio.push_back(o.frameMs / i.frameMs);
    }
    std::printf("1000-row toggle list, 120 x 380, in a 1600 x 900 window; medians of %d rounds of %.2f s\n", rounds,
                seconds);
    std::printf("%-8s %18s %18s %10s\n", "", "main thread ms/fr", "widget part ms/fr", "fps");
    std::printf("%-8s %18.3f %18.3f %10.1f\n", "ours", medianOf(ours[0]), medianOf(ours[1]), medianOf(ours[2]));
    std::printf("%-8s %18.3f %18.3f %10.1f\n", "imgui", medianOf(imgui[0]), medianOf(imgui[1]), medianOf(imgui[2]));
    std::printf("ours / imgui, main thread per frame: %.2f (target <= 2)\n", medianOf(ratio));

    window->setWindowShouldClose();
    ofGetMainLoop()->loopOnce();
    return 0;
}
