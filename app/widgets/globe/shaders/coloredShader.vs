#version 120
// Pins and the arc, already in the globe's rotation.
attribute vec4 a_vertex;
uniform mat4 u_matrix_projection;

void main() {
    gl_Position = u_matrix_projection * a_vertex;
}
