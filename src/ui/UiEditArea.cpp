/*
 * Ties each panel to the frame loop. The constructor subscribes update and draw at priority 200,
 * and the destructor drops both subscriptions. The geometry setters keep the column inset by 10
 * pixels on every side of the frame that draw paints behind it.
 */
#include "UiEditArea.h"

#include "UiFrame.h"
#include "ofCoreEvents.h"
#include "ofGraphics.h"
#include "ui/kit/IntCoord.h"

UiEditArea::UiEditArea(const std::string& viewName, int visibleRows) {
    updateListener = ofEvents().update.newListener(this, &UiEditArea::update, 200);
    drawListener = ofEvents().draw.newListener(this, &UiEditArea::draw, 200);
    scrollView = std::make_unique<ofxDatGuiScrollView>(viewName, visibleRows);
    // x and y still hold their defaults 20 and 500 here, so the column starts at (30, 510) until
    // setPosition moves it.
    scrollView->setPosition(x + 10, y + 10);
}

UiEditArea::~UiEditArea() {
    updateListener.unsubscribe();
    drawListener.unsubscribe();
}

void UiEditArea::setPosition(int x_, int y_) {
    x = x_;
    y = y_;
    scrollView->setPosition(x + 10, y + 10);
}

void UiEditArea::setSize(float width_, float height_) {
    // For the editor's setSize(190, 300) the column is 170 wide with 80 for labels, and 280 high.
    scrollView->setWidth(intCoord(width_ - 20), 80);
    scrollView->setHeight(intCoord(height_ - 20));
    width = width_;
    height = height_;
}

void UiEditArea::update(ofEventArgs&) {
    scrollView->layout();
    if (!scrollView->getVisible()) return;  // deleted: nothing takes the mouse
    // Handlers change the model and the editor, never this column.
    for (const auto& widget : scrollView->getItems()) widget->update(true);
}

void UiEditArea::draw(ofEventArgs&) {
    ofPushMatrix();
    drawUiFrame(float(x), float(y), width, height);
    scrollView->draw();
    ofPopMatrix();
}
