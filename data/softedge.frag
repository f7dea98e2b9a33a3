#version 150
// Edge blending. Each side has a band (its width, a fraction of the input
// region measured inward) in which the picture fades from black at the outer
// edge to full brightness inside. The side's value places the curve: at 0.5
// the ramps of two overlapping projectors add up to an even light, since
// ramp(t) + ramp(1 - t) = 1 in light; the pixel value is that light through
// the inverse display gamma.
uniform sampler2D src_tex_unit0;
uniform float topWidth;
uniform float topValue;
uniform float bottomWidth;
uniform float bottomValue;
uniform float rightWidth;
uniform float rightValue;
uniform float leftWidth;
uniform float leftValue;
uniform vec2 uvCorners[4];  // top-left, top-right, bottom-right, bottom-left

in vec2 texCoordVarying;
out vec4 outputColor;

const float gamma = 2.2;
const float exponent = 2.0;

// Light factor across a band: t is 0 at the outer edge and 1 at the inner one.
float ramp(float t, float value) {
    t = clamp(t, 0.0, 1.0);
    float a = clamp(value, 0.0, 1.0);
    float light = t < 0.5 ? a * pow(2.0 * t, exponent) : 1.0 - (1.0 - a) * pow(2.0 * (1.0 - t), exponent);
    return pow(clamp(light, 0.0, 1.0), 1.0 / gamma);
}

float band(float distance, float width, float value) {
    return width > 0.0 ? ramp(distance / width, value) : 1.0;
}

// Where a coordinate lies between two sides, 0 to 1.
float across(float coordinate, float from, float to) {
    float span = to - from;
    return abs(span) > 1e-6 ? (coordinate - from) / span : 0.5;
}

void main() {
    vec4 color = texture(src_tex_unit0, texCoordVarying);
    float u = across(texCoordVarying.x, uvCorners[0].x, uvCorners[1].x);
    float v = across(texCoordVarying.y, uvCorners[0].y, uvCorners[3].y);
    float k = band(v, topWidth, topValue) * band(1.0 - v, bottomWidth, bottomValue) *
              band(u, leftWidth, leftValue) * band(1.0 - u, rightWidth, rightValue);
    outputColor = vec4(color.rgb * k, color.a);
}
