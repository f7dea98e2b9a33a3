#version 150
// Soft-edge pass for a quad: the model-view matrix carries the shape's
// homography, so the texture coordinate is interpolated projectively.
uniform mat4 modelViewProjectionMatrix;

in vec4 position;
in vec2 texcoord;

out vec2 texCoordVarying;

void main() {
    texCoordVarying = texcoord;
    gl_Position = modelViewProjectionMatrix * position;
}
