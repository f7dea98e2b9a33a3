// ofColor: a colour with red, green, blue and alpha channels.
//
// Provides:
//   ofColor_<PixelType> with public r, g, b, a; ofColor (8 bits per channel,
//     0-255) and ofFloatColor (0-1)
//   constructors: () opaque white, (r, g, b[, a]), (gray[, a]), (color, a),
//     conversion between channel types (scaled by their ranges)
//   set(...), limit(), ==, !=, operator<< ("r, g, b, a")
//   the named colours black and white (opaque)
// Leaves out: HSB, hex, other named colours, arithmetic, lerp (added with the
//   drawing code where it needs them).
//
// Values are given as float in the channel's own range (0-255 for ofColor)
// and, for integer channels, clamped to it and truncated like openFrameworks'
// conversion, so ofColor(300, -5, 127.9) is (255, 0, 127).
#pragma once

#include <algorithm>
#include <limits>
#include <ostream>
#include <type_traits>

template <class PixelType>
class ofColor_ {
public:
    ofColor_() : r(full()), g(full()), b(full()), a(full()) {}
    ofColor_(float red, float green, float blue, float alpha = limit())
        : r(channel(red)), g(channel(green)), b(channel(blue)), a(channel(alpha)) {}
    ofColor_(float gray, float alpha = limit())
        : r(channel(gray)), g(channel(gray)), b(channel(gray)), a(channel(alpha)) {}
    ofColor_(const ofColor_& color, float alpha) : r(color.r), g(color.g), b(color.b), a(channel(alpha)) {}
    template <class Other, std::enable_if_t<!std::is_same_v<Other, PixelType>, int> = 0>
    ofColor_(const ofColor_<Other>& other)
        : r(scaled(other.r, other.limit())),
          g(scaled(other.g, other.limit())),
          b(scaled(other.b, other.limit())),
          a(scaled(other.a, other.limit())) {}

    void set(float red, float green, float blue, float alpha = limit()) { *this = ofColor_(red, green, blue, alpha); }
    void set(float gray, float alpha = limit()) { *this = ofColor_(gray, alpha); }

    // The value of a full channel: 255 for ofColor, 1 for ofFloatColor.
    static float limit() { return static_cast<float>(full()); }

    bool operator==(const ofColor_& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const ofColor_& o) const { return !(*this == o); }

    static const ofColor_ black;
    static const ofColor_ white;

    PixelType r, g, b, a;

private:
    static constexpr PixelType full() {
        if constexpr (std::is_floating_point_v<PixelType>) {
            return PixelType(1);
        } else {
            return (std::numeric_limits<PixelType>::max)();  // parenthesised against a max macro
        }
    }
    static PixelType channel(float value) {
        if constexpr (std::is_floating_point_v<PixelType>) {
            return static_cast<PixelType>(value);
        } else {
            // NaN and out-of-range values would be undefined in the cast.
            if (!(value > 0.f)) return PixelType(0);
            return static_cast<PixelType>(std::min(value, limit()));
        }
    }
    template <class Other>
    static PixelType scaled(Other value, float otherLimit) {
        return channel(static_cast<float>(value) * (limit() / otherLimit));
    }
};

template <class PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::black(0.f, 0.f, 0.f);
template <class PixelType>
const ofColor_<PixelType> ofColor_<PixelType>::white{};

using ofColor = ofColor_<unsigned char>;
using ofFloatColor = ofColor_<float>;

template <class PixelType>
std::ostream& operator<<(std::ostream& out, const ofColor_<PixelType>& c) {
    using Print = std::conditional_t<std::is_floating_point_v<PixelType>, PixelType, int>;
    return out << Print(c.r) << ", " << Print(c.g) << ", " << Print(c.b) << ", " << Print(c.a);
}
