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
    for (int j = -reach; j <= reach; ++j) {
        for (int i = -reach; i <= reach; ++i) {
            vec2 at = clamp(myTexCoord + vec2(float(i), float(j)) * texel, lowest, highest);
            vec3 c = texture2D(sampler2d, at).rgb;
            vec3 d = c - centre.rgb;
            float w = exp(float(i * i + j * j) * spatial + dot(d, d) * range);
            sum += c * w;
            total += w;
        }
    }
    gl_FragColor = vec4(sum / total, centre.a);
}
