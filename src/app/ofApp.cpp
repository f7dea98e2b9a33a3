/*
 * Runs the editor's main window: the top-bar mode buttons, the zoom sliders, the shape and
 * projector panes, the source list, the input and output canvases, the property panels and the
 * Dear ImGui menu bar. setup builds and wires these parts; the panes, canvases and panels then
 * call back into the handlers here, which change the model and rebuild the canvases. loadMapping,
 * saveMapping and mayDropCurrentMapping share the prefs record and the saved_ baseline, which
 * together decide the window title and whether there is work to lose. The output windows run their
 * own videoApp over the same mapping and media pool.
 */
#include "app/ofApp.h"

#include <algorithm>
#include <ctime>
#include <fstream>

#include "app/AboutText.h"
#include "app/EditorKeys.h"
#include "app/EditorLayout.h"
#include "app/MappingCommands.h"
#include "app/OutputWindows.h"
#include "app/ZBTheme.h"
#include "mapping/MpMediaPool.h"
#include "mapping/MpMesh.h"
#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofMainLoop.h"
#include "ofTexture.h"
#include "ofUtils.h"
#include "ofxDatGui.h"
#include "output/videoApp.h"
#include "platform/platform.h"
#include "ui/UiEditDisplay.h"
#include "ui/UiEditShape.h"
#include "ui/UiEditSource.h"
#include "ui/UiElement.h"
#include "ui/UiGuiTheme.h"
#include "ui/UiMonitors.h"
#include "ui/UiPanel.h"
#include "ui/UiProjectorPane.h"
#include "ui/UiShape.h"
#include "ui/UiShapePane.h"
#include "ui/UiSourceArea.h"

namespace {

// In openFrameworks a listener with a higher priority number is called later, so the menu bar
// draws after the app's draw and its after-app listeners, and lies on top of them.
constexpr int kMenuBarPriority = 10199;
// Ahead of the canvases (200) and behind the application (100): a press that
// Dear ImGui takes (a menu over a canvas) goes no further.
constexpr int kMouseGuardPriority = 150;

// The top-bar buttons' theme, shared by both for the whole run.
const ofxDatGuiTheme* topBarTheme() {
    // Made once, on the first call, and never freed, so both buttons may keep the pointer for the
    // whole run.
    static ofxDatGuiTheme* theme = [] {
        auto* t = new ofxDatGuiTheme(false);
        t->stripe.visible = false;
        t->layout.width = 60;
        t->layout.height = 60;
        t->layout.upperCaseLabels = false;
        t->init();
        return t;
    }();
    return theme;
}

// Turns a file name under the data folder into an absolute path.
std::string dataPath(const std::string& name) { return ofToDataPath(name, true); }

}  // namespace

ofApp::ofApp() : gui(std::make_unique<ofxImGui::Gui>()) {}

ofApp::~ofApp() {
    // The panels point into the model and the canvases; they go first.
    editArea.reset();
    sourceEditor.reset();
}

// Runs once in the main window, before the first update; later steps rely on the objects the
// earlier ones make.
void ofApp::setup() {
    ofLogNotice() << "ofApp::setup()";
    // Held weakly: the title and the stop request only act while the window still exists.
    window_ = ofGetCurrentWindow();
    // Textures use normalised coordinates (0 .. 1) instead of pixel ones.
    ofDisableArbTex();
    ofSetEscapeQuitsApp(false);
    // A missing or unreadable file leaves the defaults: no mapping path, no full screen.
    prefs.load();

    // Zoom from 0.1 to 1.5, starting at 0.3, the value the canvases start with below; the listener
    // handle keeps the link only while it is a member.
    inputScale.set("- <-> +", 0.3f, 0.1f, 1.5f);
    inputScaleSlider = std::make_unique<ofxDatGuiSlider>(inputScale);
    inputScaleListener_ = inputScale.newListener([this](float& v) { onInputScaleChanged(v); }, OF_EVENT_ORDER_AFTER_APP);
    inputScaleSlider->setTheme(getGuiTheme());
    outputScale.set("- <-> +", 0.3f, 0.1f, 1.5f);
    outputScaleSlider = std::make_unique<ofxDatGuiSlider>(outputScale);
    outputScaleListener_ = outputScale.newListener([this](float& v) { onOutputScaleChanged(v); }, OF_EVENT_ORDER_AFTER_APP);
    outputScaleSlider->setTheme(getGuiTheme());

    // The two mode buttons, 70 pixels apart; the raw pointers stay valid while topBarWidgets holds
    // them.
    surfaceButton = addImageButton(10, 80, "Surface", dataPath("icon_A02b.png"));
    projectorButton = addImageButton(80, 80, "Projector", dataPath("icon_B.png"));

    shapePane = std::make_unique<UiShapePane>(&mapping);
    shapePane->selectionChanged = [this](std::vector<MpShape*> shapes) { onShapeSelected(std::move(shapes)); };
    shapePane->added = [this](MpShape*) { onModelChanged(); };
    projectorPane = std::make_unique<UiProjectorPane>(&mapping);
    projectorPane->selectionChanged = [this](MpDisplay* display) { onDisplaySelected(display); };
    projectorPane->added = [this](MpDisplay*) { onModelChanged(); };
    projectorPane->setVisible(false);

    sourceArea = std::make_unique<UiSourceArea>(&sources);
    sourceSelectedListener_ =
        sourceArea->sourceSelected.newListener([this](UiSourceEventArgs& args) { onSourceSelected(args); },
                                               OF_EVENT_ORDER_AFTER_APP);

    mediaPool = std::make_unique<MpMediaPool>(&mapping);

    // Both canvases are built alike; only the name differs.
    for (auto* panel : {&inputPanel, &outputPanel}) {
        *panel = std::make_unique<UiPanel>(panel == &inputPanel ? "inputPanel" : "outputPanel");
        (*panel)->setSelectionCallback([this](UiElement* e) { onUiElementSelected(e); });
        (*panel)->zoom = 0.3f;
        (*panel)->pan = glm::vec2(-200, -400);
    }

    mappingFile = std::make_unique<MpMappingFile>();
    // loadMapping takes its path by value, so it may overwrite prefs.currentSettingFilePath while
    // using the copy; an empty path gives a new mapping.
    loadMapping(prefs.currentSettingFilePath);
    // Lays out for the 1600 × 900 size the main window opens with, before any resize event.
    windowResized(1600, 900);

    // Debian's Dear ImGui aborts on a font file it cannot open; the binding
    // adds the font only when it can be read, else the built-in font serves.
    const std::string font = dataPath("fonts/mplus-1c-medium.ttf");
    ofLogNotice() << font;
    // GetTexDataAsRGBA32 builds the font atlas with the added font; the pixels themselves are not
    // kept.
    if (gui->addFont(font, 20.0f)) {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    } else {
        ofLogWarning() << "menu font " << font << " could not be loaded; the built-in font is used";
    }
    gui->setup(new ZBTheme(), false);

    // No kit widget or canvas takes a press that Dear ImGui has (a menu
    // open over a slider or a canvas).
    ofxDatGuiInput::setCaptureQuery([this] { return gui->wantsMouse(); });
    // A bool listener that returns true stops the event there, so the guards keep Dear ImGui's
    // presses from the canvases.
    ofCoreEvents& events = ofEvents();
    auto guard = [this](ofMouseEventArgs&) { return gui->wantsMouse(); };
    // A click on a top-bar button while a menu is open never reaches
    // onModeButton, which would say so itself: the guard says it instead.
    auto pressGuard = [this](ofMouseEventArgs& e) {
        // Presses outside any Dear ImGui window pass on to the buttons and canvases.
        if (!gui->wantsMouse()) return false;
        for (const auto& widget : topBarWidgets)
            if (widget->hitTest(e.x, e.y)) ofLogNotice() << "menu opened";
        return true;
    };
    mouseGuards_.push(events.mousePressed.newListener(pressGuard, kMouseGuardPriority));
    mouseGuards_.push(events.mouseDragged.newListener(guard, kMouseGuardPriority));
    mouseGuards_.push(events.mouseReleased.newListener(guard, kMouseGuardPriority));

    // The menu bar draws through its own listener, not from draw(), so it follows the listener
    // order above.
    menuListener_ = events.draw.newListener(this, &ofApp::drawMenuBar, kMenuBarPriority);
    keyListener_ = events.keyPressed.newListener(this, &ofApp::onKeyPressed, OF_EVENT_ORDER_AFTER_APP);
    // Closing writes nothing, but asks first when there is work to lose.
    closeRequestListener_ = events.closeRequested.newListener([this](ofEventArgs&) { return !mayDropCurrentMapping(); },
                                                              OF_EVENT_ORDER_AFTER_APP);

    // Opened after the mapping is loaded, since the windows come from its displays.
    if (prefs.fullScreenOnStartUp) openOutputWindows(true);

    // A closed output window schedules a Dear ImGui reset; a lost display keeps the work without a
    // question.
    closedListener_ = outputWindowClosed.newListener([this] { onOtherWindowExit(); }, OF_EVENT_ORDER_AFTER_APP);
    displayLostListener_ = ofDisplayLostEvent().newListener([this] { keepWorkWithoutAsking(); });
}

// The button is owned by topBarWidgets; a unique_ptr keeps its address fixed when the vector
// grows.
ofxDatGuiButton* ofApp::addImageButton(int x, int y, const std::string& label, const std::string& imagePath) {
    auto button = std::make_unique<ofxDatGuiButton>(label);
    button->onButtonEvent(this, &ofApp::onModeButton);
    button->setTheme(topBarTheme());
    button->setPosition(x, y);
    button->loadImage(imagePath, true);
    topBarWidgets.push_back(std::move(button));
    return topBarWidgets.back().get();
}

// A pending stop is handled first, so no other work runs on a frame that ends the editor.
void ofApp::update() {
    stopOnRequest();
    for (const auto& widget : topBarWidgets) widget->update(true);
    inputScaleSlider->update(true);
    outputScaleSlider->update(true);
    mediaPool->update();
    // The reset waits 1.2 s: set at 10.0 s, it runs on the first update after 11.2 s, then the
    // flag is cleared so it runs once.
    if (guiResetPending && ofGetElapsedTimef() > guiResetTime) {
        gui->setup(new ZBTheme(), false);
        guiResetPending = false;
    }
}

void ofApp::draw() {
    // The background is drawn first, so everything after it lies on top.
    ofBackgroundGradient(ofColor(255, 255, 255), ofColor(127, 127, 127), OF_GRADIENT_CIRCULAR);
    for (const auto& widget : topBarWidgets) widget->draw();
    inputScaleSlider->draw();
    outputScaleSlider->draw();
}

// Output windows close first; then every listener and the capture query, whose lambdas hold this,
// are dropped before the object goes.
void ofApp::exit() {
    displayLostListener_.unsubscribe();
    for (const auto& window : outputWindows) window->setWindowShouldClose();
    outputWindows.clear();
    menuListener_.unsubscribe();
    keyListener_.unsubscribe();
    closedListener_.unsubscribe();
    closeRequestListener_.unsubscribe();
    mouseGuards_.unsubscribeAll();
    ofxDatGuiInput::setCaptureQuery(nullptr);
    // The binding lets go of the window while it still exists.
    gui->exit();
}

void ofApp::windowResized(int width, int height) {
    // computeLayout gives the sizes; the positions 210, 80 and 40 are fixed.
    const EditorLayout layout = computeLayout(width, height);
    inputPanelWidth = layout.inputPanelWidth;
    outputPanelWidth = layout.outputPanelWidth;
    inputPanelHeight = layout.inputPanelHeight;
    outputPanelHeight = layout.outputPanelHeight;
    outputPanelX = layout.outputPanelX;
    sourceListX = layout.sourceListX;

    inputScaleSlider->setPosition(210, 40);
    outputScaleSlider->setPosition(static_cast<int>(outputPanelX), 40);
    shapePane->setPosition(10, 150);
    projectorPane->setPosition(10, 150);
    sourceArea->setPosition(sourceListX, 80);
    inputPanel->x = 210;
    inputPanel->y = 80;
    inputPanel->width = inputPanelWidth;
    inputPanel->height = inputPanelHeight;
    outputPanel->x = outputPanelX;
    outputPanel->y = 80;
    outputPanel->width = outputPanelWidth;
    outputPanel->height = outputPanelHeight;
    // The source editor exists only while a source is selected.
    if (sourceEditor) sourceEditor->setPosition(static_cast<int>(sourceListX), 500);
}

// --- mapping commands -------------------------------------------------------

void ofApp::loadMapping(std::string path) {
    // The property panels point into the model about to be cleared.
    editArea.reset();
    sourceEditor.reset();

    // Every load starts from an empty model plus the test pattern source, whether or not a file
    // follows.
    mapping.clear();
    sources.clear();
    sources.addTestPatternSource();
    prefs.currentSettingFilePath = path;
    if (!path.empty()) {
        ofLogNotice() << "load settings from " << path;
        if (!mappingFile->load(path, mapping, sources)) {
            alert("Failed to load mapping from " + path);
            // A failed load leaves the test pattern alone and no path, so the title and the next
            // save treat it as a new mapping.
            prefs.currentSettingFilePath.clear();
        }
    }
    mapping.updateDisplaySizes();
    shapePane->refresh();
    projectorPane->refresh();
    sourceArea->refresh();
    mediaPool->reload();
    refreshPanels();
    updateWindowTitle();
    // The state now loaded is the baseline against which unsaved changes are later judged.
    saved_.mark(mapping, sources);
}

void ofApp::openMapping() {
    // Asked before the dialog; a cancelled dialog leaves the current mapping loaded.
    if (!mayDropCurrentMapping()) return;
    const ofFileDialogResult result = openMappingDialog("Select *.zbm file.", "");
    if (result.bSuccess) loadMapping(result.getPath());
}

void ofApp::newMapping() {
    if (mayDropCurrentMapping()) loadMapping("");
}

// mayAsk is false for stop requests and lost displays: no question or alert is shown, and
// mayDropMapping gets NotAsked, saving or keeping a recovery copy through the hooks.
bool ofApp::mayDropCurrentMapping(bool mayAsk) {
    RecoveryHooks recovery;
    recovery.folder = getUserDataFolder();
    // The time is taken once, so the recovery copy's name and the check use the same moment.
    recovery.now = std::time(nullptr);
    recovery.writeNewMapping = [this](const std::string& path, std::error_code& error) {
        return writeNewFile(MpMappingFile::toText(mapping, sources), path, &error);
    };
    // keepRecoveryCopy has logged the text already.
    recovery.alert = [mayAsk](const std::string& text) {
        // Without a user to answer, the text stays in the log only.
        if (mayAsk) alert(text);
    };
    // recovery is captured by reference; the hooks run only inside this call.
    return mayDropMapping(
        saved_, mapping, sources,
        [mayAsk] { return mayAsk ? askToSaveChanges(kUnsavedQuestion) : UnsavedAnswer::NotAsked; },
        [this] { return saveMapping(false); }, [&recovery] { return keepRecoveryCopy(recovery); });
}

// stopping_ makes a request act once; later frames return at once.
void ofApp::stopOnRequest() {
    if (stopping_) return;
    const std::string request = stopRequest();
    // An empty string means no stop was asked for.
    if (request.empty()) return;
    stopping_ = true;
    ofLogNotice() << request << ": asked to stop";
    keepWorkWithoutAsking();
    // The close request goes through the main loop like a user's close.
    if (auto window = window_.lock()) ofGetMainLoop()->requestClose(window);
}

void ofApp::keepWorkWithoutAsking() {
    if (!mayDropCurrentMapping(false)) ofLogWarning() << "the editor ends all the same: the changes are lost";
}

// saveMappingLoop asks for a path when needed, writes the mapping, then the prefs, and alerts on
// failure.
bool ofApp::saveMapping(bool saveAs) {
    SaveHooks hooks;
    hooks.askPath = [](const std::string& name) { return saveMappingDialog(name, "Save mapping file").getPath(); };
    hooks.writeMapping = [this](const std::string& path, std::error_code& error) {
        return mappingFile->save(path, mapping, sources, &error);
    };
    hooks.writePrefs = [this](std::error_code& error) { return prefs.save(&error); };
    hooks.alert = [](const std::string& text) { alert(text); };
    if (!saveMappingLoop(prefs, saveAs, hooks)) return false;
    // Only a complete save moves the baseline; a Save As may also have changed the path the title
    // shows.
    saved_.mark(mapping, sources);
    updateWindowTitle();
    return true;
}

void ofApp::updateWindowTitle() {
    if (auto window = window_.lock()) window->setWindowTitle(windowTitle(prefs.currentSettingFilePath));
}

// --- menu bar, shortcuts, modes ---------------------------------------------

void ofApp::drawMenuBar(ofEventArgs&) {
    // The menu is skipped until the binding is set up, as during the delayed reset.
    if (!gui->isSetUp()) return;
    if (!gui->begin()) return;
    // What a menu item asks for runs after the frame is drawn, with the main
    // window current: a command may open windows or dialogs, and the menu
    // frame must end in the window it began in.
    std::function<void()> chosen;
    if (ImGui::BeginMainMenuBar()) {
        if (ImGui::BeginMenu("File")) {
            // The time a menu was last open lets onModeButton tell a click meant for the menu from
            // one on a button.
            lastMenuTime = ofGetElapsedTimef();
            if (ImGui::MenuItem("New", "Ctrl+N")) chosen = [this] { newMapping(); };
            if (ImGui::MenuItem("Open", "Ctrl+O")) chosen = [this] { openMapping(); };
            if (ImGui::MenuItem("Save", "Ctrl+S")) chosen = [this] { saveMapping(false); };
            if (ImGui::MenuItem("Save As..")) chosen = [this] { saveMapping(true); };
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("Output")) {
            lastMenuTime = ofGetElapsedTimef();
            if (ImGui::MenuItem("Desktop Mode", "CTRL+T")) chosen = [this] { openOutputWindows(false); };
            if (ImGui::MenuItem("Full Screen Mode", "CTRL+U")) chosen = [this] { openOutputWindows(true); };
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("Help")) {
            lastMenuTime = ofGetElapsedTimef();
            if (ImGui::MenuItem("About")) chosen = [] { alert(kAboutText); };
            ImGui::EndMenu();
        }
        ImGui::EndMainMenuBar();
    }
    gui->end();
    gui->draw();
    // The chosen command runs only after gui->draw has ended the frame.
    if (chosen) chosen();
}

void ofApp::onKeyPressed(ofKeyEventArgs& args) {
    // Control counts whether the key state or the event's modifiers report it.
    const bool control = ofGetKeyPressed(OF_KEY_CONTROL) || args.hasModifier(OF_KEY_CONTROL);
    // The focus flag lets keyAction leave typed keys to a focused text field.
    const KeyAction action = keyAction(args, control, ofxDatGuiTextInput::isAnyFocused());
    switch (action.command) {
    case EditorCommand::NewMapping: newMapping(); break;
    case EditorCommand::OpenMapping: openMapping(); break;
    case EditorCommand::SaveMapping: saveMapping(false); break;
    case EditorCommand::DesktopOutputs: openOutputWindows(false); break;
    case EditorCommand::FullScreenOutputs: openOutputWindows(true); break;
    case EditorCommand::MoveSelection: {
        // moveBy notifies the edit listeners, which never rebuild the
        // canvases, so the list stays valid while it is walked.
        const auto elements = selectedElements;
        for (UiElement* e : elements) e->moveBy(action.delta.x, action.delta.y);
        break;
    }
    case EditorCommand::None: break;
    }
}

void ofApp::onModeButton(ofxDatGuiButtonEvent e) {
    // A click shortly after a menu was open is taken as the menu's and changes no mode.
    if (clickBelongsToMenu(lastMenuTime, ofGetElapsedTimef())) {
        ofLogNotice() << "menu opened";
        return;
    }
    // Without a target the label is empty, and the mode applies only when modeForLabel yields one.
    const std::string label = e.target ? e.target->getLabel() : std::string();
    ofLogNotice() << "mode:" << label;
    if (auto mode = modeForLabel(label)) applyMode(*mode);
}

// modeView decides which pane shows, the output canvas layer and both button icons.
void ofApp::applyMode(EditorMode mode) {
    const ModeView view = modeView(mode);
    projectorPane->setVisible(view.projectorPaneVisible);
    shapePane->setVisible(view.shapePaneVisible);
    outputPanel->layer = view.outputLayer;
    surfaceButton->loadImage(dataPath(view.surfaceIcon), true);
    projectorButton->loadImage(dataPath(view.projectorIcon), true);
}

// --- output windows ---------------------------------------------------------

void ofApp::openOutputWindows(bool fullScreen) {
    ofLogNotice() << "full screen button clicked";
    // Earlier output windows close first, so repeating the command replaces them, not adds to
    // them.
    for (const auto& window : outputWindows) window->setWindowShouldClose();
    outputWindows.clear();

    // The command may come from a key of an output window or from the menu
    // frame of the main window; that window is current again afterwards.
    const std::shared_ptr<ofAppBaseWindow> caller = ofGetCurrentWindow();
    const int monitorCount = static_cast<int>(connectedMonitors().size());
    // The copy keeps each display alive while the windows are made.
    const auto displays = mapping.displays;
    openOutputWindowsFor(displays, monitorCount, fullScreen, [&](MpDisplay& display, const ofGLFWWindowSettings& s) {
        ofGLFWWindowSettings settings = s;
        // Each window shares the GL context of the window current then, so the mapping's textures
        // can be used in it.
        settings.shareContextWith = ofGetCurrentWindow();
        auto app = std::make_shared<videoApp>();
        auto window = ofCreateWindow(settings);
        // A false return has openOutputWindowsFor log the display and go on.
        if (!window) return false;
        window->setWindowTitle(display.label);
        app->setMapping(&mapping);
        app->mediaPool = mediaPool.get();
        app->displayId = display.id;
        app->owner = this;
        // Desktop windows are half the display's size, so the output is drawn at half scale to
        // fit.
        if (!fullScreen) app->scale = 0.5f;
        ofRunApp(window, app);
        outputWindows.push_back(window);
        return true;
    });
    // Only a caller still open is made current again.
    if (caller && !caller->isClosed()) ofGetMainLoop()->setCurrentWindow(caller);
}

void ofApp::removeOutputWindow(std::shared_ptr<ofAppBaseWindow> window) {
    // Erases every entry equal to the window; a window not in the list changes nothing.
    outputWindows.erase(std::remove(outputWindows.begin(), outputWindows.end(), window), outputWindows.end());
}

void ofApp::onOtherWindowExit() {
    ofLogNotice() << "onOtherWindowExit";
    guiResetPending = true;
    guiResetTime = static_cast<float>(static_cast<double>(ofGetElapsedTimef()) + 1.2);
}

// --- canvas wiring ----------------------------------------------------------

void ofApp::refreshPanels() {
    // Every element is rebuilt, so the old selection, which points at destroyed elements, is
    // dropped first.
    ofLogNotice() << "refresh panels";
    selectedElements.clear();
    inputPanel->clear();
    outputPanel->clear();
    // The source preview is always the input canvas's first element.
    sourcePreview = inputPanel->addElement<UiSourcePreview>("source-preview", mediaPool.get());

    const auto displays = mapping.displays;
    for (const auto& display : displays) {
        ofLogNotice() << "display:" << display->index << ", " << display->width;
        // Displays sit on layer 1 of the output canvas.
        outputPanel->addElement<UiDisplay>(display->id, display)->layer = 1;
    }

    const auto shapes = mapping.shapes;
    for (const auto& shape : shapes) {
        // Inputs may be triangles or rects, outputs triangles or quads; a mesh with too few
        // vertices gets no element.
        if (const auto& in = shape->input) {
            const std::vector<glm::vec2> v = in->getVertices();
            const std::string type = in->getType();
            if (type == "triangle" && v.size() >= 3) {
                auto* e = inputPanel->addElement<UiTriangle>(in->id, v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y);
                e->changed.add(this, &ofApp::onTriangleEdited, OF_EVENT_ORDER_AFTER_APP);
                e->mesh = in.get();
                e->pool = mediaPool.get();
            } else if (type == "rect" && v.size() >= 4) {
                auto* e = inputPanel->addElement<UiQuad>(in->id, v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y,
                                                         v[3].x, v[3].y);
                e->changed.add(this, &ofApp::onRectEdited, OF_EVENT_ORDER_AFTER_APP);
                e->mesh = in.get();
                e->pool = mediaPool.get();
                // The rect keeps its corners axis-aligned; onRectEdited reads it back as x, y,
                // width, height.
                e->rectMode = true;
            } else if (type == "quad") {
                ofLogWarning() << "Quad must not exist in input shape! id=" << in->id;
            }
        }
        if (const auto& out = shape->output) {
            const std::vector<glm::vec2> v = out->getVertices();
            const std::string type = out->getType();
            if (type == "triangle" && v.size() >= 3) {
                auto* e = outputPanel->addElement<UiTriangle>(out->id, v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y);
                e->changed.add(this, &ofApp::onTriangleEdited, OF_EVENT_ORDER_AFTER_APP);
                e->mesh = out.get();
                e->textured = true;
                e->pool = mediaPool.get();
            } else if (type == "quad" && v.size() >= 4) {
                auto* e = outputPanel->addElement<UiQuad>(out->id, v[0].x, v[0].y, v[1].x, v[1].y, v[2].x, v[2].y,
                                                          v[3].x, v[3].y);
                e->changed.add(this, &ofApp::onQuadEdited, OF_EVENT_ORDER_AFTER_APP);
                e->mesh = out.get();
                e->textured = true;
                e->pool = mediaPool.get();
            }
        }
    }
}

void ofApp::onModelChanged() { refreshPanels(); }

// A mesh's element selects its shape in the pane, a display's the display; only other elements
// enter selectedElements for arrow-key moves.
void ofApp::onUiElementSelected(UiElement* element) {
    ofLogNotice() << "onUiElementSelected:" << element->id;
    if (auto mesh = mapping.getMesh(element->id)) {
        ofLogNotice() << "mesh selected";
        if (mesh->owner) shapePane->select(mesh->owner->id);
    } else if (mapping.getDisplay(element->id)) {
        ofLogNotice() << "display selected";
        projectorPane->select(element->id);
    } else {
        selectedElements = {element};
    }
}

// Each display is highlighted in both canvases only when it is the one chosen; null clears them
// all.
void ofApp::onDisplaySelected(MpDisplay* display) {
    for (const auto& d : mapping.displays) {
        inputPanel->setDisplaySelected(d->id, d.get() == display);
        outputPanel->setDisplaySelected(d->id, d.get() == display);
    }
    // Replacing editArea destroys the previous property panel; with no display it stays empty.
    std::unique_ptr<UiEditDisplay> panel;
    if (display) {
        panel = std::make_unique<UiEditDisplay>(display);
        UiEditDisplay* p = panel.get();
        panel->displayChanged = [this](MpDisplay*) { onModelChanged(); };
        // The panel's own pointer goes to the delete handler, which hides it.
        panel->deleted = [this, p](MpDisplay* d) { onDisplayDeleted(d, p); };
        panel->labelChanged = [this](MpDisplay* d) { onDisplayLabelChanged(d); };
        panel->setPosition(10, 560);
        panel->setSize(190, 300);
    }
    editArea = std::move(panel);
}

void ofApp::onShapeSelected(std::vector<MpShape*> shapes) {
    for (const auto& s : mapping.shapes) {
        const bool on = std::find(shapes.begin(), shapes.end(), s.get()) != shapes.end();
        if (s->input) inputPanel->setShapeSelected(s->input->id, on);
        if (s->output) outputPanel->setShapeSelected(s->output->id, on);
    }
    std::unique_ptr<UiEditShape> panel;
    if (!shapes.empty()) {
        // The source preview follows the first selected shape.
        if (sourcePreview) sourcePreview->shape = shapes.front();
        panel = std::make_unique<UiEditShape>(shapes);
        UiEditShape* p = panel.get();
        panel->deleted = [this, p](MpShape* s) { onShapeDeleted(s, p); };
        panel->labelChanged = [this](MpShape* s) { onShapeLabelChanged(s); };
        panel->setPosition(10, 560);
        panel->setSize(190, 300);
    }
    editArea = std::move(panel);
}

// A new source editor replaces the previous one at the source list's column.
void ofApp::onSourceSelected(UiSourceEventArgs& args) {
    ofLogNotice() << "source selected:" << (args.source ? args.source->id : std::string());
    auto panel = std::make_unique<UiEditSource>(args.source, mediaPool.get());
    UiEditSource* p = panel.get();
    panel->deleted = [this, p](std::shared_ptr<MpSource> s) { onSourceDeleted(std::move(s), p); };
    panel->assignSelected = [this](std::shared_ptr<MpSource> s) { onAssignSelected(std::move(s)); };
    panel->assignAll = [this](std::shared_ptr<MpSource> s) { onAssignAll(std::move(s)); };
    panel->videoCommand = [this](std::shared_ptr<MpSourceVideo> v, int c) { onVideoCommand(std::move(v), c); };
    panel->setPosition(static_cast<int>(sourceListX), 500);
    panel->setSize(190, 370);
    sourceEditor = std::move(panel);
}

namespace {
// The sender must be a UiShape; null gives no points.
std::vector<glm::vec2> pointsOf(const void* sender) {
    std::vector<glm::vec2> out;
    if (const auto* shape = static_cast<const UiShape*>(sender))
        for (const auto& p : shape->points) out.push_back(p->position);
    return out;
}
}  // namespace

// From the first three corners: (10, 20), (110, 20), (110, 70) give setRect(10, 20, 100, 50).
void ofApp::onRectEdited(const void* sender) {
    const auto* e = static_cast<const UiElement*>(sender);
    auto* rect = dynamic_cast<MpRect*>(mapping.getMesh(e->id).get());
    const auto p = pointsOf(sender);
    if (!rect || p.size() < 3) return;
    rect->setRect(p[0].x, p[0].y, p[1].x - p[0].x, p[2].y - p[1].y);
}

void ofApp::onTriangleEdited(const void* sender) {
    const auto* e = static_cast<const UiElement*>(sender);
    auto* triangle = dynamic_cast<MpTriangle*>(mapping.getMesh(e->id).get());
    const auto p = pointsOf(sender);
    // Exactly three points, or the edit is ignored; a quad needs four below.
    if (!triangle || p.size() != 3) return;
    triangle->setVertices(p);
}

void ofApp::onQuadEdited(const void* sender) {
    const auto* e = static_cast<const UiElement*>(sender);
    auto* quad = dynamic_cast<MpQuad*>(mapping.getMesh(e->id).get());
    const auto p = pointsOf(sender);
    if (!quad || p.size() != 4) return;
    quad->setVertices(p);
}

void ofApp::onInputScaleChanged(float& value) { inputPanel->zoom = value; }
void ofApp::onOutputScaleChanged(float& value) { outputPanel->zoom = value; }

void ofApp::onDisplayDeleted(MpDisplay* display, UiEditDisplay* panel) {
    // The id is copied before removal, and the panel that called here is hidden, not destroyed.
    const std::string id = display->id;
    mapping.removeDisplay(id);
    projectorPane->refresh();
    refreshPanels();
    panel->scrollView->setVisible(false);
}

void ofApp::onShapeDeleted(MpShape* shape, UiEditShape* panel) {
    const std::string id = shape->id;
    mapping.removeShape(id);
    shapePane->refresh();
    refreshPanels();
    panel->scrollView->setVisible(false);
}

void ofApp::onSourceDeleted(std::shared_ptr<MpSource> source, UiEditSource* panel) {
    if (!source) return;
    // deleteSource clears the source from the list, the mapping and the media pool.
    deleteSource(sources, mapping, *mediaPool, source->id);
    sourceArea->refresh();
    refreshPanels();
    panel->panel->setVisible(false);
}

// Passing true to refresh redraws the labels.
void ofApp::onDisplayLabelChanged(MpDisplay*) { projectorPane->refresh(true); }
void ofApp::onShapeLabelChanged(MpShape*) { shapePane->refresh(true); }

void ofApp::onAssignSelected(std::shared_ptr<MpSource> source) { assignSourceToSelected(std::move(source)); }
void ofApp::onAssignAll(std::shared_ptr<MpSource> source) { assignSourceToAll(std::move(source)); }

void ofApp::assignSourceToSelected(std::shared_ptr<MpSource> source) {
    if (!source) return;
    ofLogNotice() << "source assigned to selected:" << source->id;
    if (MpShape* shape = shapePane->getSelectedShape()) assignSourceToShape(*shape, source, *mediaPool);
}

void ofApp::assignSourceToAll(std::shared_ptr<MpSource> source) {
    if (!source) return;
    ofLogNotice() << "source assigned to all:" << source->id;
    assignSourceToAllShapes(mapping, source, *mediaPool);
}

// 0 plays, 1 pauses; any other command is ignored.
void ofApp::onVideoCommand(std::shared_ptr<MpSourceVideo> video, int command) {
    if (!video) return;
    if (command == 0) mediaPool->play(video->id);
    else if (command == 1) mediaPool->pause(video->id);
}
