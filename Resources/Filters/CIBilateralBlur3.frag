// Bilateral filter (Tomasi and Manduchi, 1998) over a window of at most 7 x 7 pixels:
// each neighbour weighs exp(-d^2 / (2 sd^2)) by its distance d in pixels and
// exp(-r^2 / (2 sr^2)) by its colour distance r to the centre, in the picture's own
// channels (for the rotoscope's Lab: L / 100, a / 255, b / 255). The window reaches
// 2 sd, from 1 to 3 pixels; the filter is meant to be applied several times, as the
// abstraction of Winnemoller, Olsen and Gooch does. The centre's alpha stays. Samples are
// clamped to the picture's own texels.
uniform sampler2D sampler2d;
uniform float sd;
uniform float sr;
uniform float textureWidth;
uniform float textureHeight;
uniform float maxS;
uniform float maxT;
varying vec2 myTexCoord;

void main(void)
{
    vec2 texel = 1.0 / vec2(textureWidth, textureHeight);
    vec2 lowest = 0.5 * texel;
    vec2 highest = vec2(maxS, maxT) - 0.5 * texel;
    vec4 centre = texture2D(sampler2d, myTexCoord);
    int reach = int(clamp(ceil(2.0 * sd), 1.0, 3.0));
    float spatial = -0.5 / max(sd * sd, 1.0e-8);
    float range = -0.5 / max(sr * sr, 1.0e-8);

    vec3 sum = vec3(0.0);
    float total = 0.0;
    // One loop over the window's pixels (nested loops cost llvmpipe more than the reads).
    float side = 2.0 * float(reach) + 1.0;
    int count = int(side * side);
    vec2 offset = vec2(-float(reach));
    for (int n = 0; n < count; ++n) {
        vec2 at = clamp(myTexCoord + offset * texel, lowest, highest);
        vec3 c = texture2D(sampler2d, at).rgb;
        vec3 d = c - centre.rgb;
        float w = exp(dot(offset, offset) * spatial + dot(d, d) * range);
        sum += c * w;
        total += w;
        // The next pixel of the window, row by row.
        bool endOfRow = offset.x >= float(reach);
        offset = endOfRow ? vec2(-float(reach), offset.y + 1.0) : vec2(offset.x + 1.0, offset.y);
    }
    gl_FragColor = vec4(sum / total, centre.a);
}
