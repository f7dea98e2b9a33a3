// ofRectangle: an axis-aligned rectangle in floating point.
//
// Provides:
//   ofRectangle: public x, y, width, height; (), (x, y, w, h); set,
//     setPosition, setX, setY, setWidth, setHeight; getX, getY, getWidth,
//     getHeight, getLeft, getRight, getTop, getBottom, getPosition,
//     getCenter, getArea; inside(x, y), inside(point), intersects(rect); ==,
//     !=, operator<< ("x, y, width, height")
// Leaves out: anchors and alignment, scaling to another rectangle,
//   standardize(), unions and intersections as rectangles, growing.
//
// y grows downwards, as on the screen: the top is y, the bottom y + height.
// A rectangle with a negative width or height covers the same area as its
// standardized form; the getters of its edges and the tests below use that
// form. inside() counts the edges as inside. intersects() is true when the
// two share a point, edges included.
#pragma once

#include <algorithm>
#include <cmath>
#include <ostream>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

class ofRectangle {
public:
    ofRectangle() = default;
    ofRectangle(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}

    void set(float px, float py, float w, float h) {
        x = px;
        y = py;
        width = w;
        height = h;
    }
    void setPosition(float px, float py) {
        x = px;
        y = py;
    }
    void setPosition(const glm::vec3& p) { setPosition(p.x, p.y); }
    void setX(float px) { x = px; }
    void setY(float py) { y = py; }
    void setWidth(float w) { width = w; }
    void setHeight(float h) { height = h; }

    float getX() const { return x; }
    float getY() const { return y; }
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    float getLeft() const { return std::min(x, x + width); }
    float getRight() const { return std::max(x, x + width); }
    float getTop() const { return std::min(y, y + height); }
    float getBottom() const { return std::max(y, y + height); }
    float getMinX() const { return getLeft(); }
    float getMaxX() const { return getRight(); }
    float getMinY() const { return getTop(); }
    float getMaxY() const { return getBottom(); }
    glm::vec3 getPosition() const { return {x, y, 0}; }
    glm::vec3 getCenter() const { return {x + width / 2, y + height / 2, 0}; }
    float getArea() const { return std::abs(width * height); }

    bool inside(float px, float py) const {
        return px >= getLeft() && px <= getRight() && py >= getTop() && py <= getBottom();
    }
    bool inside(const glm::vec2& p) const { return inside(p.x, p.y); }
    bool inside(const glm::vec3& p) const { return inside(p.x, p.y); }
    bool inside(const ofRectangle& r) const { return inside(r.getLeft(), r.getTop()) && inside(r.getRight(), r.getBottom()); }
    bool intersects(const ofRectangle& r) const {
        return getLeft() <= r.getRight() && r.getLeft() <= getRight() && getTop() <= r.getBottom() &&
               r.getTop() <= getBottom();
    }

    bool operator==(const ofRectangle& r) const {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }
    bool operator!=(const ofRectangle& r) const { return !(*this == r); }

    float x = 0, y = 0, width = 0, height = 0;
};

inline std::ostream& operator<<(std::ostream& out, const ofRectangle& r) {
    return out << r.x << ", " << r.y << ", " << r.width << ", " << r.height;
}
