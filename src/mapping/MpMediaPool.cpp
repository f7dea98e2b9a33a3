#include "mapping/MpMediaPool.h"

#include <algorithm>
#include <set>

#include "mapping/MpMapping.h"
#include "mapping/MpShape.h"
#include "mapping/MpSource.h"
#include "ofGraphics.h"
#include "ofLog.h"
#include "ofMesh.h"
#include "ofUtils.h"

namespace {

template <class Map>
typename Map::mapped_type find(const Map& map, const std::string& id) {
    auto it = map.find(id);
    return it == map.end() ? typename Map::mapped_type() : it->second;
}

template <class Medium>
void add(std::vector<std::shared_ptr<Medium>>& list, std::map<std::string, std::shared_ptr<Medium>>& byId,
         const std::string& id, std::shared_ptr<Medium> medium) {
    list.push_back(medium);
    byId[id] = std::move(medium);
}

// Drops the media whose source id is not in `kept`.
template <class Medium>
void dropAllBut(std::vector<std::shared_ptr<Medium>>& list,
                std::map<std::string, std::shared_ptr<Medium>>& byId, const std::set<std::string>& kept) {
    for (auto it = byId.begin(); it != byId.end();) {
        if (kept.count(it->first)) {
            ++it;
            continue;
        }
        list.erase(std::remove(list.begin(), list.end(), it->second), list.end());
        it = byId.erase(it);
    }
}

}  // namespace

MpMediaPool::MpMediaPool(MpMapping* mapping_) : mapping(mapping_) {}

void MpMediaPool::load() {
    const std::vector<std::shared_ptr<MpShape>> shapes = mapping->shapes;
    for (const auto& shape : shapes) {
        const std::shared_ptr<MpSource>& source = shape->source;
        if (!source) continue;
        const std::string& id = source->id;
        if (source->type == "video") {
            if (videosById.count(id)) continue;
            auto player = std::make_shared<ofVideoPlayer>();
            // A file that does not open stays as an empty medium of size 0;
            // the player has said why.
            player->load(static_cast<const MpSourceVideo&>(*source).path);
            add(videos, videosById, id, std::move(player));
        } else if (source->type == "image") {
            if (imagesById.count(id)) continue;
            const auto& imageSource = static_cast<const MpSourceImage&>(*source);
            auto image = std::make_shared<ofImage>();
            // Only the built-in test pattern lives in the data folder; every
            // other path is taken as it stands.
            if (!imageSource.internal) ofDisableDataPath();
            image->load(imageSource.path);
            if (!imageSource.internal) ofEnableDataPath();
            add(images, imagesById, id, std::move(image));
        } else if (source->type == "spout") {
            if (receiversById.count(id)) continue;
            auto receiver = std::make_shared<ofxSpout2::Receiver>();
            receiver->setup();
            receiver->connect(static_cast<const MpSourceSpout&>(*source).name);
            add(receivers, receiversById, id, std::move(receiver));
        }
    }
}

void MpMediaPool::reload() {
    videos.clear();
    videosById.clear();
    images.clear();
    imagesById.clear();
    receivers.clear();
    receiversById.clear();
    load();
}

void MpMediaPool::followShapes() {
    std::set<std::string> shown;
    for (const auto& shape : mapping->shapes)
        if (shape->source) shown.insert(shape->source->id);
    dropAllBut(videos, videosById, shown);
    dropAllBut(images, imagesById, shown);
    dropAllBut(receivers, receiversById, shown);
    load();
}

void MpMediaPool::update() {
    for (const auto& player : videos) player->update();

    float now = ofGetElapsedTimef();
    if (static_cast<double>(now) > static_cast<double>(lastSpoutCheck) + 1.0) {
        for (const auto& receiver : receivers)
            if (!receiver->connected) receiver->reconnect();
        lastSpoutCheck = now;
    }
    for (const auto& receiver : receivers) receiver->updateTexture();
}

bool MpMediaPool::bind(std::string id) {
    if (auto player = find(videosById, id)) {
        player->bind();
        return true;
    }
    if (auto image = find(imagesById, id)) {
        if (image->getTexture().isAllocated()) image->bind(0);
        return true;
    }
    if (auto receiver = find(receiversById, id)) {
        receiver->bind();
        return true;
    }
    return false;
}

void MpMediaPool::unbind(std::string id) {
    if (auto player = find(videosById, id)) {
        player->unbind();
    } else if (auto image = find(imagesById, id)) {
        if (image->getTexture().isAllocated()) image->unbind(0);
    } else if (auto receiver = find(receiversById, id)) {
        receiver->unbind();
    }
}

const ofTexture* MpMediaPool::texture(const std::string& id) {
    if (auto player = find(videosById, id)) return &player->getTexture();
    if (auto image = find(imagesById, id)) return &image->getTexture();
    if (auto receiver = find(receiversById, id)) return &receiver->texture;
    return nullptr;
}

int MpMediaPool::getWidth(std::string id) {
    if (auto player = find(videosById, id)) return static_cast<int>(player->getWidth());
    if (auto image = find(imagesById, id)) return static_cast<int>(image->getWidth());
    if (auto receiver = find(receiversById, id)) return static_cast<int>(receiver->texture.getWidth());
    return 0;
}

int MpMediaPool::getHeight(std::string id) {
    if (auto player = find(videosById, id)) return static_cast<int>(player->getHeight());
    if (auto image = find(imagesById, id)) return static_cast<int>(image->getHeight());
    if (auto receiver = find(receiversById, id)) return static_cast<int>(receiver->texture.getHeight());
    return 0;
}

bool MpMediaPool::drawPreview(std::string id, float x, float y) {
    if (auto player = find(videosById, id)) {
        player->draw(x, y);
        return true;
    }
    if (auto image = find(imagesById, id)) {
        image->draw(x, y);
        return true;
    }
    if (auto receiver = find(receiversById, id)) {
        receiver->draw(x, y);
        return true;
    }
    return false;
}

ofShader& MpMediaPool::softEdgeShader(const std::string& shapeId) {
    if (auto shader = find(shadersByShapeId, shapeId)) return *shader;
    // Each shape's entry is made once and kept even when the shader fails, so
    // a broken shader is reported once rather than every frame. The entries
    // share one compiled program: drawShape sets every uniform the shader
    // reads before each draw, so no shape sees another's values, and a
    // mapping of many thousands of soft-edged shapes compiles the shader once
    // instead of once a shape (milliseconds each on a software renderer,
    // which held a large mapping's first frame for minutes).
    const bool first = shaders.empty();
    std::shared_ptr<ofShader> shader = first ? std::make_shared<ofShader>() : shaders.front();
    if (shader->isLoaded() || shader->load("softedge"))
        ofLogNotice() << "shader created for " << shapeId;
    else
        ofLogWarning() << "failed to load soft edge shader.";
    if (first) shaders.push_back(shader);
    shadersByShapeId[shapeId] = shader;
    return *shader;
}

void MpMediaPool::drawShape(MpShape& shape, glm::vec3 offset) {
    if (!shape.source) return;
    const std::string id = shape.source->id;
    bool bound = bind(id);
    const float w = static_cast<float>(getWidth(id));
    const float h = static_cast<float>(getHeight(id));
    if (!bound) {
        ofLogWarning() << "source:" << id << " is not found";
        return;
    }
    // A medium that has no picture yet (a file that failed, a sender not yet
    // connected, a video before the update that brings its first frame) and
    // a shape whose meshes do not fit its type draw nothing: drawn without a
    // texture, the shape would fill in the current colour. Nor does a quad
    // that never had a homography (its corners collapsed since it was made):
    // through the identity it would show the input rectangle as it is.
    const ofTexture* picture = texture(id);
    if (!picture || !picture->isAllocated() || w <= 0 || h <= 0 || !shape.meshesFitType() ||
        (isQuadType(shape) && !shape.hasHomography)) {
        unbind(id);
        return;
    }

    const bool flipV = shape.source->type == "syphon";
    auto texCoord = [&](const glm::vec2& p) { return glm::vec2(p.x / w, flipV ? 1.0f - p.y / h : p.y / h); };
    const std::vector<glm::vec2> in = shape.input->getVertices();

    ofMesh mesh;
    if (shape.type == "triangle") {
        const std::vector<glm::vec2> out = shape.output->getVertices();
        const int order[3] = {0, shape.flipType == MP_FLIP_HORIZONTAL ? 2 : 1,
                              shape.flipType == MP_FLIP_HORIZONTAL ? 1 : 2};
        mesh.setMode(OF_PRIMITIVE_TRIANGLES);
        for (int i = 0; i < 3; ++i) {
            const glm::vec2& p = out[order[i]];
            mesh.addVertex({p.x - offset.x, p.y - offset.y, 0});
            mesh.addTexCoord(texCoord(in[i]));
            mesh.addIndex(i);
        }
        mesh.draw(OF_MESH_FILL);
    } else if (shape.type == "quad") {
        ofPushMatrix();
        ofShader* shader = nullptr;
        if (shape.softEdge) {
            shader = &softEdgeShader(shape.id);
            shader->begin();
            shader->setUniform1f("topWidth", static_cast<float>(shape.topWidth));
            shader->setUniform1f("topValue", static_cast<float>(shape.topValue));
            shader->setUniform1f("bottomWidth", static_cast<float>(shape.bottomWidth));
            shader->setUniform1f("bottomValue", static_cast<float>(shape.bottomValue));
            shader->setUniform1f("rightWidth", static_cast<float>(shape.rightWidth));
            shader->setUniform1f("rightValue", static_cast<float>(shape.rightValue));
            shader->setUniform1f("leftWidth", static_cast<float>(shape.leftWidth));
            shader->setUniform1f("leftValue", static_cast<float>(shape.leftValue));
        }

        // The homography first, then the shift by minus the offset: adding
        // -offset[j] times the last row to row j is T(-offset) * H.
        glm::mat4 m = shape.getHomography();
        for (int row = 0; row < 3; ++row) {
            if (offset[row] == 0) continue;
            for (int col = 0; col < 4; ++col) m[col][row] -= offset[row] * m[col][3];
        }
        ofMultMatrix(m);

        // Input corners go in as they are: the warp, perspective included,
        // happens on the GPU through the matrix.
        mesh.setMode(OF_PRIMITIVE_TRIANGLE_FAN);
        for (size_t i = 0; i < in.size(); ++i) {
            mesh.addVertex({in[i].x, in[i].y, 0});
            mesh.addTexCoord(texCoord(in[i]));
            mesh.addIndex(static_cast<ofIndexType>(i));
        }
        if (shader) {
            float corners[8];
            for (int i = 0; i < 4; ++i) {
                corners[2 * i] = mesh.getTexCoords()[i].x;
                corners[2 * i + 1] = mesh.getTexCoords()[i].y;
            }
            shader->setUniform2fv("uvCorners", corners, 4);
        }
        mesh.draw(OF_MESH_FILL);
        if (shader) shader->end();
        ofPopMatrix();
    }
    unbind(id);
}

void MpMediaPool::pause(std::string id) {
    if (auto player = find(videosById, id)) player->setPaused(true);
}

void MpMediaPool::play(std::string id) {
    auto player = find(videosById, id);
    if (!player) return;
    if (player->isPaused())
        player->setPaused(false);
    else
        player->play();
}

bool MpMediaPool::setLoop(std::string id, bool loop) {
    auto player = find(videosById, id);
    if (!player) return false;
    player->setLoopState(loop ? OF_LOOP_NORMAL : OF_LOOP_NONE);
    return true;
}

void MpMediaPool::setPosition(std::string id, float position) {
    if (auto player = find(videosById, id)) player->setPosition(position);
}

bool MpMediaPool::setVolume(std::string id, float volume) {
    auto player = find(videosById, id);
    if (!player) return false;
    player->setVolume(volume);
    return true;
}

float MpMediaPool::getPosition(std::string id) {
    auto player = find(videosById, id);
    return player ? player->getPosition() : 0.0f;
}
