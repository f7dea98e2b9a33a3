// ofApp: the editor, the application of the main window.
//
// It owns the mapping model, the source list, the media pool, the
// preferences, the panes, the two canvases ("inputPanel" over the selected
// shape's source, "outputPanel" with the shapes and displays), the property
// panels and the menu bar, and holds shared references to the output windows
// it opened (the main loop owns those windows and their videoApps). Editor
// objects get plain pointers to the model and the pool; none outlives this.
//
// Frame: the kit's panels update, then update() (mode buttons, zoom sliders,
// media); the canvases, panes and panels update in their own listeners.
// draw() paints the background, buttons and sliders; canvases, panes and
// panels draw in their listeners (priority 200, in creation order), the menu
// bar last (priority 10199).
//
// The views never observe the model: after a load, a new mapping, an
// addition, a deletion or a display change the editor rebuilds every canvas
// element from the model (refreshPanels). Drags, label edits and source
// assignments change the model in place.
//
// A request to stop from outside (SIGTERM, SIGHUP) is found at the next
// update; a lost display calls in from the window layer just before the
// process ends (ofDisplayLostEvent). Both keep unsaved changes in a
// recovery file, as when the question about them cannot be shown.
//
// Output windows call back into removeOutputWindow (the user closed one) and
// onKeyPressed (keys pressed there act as in the editor), on the main
// thread, with that output window current.
//
// Everything here runs on the main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/EditorModes.h"
#include "app/MappingCommands.h"
#include "app/MpPrefs.h"
#include "mapping/MpMapping.h"
#include "mapping/MpMappingFile.h"
#include "mapping/MpSource.h"
#include "ofAppBaseWindow.h"
#include "ofBaseApp.h"
#include "ofCoreEvents.h"
#include "ofParameter.h"
#include "output/videoApp.h"

class MpMediaPool;
class ofxDatGuiButton;
class ofxDatGuiSlider;
class UiEditArea;
class UiEditDisplay;
class UiEditShape;
class UiEditSource;
class UiElement;
class UiPanel;
class UiProjectorPane;
class UiShapePane;
class UiSourceArea;
class UiSourceEventArgs;
class UiSourcePreview;
struct ofxDatGuiButtonEvent;
namespace ofxImGui {
class Gui;
}

class ofApp : public ofBaseApp, public OutputWindowOwner {
public:
    ofApp();
    ~ofApp() override;

    void setup() override;
    void update() override;
    void draw() override;
    void exit() override;
    void windowResized(int width, int height) override;

    // A 60 x 60 top-bar button at (x, y) showing the image; its click goes
    // to onModeButton. Owned by topBarWidgets.
    ofxDatGuiButton* addImageButton(int x, int y, const std::string& label, const std::string& imagePath);

    // Mapping commands. loadMapping with "" starts an empty mapping; a file
    // that cannot be read says "Failed to load mapping from <path>" and
    // leaves what could be read, without a path. New, Open and closing the
    // main window first ask whether to save changes made since the mapping
    // was loaded, made new or saved (see mayDropMapping); where the question
    // cannot be shown, they go on only once the mapping was kept in a
    // recovery file in the data folder (keepRecoveryCopy), and the copy
    // counts as kept until the mapping changes. saveMapping is true once the
    // mapping was written.
    void loadMapping(std::string path);
    void openMapping();
    void newMapping();
    bool saveMapping(bool saveAs);
    void updateWindowTitle();

    // Menu bar, shortcuts and modes.
    void drawMenuBar(ofEventArgs& args);
    void onKeyPressed(ofKeyEventArgs& args) override;
    void onModeButton(ofxDatGuiButtonEvent e);
    void applyMode(EditorMode mode);

    // Output windows: closes the open ones and opens one per display on a
    // connected monitor, full screen or on the desktop at half size.
    void openOutputWindows(bool fullScreen);
    // Takes every entry that is this window (compared by address) off the
    // list; the others keep their order. Unknown windows change nothing.
    void removeOutputWindow(std::shared_ptr<ofAppBaseWindow> window) override;
    void onOtherWindowExit();

    // Canvas wiring.
    void refreshPanels();
    void onModelChanged();
    void onUiElementSelected(UiElement* element);
    void onDisplaySelected(MpDisplay* display);
    void onShapeSelected(std::vector<MpShape*> shapes);
    void onSourceSelected(UiSourceEventArgs& args);
    void onRectEdited(const void* sender);
    void onTriangleEdited(const void* sender);
    void onQuadEdited(const void* sender);
    void onInputScaleChanged(float& value);
    void onOutputScaleChanged(float& value);
    void onDisplayDeleted(MpDisplay* display, UiEditDisplay* panel);
    void onShapeDeleted(MpShape* shape, UiEditShape* panel);
    void onSourceDeleted(std::shared_ptr<MpSource> source, UiEditSource* panel);
    void onDisplayLabelChanged(MpDisplay* display);
    void onShapeLabelChanged(MpShape* shape);
    void onAssignSelected(std::shared_ptr<MpSource> source);
    void onAssignAll(std::shared_ptr<MpSource> source);
    void assignSourceToSelected(std::shared_ptr<MpSource> source);
    void assignSourceToAll(std::shared_ptr<MpSource> source);
    void onVideoCommand(std::shared_ptr<MpSourceVideo> video, int command);

    // Set by the program's entry right after construction: the menu bar's
    // binding is set up once more when the time has passed.
    bool guiResetPending = false;
    float guiResetTime = 0;

    float outputPanelX = 0;
    float sourceListX = 0;
    float inputPanelWidth = 0, outputPanelWidth = 0;
    float inputPanelHeight = 0, outputPanelHeight = 0;

    std::unique_ptr<UiProjectorPane> projectorPane;
    std::unique_ptr<UiShapePane> shapePane;
    std::unique_ptr<UiEditArea> editArea;  // the display or shape panel shown
    std::unique_ptr<UiSourceArea> sourceArea;
    std::unique_ptr<UiEditSource> sourceEditor;
    std::unique_ptr<ofxDatGuiSlider> inputScaleSlider, outputScaleSlider;
    ofxDatGuiButton* surfaceButton = nullptr;    // owned by topBarWidgets
    ofxDatGuiButton* projectorButton = nullptr;  // owned by topBarWidgets
    UiSourcePreview* sourcePreview = nullptr;    // owned by inputPanel
    ofParameter<float> inputScale, outputScale;
    std::unique_ptr<UiPanel> inputPanel, outputPanel;
    std::unique_ptr<MpMappingFile> mappingFile;
    MpMapping mapping;
    MpSourceList sources;
    MpPrefs prefs;
    std::vector<std::unique_ptr<ofxDatGuiButton>> topBarWidgets;
    std::unique_ptr<MpMediaPool> mediaPool;
    std::vector<std::shared_ptr<ofAppBaseWindow>> outputWindows;
    std::unique_ptr<ofxImGui::Gui> gui;  // the menu bar's Dear ImGui binding
    float lastMenuTime = 0;
    std::vector<UiElement*> selectedElements;  // picked corner handles; owned by the canvases

private:
    // Asks about unsaved changes; true when the mapping may go. Without
    // `mayAsk` nobody is asked and nothing is shown: as when the question
    // cannot be shown, changes are kept in a recovery file, and the warning
    // that one could not be written goes to the log only.
    bool mayDropCurrentMapping(bool mayAsk = true);
    // Told to stop from outside (stopRequest) or left without a display:
    // keeps unsaved changes without asking, as above; the first also closes
    // the main window, which ends the program.
    void stopOnRequest();
    void keepWorkWithoutAsking();

    // The main window, current during setup; the title goes there whichever
    // window is current.
    std::weak_ptr<ofAppBaseWindow> window_;
    SavedMappingText saved_;
    bool stopping_ = false;
    ofEventListener menuListener_, keyListener_, closedListener_, inputScaleListener_, outputScaleListener_,
        sourceSelectedListener_, closeRequestListener_, displayLostListener_;
    ofEventListeners mouseGuards_;
};
