/*
 * Checks ofRectangle's geometry against tables of cases. For containment, points on an edge count
 * as inside, and a rectangle with negative width and height counts as the area it spans. Two
 * rectangles intersect when they share even one point. Each setter changes only its own field.
 * Each containment case goes through both the float and the glm::vec2 overload, and each
 * intersection case is tried in both directions, so the two forms must agree.
 */
#include "ofRectangle.h"

#include <gtest/gtest.h>

namespace {

TEST(OfRectangle, EdgesCountAsInsideAndNegativeSizesCoverTheSameArea) {
    struct Case {
        ofRectangle r;
        float x, y;
        bool inside;
    };
    const ofRectangle plain(10, 20, 30, 40);
    // Origin (40, 60) with size (-30, -40) spans x from 40 - 30 = 10 to 40 and y from 60 - 40 = 20
    // to 60, the same area as plain.
    const ofRectangle flipped(40, 60, -30, -40);  // the same area as plain
    const Case cases[] = {
        {plain, 10, 20, true},   {plain, 40, 60, true},    {plain, 25, 40, true},   {plain, 9.99f, 40, false},
        {plain, 40.01f, 40, false}, {plain, 25, 19.99f, false}, {plain, 25, 60.01f, false},
        {flipped, 10, 20, true}, {flipped, 40, 60, true},  {flipped, 41, 60, false},
        {ofRectangle(5, 5, 0, 0), 5, 5, true}, {ofRectangle(5, 5, 0, 0), 5, 5.01f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.r << " at " << c.x << ", " << c.y);
        EXPECT_EQ(c.r.inside(c.x, c.y), c.inside);
        EXPECT_EQ(c.r.inside(glm::vec2(c.x, c.y)), c.inside);
    }
    EXPECT_EQ(flipped.getLeft(), 10);
    EXPECT_EQ(flipped.getRight(), 40);
    EXPECT_EQ(flipped.getTop(), 20);
    EXPECT_EQ(flipped.getBottom(), 60);
    EXPECT_EQ(flipped.getX(), 40);  // the fields stay as given
}

TEST(OfRectangle, IntersectsWhenTheyShareAPoint) {
    const ofRectangle a(0, 0, 10, 10);
    struct Case {
        ofRectangle b;
        bool intersects;
    };
    const Case cases[] = {
        {{5, 5, 10, 10}, true},    {{10, 10, 5, 5}, true},  // touching at a corner
        {{10.5f, 0, 5, 5}, false}, {{0, -6, 5, 5}, false},  {{2, 2, 1, 1}, true},  // inside
        {{-5, -5, 30, 30}, true},  {{15, 5, -6, 2}, true},  // negative width reaching back to 9
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.b);
        EXPECT_EQ(a.intersects(c.b), c.intersects);
        EXPECT_EQ(c.b.intersects(a), c.intersects);
    }
}

TEST(OfRectangle, SettersChangeOnlyTheirField) {
    ofRectangle r;
    EXPECT_EQ(r, ofRectangle(0, 0, 0, 0));
    r.set(1, 2, 3, 4);
    r.setPosition(5, 6);
    EXPECT_EQ(r, ofRectangle(5, 6, 3, 4));
    r.setX(7);
    r.setY(8);
    r.setWidth(9);
    r.setHeight(10);
    EXPECT_EQ(r, ofRectangle(7, 8, 9, 10));
    // Right is x plus width, 7 + 9 = 16, and bottom is y plus height, 8 + 10 = 18.
    EXPECT_EQ(r.getRight(), 16);
    EXPECT_EQ(r.getBottom(), 18);
}

}  // namespace
