#version 150
uniform sampler2D overlay;
uniform vec4 globalColor;
uniform float gain;
uniform vec2 offsets[2];
in vec2 uv;
out vec4 outputColor;
void main() {
    outputColor = vec4(globalColor.r * gain, offsets[1].x, texture(overlay, uv).b, 1.0);
}
