#version 150
out vec4 outputColor;
void main() {
    outputColor = vec4(1.0) +;
}
