#version 120
// The earth: rotated, projected, lit by one directional light.
attribute vec4 a_vertex;
attribute vec4 a_texCoos;
uniform mat4 u_matrix_r;
uniform mat4 u_matrix_pt;
uniform lowp float u_ray;
uniform lowp vec4 u_directionalLight;
varying lowp vec2 v_texCoos;
varying lowp float v_lighting;
varying lowp float v_ray;

void main() {
    vec4 p = u_matrix_r * a_vertex;
    gl_Position = u_matrix_pt * p;
    v_texCoos = a_texCoos.st;
    v_ray = 0.2 + 0.8 * u_ray;
    v_lighting = 0.2 + 0.8 * max(dot(p, u_directionalLight), 0.0);
}
