#version 150
in vec3 uv;
out vec4 outputColor;
void main() {
    outputColor = vec4(uv, 1.0);
}
