// Multiplies the picture by a second one ("inputImage1"): each colour channel of the
// picture times that of the second picture without its alpha (a transparent pixel of it
// counts as white), so the picture's alpha stays. factor.x scales the picture, factor.y
// is how strongly the second picture acts (0: not at all, 1: fully).
uniform sampler2D sampler2d;
uniform sampler2D inputImage1;
uniform vec2 factor;
varying vec2 myTexCoord;

void main(void)
{
    vec4 c = texture2D(sampler2d, myTexCoord);
    vec4 m = texture2D(inputImage1, myTexCoord);
    vec3 by = m.a > 0.0 ? m.rgb / m.a : vec3(1.0);
    vec3 result = factor.x * c.rgb * mix(vec3(1.0), by, factor.y);
    gl_FragColor = vec4(clamp(result, vec3(0.0), vec3(c.a)), c.a);
}
