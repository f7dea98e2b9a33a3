// The editor's image on the kit's button: icons, and the pictures of image
// sources in the source pane.
#include <algorithm>
#include <cmath>
#include <memory>

#include <opencv2/imgproc.hpp>

#include "ofLog.h"
#include "ofUtils.h"
#include "ofxDatGuiControls.h"

namespace {

// A button draws its picture stretched over its rectangle, a few hundred
// pixels at most, so a larger picture (a photograph or a frame of video
// size dropped as a source) is kept at this size on its longer side; at full
// size every source in the pane would hold its picture twice, in main
// memory and as a texture.
constexpr std::size_t kLargestSide = 512;

void shrinkToFit(ofPixels& pixels) {
    const std::size_t w = pixels.getWidth(), h = pixels.getHeight();
    if (std::max(w, h) <= kLargestSide || pixels.getNumChannels() != 4) return;
    const double scale = static_cast<double>(kLargestSide) / static_cast<double>(std::max(w, h));
    const auto side = [scale](std::size_t n) {
        return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(static_cast<double>(n) * scale)));
    };
    ofPixels small;
    small.allocate(side(w), side(h), 4);
    const cv::Mat from(static_cast<int>(h), static_cast<int>(w), CV_8UC4, pixels.getData());
    cv::Mat to(static_cast<int>(small.getHeight()), static_cast<int>(small.getWidth()), CV_8UC4, small.getData());
    cv::resize(from, to, to.size(), 0, 0, cv::INTER_AREA);  // each pixel the mean of the area it covers
    pixels = std::move(small);
}

}  // namespace

std::shared_ptr<ofImage> ofxDatGuiButton::readImage(const std::string& path, bool useDataPath) {
    auto image = std::make_shared<ofImage>();
    if (!useDataPath) ofDisableDataPath();
    // Uploaded once, at the size kept.
    image->setUseTexture(false);
    const bool loaded = image->load(path);
    if (!useDataPath) ofEnableDataPath();
    if (!loaded) {
        ofLogWarning("ofxDatGuiButton", "image load failed");
        return nullptr;
    }
    shrinkToFit(image->getPixels());
    image->setUseTexture(true);
    return image;
}

void ofxDatGuiButton::loadImage(const std::string& path, bool useDataPath) {
    setImage(readImage(path, useDataPath));
}

void ofxDatGuiButton::setImage(std::shared_ptr<const ofImage> image) {
    imageLoaded_ = image && image->isAllocated();
    image_ = imageLoaded_ ? std::move(image) : nullptr;
}

const ofImage& ofxDatGuiButton::getImage() const {
    static const ofImage none;
    return image_ ? *image_ : none;
}
