// The media of the shapes' sources, loaded and served by source id: one video
// player per video source, one image per image source, one live receiver per
// Spout source. Shapes that show one source share its medium, so a pause or
// a seek applies to all of them at once. Also keeps a soft-edge shader entry
// per shape id, all sharing one compiled program, and draws shapes
// (drawShape).
//
// One per program, owned by the editor; output windows, canvas elements and
// the source panel get plain pointers. Media follow the model at reload(),
// which recreates every medium (so every video restarts stopped), and at
// followShapes(), which changes only the media whose shapes changed and
// leaves the others playing.
// Main thread only; bind, drawShape and drawPreview need a GL context of the
// shared group current.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "ofImage.h"
#include "ofShader.h"
#include "ofVideoPlayer.h"
#include "ofxSpout2Receiver.h"

class MpMapping;
class MpShape;

class MpMediaPool {
public:
    explicit MpMediaPool(MpMapping* mapping);

    // Creates the media of the sources that shapes use, each once.
    void load();
    // Drops every medium and loads again; the shaders stay.
    void reload();
    // After shapes were given other sources (an assignment, a deletion):
    // drops the medium of every source that no shape shows any more (a
    // player stops and closes its file, a receiver lets go of its sender)
    // and loads the sources that shapes now show and that have none. Every
    // other medium goes on as it was: a playing video plays on, a picture is
    // not read again.
    void followShapes();
    // Once per frame of the main window: new video frames, a reconnection
    // pass over unconnected receivers at most once a second, then every
    // receiver's frame.
    void update();

    // Lookups by source id try the videos, then the images, then the
    // receivers. Unknown ids are not an error: false or 0, nothing logged.
    bool bind(std::string id);
    void unbind(std::string id);
    int getWidth(std::string id);
    int getHeight(std::string id);
    bool drawPreview(std::string id, float x, float y);

    // Draws the shape with its source's texture, shifted by minus `offset`
    // (the display's position in an output window). Leaves the matrix stack,
    // texture and shader as it found them.
    void drawShape(MpShape& shape, glm::vec3 offset);

    // Video commands; ids that are not a loaded video do nothing.
    void pause(std::string id);
    void play(std::string id);
    bool setLoop(std::string id, bool loop);
    void setPosition(std::string id, float position);
    bool setVolume(std::string id, float volume);
    float getPosition(std::string id);

    MpMapping* mapping;
    std::vector<std::shared_ptr<ofVideoPlayer>> videos;
    std::map<std::string, std::shared_ptr<ofVideoPlayer>> videosById;
    std::vector<std::shared_ptr<ofImage>> images;
    std::map<std::string, std::shared_ptr<ofImage>> imagesById;
    // The soft-edge program (one, once a shape has needed it) and each
    // soft-edged shape's entry, which points at it.
    std::vector<std::shared_ptr<ofShader>> shaders;
    std::map<std::string, std::shared_ptr<ofShader>> shadersByShapeId;
    float lastSpoutCheck = 0;
    std::vector<std::shared_ptr<ofxSpout2::Receiver>> receivers;
    std::map<std::string, std::shared_ptr<ofxSpout2::Receiver>> receiversById;

private:
    ofShader& softEdgeShader(const std::string& shapeId);
    // The texture of the medium of a source id, in the lookup order; null for
    // an unknown id.
    const ofTexture* texture(const std::string& id);
};
