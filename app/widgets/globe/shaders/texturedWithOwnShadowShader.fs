#version 120
uniform sampler2D u_texture;
varying lowp vec2 v_texCoos;
varying lowp float v_lighting;
varying lowp float v_ray;

void main() {
    gl_FragColor = vec4(texture2D(u_texture, v_texCoos).rgb * (v_lighting + 0.1) / v_ray, 1.0);
}
