// kit_harness: one window with every widget of the kit and of the editor's
// additions, for tests that drive it with real X input (xdotool).
//
// Usage: kit_harness IMAGE.png
// Writes one line per reported event to stdout ("button Button", "toggle
// Toggle 1", "slider Slider 73.00", "text Text hello", "dropdown Drop 2",
// "row Row 3 1", "ready"), and answers commands read from stdin, one a line:
//   pixel X Y   -> "pixel X Y R G B" of the last frame drawn
//   ink X Y W H R G B -> "ink N": how many pixels of that rectangle of the
//                  last frame differ from the colour R G B
//   state       -> "state LIST_OFFSET VIEW_OFFSET FOCUSED"
//   field       -> "field CARET TEXT": the text input's caret (in bytes) and
//                  its text as it is now, before Return reports it
//   quit
// Layout (window pixels): the panel at (10, 10), 300 wide; the image button
// at (400, 10) 100 x 26; the button whose image is missing at (520, 10)
// 100 x 40; the toggle list at (400, 150) 200 x 200 with 20 rows; the scroll
// view at (620, 150) 170 x 200 with 12 buttons and a break.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "UiGuiTheme.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofGLUtils.h"
#include "ofGraphics.h"
#include "ofUtils.h"
#include "ofxDatGui.h"
#include "ofxDatGuiToggleScrollView.h"

namespace {

void say(const std::string& line) {
    std::cout << line << std::endl;
}

class HarnessApp : public ofBaseApp {
public:
    explicit HarnessApp(std::string image) : image_(std::move(image)) {}

    void setup() override {
        fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        panel_ = std::make_unique<ofxDatGui>(10, 10);
        panel_->setWidth(300, 100);
        panel_->addButton("Button");
        panel_->addToggle("Toggle", false);
        panel_->addSlider("Slider", 0, 100, 50);
        text_ = panel_->addTextInput("Text", "");
        text_->setTheme(getGuiTheme());
        text_->setWidth(300, 100);
        panel_->addDropdown("Drop", {"One", "Two", "Three"});
        auto* label = panel_->addLabel("日本語ラベル");
        label->setTheme(getGuiTheme());
        label->setWidth(300, 100);
        panel_->addBreak();
        panel_->onButtonEvent([](ofxDatGuiButtonEvent e) { say("button " + e.target->getLabel()); });
        panel_->onToggleEvent([](ofxDatGuiToggleEvent e) {
            say("toggle " + e.target->getLabel() + " " + std::to_string(e.checked));
        });
        panel_->onSliderEvent([](ofxDatGuiSliderEvent e) {
            say("slider " + e.target->getLabel() + " " + ofToString(e.value, 2));
        });
        panel_->onTextInputEvent([](ofxDatGuiTextInputEvent e) { say("text " + e.target->getLabel() + " " + e.text); });
        panel_->onDropdownEvent([](ofxDatGuiDropdownEvent e) {
            say("dropdown " + e.target->getLabel() + " " + std::to_string(e.child));
        });

        imageButton_ = std::make_unique<ofxDatGuiButton>("Picture");
        imageButton_->setPosition(400, 10);
        imageButton_->setWidth(100, 0);
        imageButton_->loadImage(image_, false);
        imageButton_->onButtonEvent([](ofxDatGuiButtonEvent) { say("button Picture"); });
        missingButton_ = std::make_unique<ofxDatGuiButton>("Missing");
        missingButton_->setTheme(getPaneButtonTheme());
        missingButton_->setWidth(100, 0);
        missingButton_->setPosition(520, 10);
        missingButton_->loadImage("no-such-image.png", true);
        missingButton_->onButtonEvent([](ofxDatGuiButtonEvent) { say("button Missing"); });

        list_ = std::make_unique<ofxDatGuiToggleScrollView>("scrolls", 1000);
        list_->setTheme(getPaneListTheme());
        list_->setPosition(400, 150);
        list_->setWidth(200, 1.0f);
        list_->setHeight(200);
        for (int i = 1; i <= 20; ++i) {
            auto* t = list_->add("Row " + std::to_string(i));
            t->setTheme(getPaneListTheme());
            t->setWidth(200, 1.0f);
            t->onToggleEvent([](ofxDatGuiToggleEvent e) {
                say("row " + e.target->getLabel() + " " + std::to_string(e.checked));
            });
        }

        view_ = std::make_unique<ofxDatGuiScrollView>("scroll", 1000);
        view_->setPosition(620, 150);
        view_->setWidth(170, 80);
        view_->setHeight(200);
        for (int i = 1; i <= 12; ++i) view_->addButton("Item " + std::to_string(i))->setTheme(getControlTheme());
        view_->setWidth(170, 80);
        view_->addBreak()->setHeight(10);
        view_->onScrollViewEvent([](ofxDatGuiScrollViewEvent e) {
            say("item " + e.target->getLabel() + " " + std::to_string(e.index));
        });
    }

    void update() override {
        readCommands();
        imageButton_->update();
        missingButton_->update();
        for (int i = 0; i < list_->getNumItems(); ++i) list_->get(i)->update();
        view_->layout();
        view_->update();
    }

    void draw() override {
        ofBackground(0, 0, 80);
        imageButton_->draw();
        missingButton_->draw();
        list_->draw();
        view_->draw();
        panel_->draw();  // also drawn by the kit; the second time changes nothing
        answerPixels();
        if (++frames_ == 3) say("ready");
    }

private:
    void readCommands() {
        char buffer[256];
        ssize_t n;
        while ((n = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0) pending_.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = pending_.find('\n')) != std::string::npos) {
            std::istringstream line(pending_.substr(0, end));
            pending_.erase(0, end + 1);
            std::string command;
            line >> command;
            if (command == "pixel") {
                int x = 0, y = 0;
                line >> x >> y;
                pixelRequests_.emplace_back(x, y);
            } else if (command == "ink") {
                Region r;
                line >> r.x >> r.y >> r.w >> r.h >> r.r >> r.g >> r.b;
                inkRequests_.push_back(r);
            } else if (command == "state") {
                say("state " + std::to_string(list_->getScrollOffset()) + " " +
                    std::to_string(view_->getScrollOffset()) + " " + std::to_string(ofxDatGuiTextInput::isAnyFocused()));
            } else if (command == "field") {
                say("field " + std::to_string(text_->getCursor()) + " " + text_->getText());
            } else if (command == "quit") {
                ofGetCurrentWindow()->setWindowShouldClose();
            }
        }
    }

    void answerPixels() {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (const auto& [x, y] : pixelRequests_) {
            unsigned char p[4] = {0, 0, 0, 0};
            glReadPixels(x, viewport[3] - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
            say("pixel " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(p[0]) + " " +
                std::to_string(p[1]) + " " + std::to_string(p[2]));
        }
        pixelRequests_.clear();
        for (const Region& r : inkRequests_) {
            std::vector<unsigned char> p(static_cast<std::size_t>(std::max(0, r.w * r.h)) * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(r.x, viewport[3] - r.y - r.h, r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
            int ink = 0;
            for (std::size_t i = 0; i + 3 < p.size(); i += 4) ink += p[i] != r.r || p[i + 1] != r.g || p[i + 2] != r.b;
            say("ink " + std::to_string(ink));
        }
        inkRequests_.clear();
    }

    struct Region {
        int x = 0, y = 0, w = 0, h = 0, r = 0, g = 0, b = 0;
    };

    std::string image_;
    std::unique_ptr<ofxDatGui> panel_;
    ofxDatGuiTextInput* text_ = nullptr;  // owned by the panel
    std::unique_ptr<ofxDatGuiButton> imageButton_, missingButton_;
    std::unique_ptr<ofxDatGuiToggleScrollView> list_;
    std::unique_ptr<ofxDatGuiScrollView> view_;
    std::string pending_;
    std::vector<std::pair<int, int>> pixelRequests_;
    std::vector<Region> inkRequests_;
    int frames_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: kit_harness IMAGE.png\n";
        return 2;
    }
    ofGLFWWindowSettings s;
    s.setSize(800, 600);
    s.setPosition({0, 0});
    s.numSamples = 0;
    s.title = "kit harness";
    auto window = ofCreateWindow(s);
    if (!window) return 1;
    ofRunApp(window, std::make_shared<HarnessApp>(argv[1]));
    return ofRunMainLoop();
}
