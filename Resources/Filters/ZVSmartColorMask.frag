// The flood filler's colour test, for line art with soft edges. "color" is the seed colour
// (unpremultiplied), "tolerance" the square of the largest difference of a premultiplied
// component that still counts as the seed's colour. Such pixels are written transparent
// black (the fill enters them freely). The others are written as the ink they hold: a
// coverage k that grows from 0 at the tolerance to 1 at a full difference, and the
// pixel's colour with the seed's share (1 - k) taken out, premultiplied by k; fully
// different pixels (k = 1, opaque) stop the fill.
uniform sampler2D sampler2d;
uniform vec4 color;
uniform float tolerance;
varying vec2 myTexCoord;

void main(void)
{
    vec4 c = texture2D(sampler2d, myTexCoord);
    vec4 seed = vec4(color.rgb * color.a, color.a);
    vec4 d = abs(c - seed);
    float difference = max(max(d.r, d.g), max(d.b, d.a));
    if (difference * difference <= tolerance) {
        gl_FragColor = vec4(0.0);
    } else {
        float threshold = sqrt(tolerance);
        float k = clamp((difference - threshold) / max(1.0 - threshold, 1e-6), 0.0, 1.0);
        gl_FragColor = vec4(clamp(c.rgb - (1.0 - k) * seed.rgb, 0.0, k), k);
    }
}
