// Edges by the extended difference of Gaussians (Winnemoller, "XDoG: advanced image
// stylization with eXtended Difference-of-Gaussians", 2011), separable in two passes over
// the rotoscope's Lab picture (lightness in red, 0..1 for L 0..100).
//   pass 0: each row is blurred with two Gaussians, sigma_e and sigma_r; the two results
//           go out with 16 bits each (red and green, blue and alpha: high and low byte),
//           so that the small difference the second pass takes survives 8-bit storage.
//   pass 1: the columns of both are blurred the same way; with D = G(sigma_e) -
//           tau G(sigma_r) on L in 0..100, the XDoG response is T = 1 where D >= e, else
//           1 + tanh(phi (D - e)); the pass writes the edge strength 1 - T, opaque grey
//           (bright lines on black).
// Taps sit on texel centres (no filtering between texels, which would mix the bytes of
// the 16-bit values) and reach 3 sigma, clamped to the picture's own texels. One loop
// serves both passes (a branch on the pass would run both sides).
uniform sampler2D sampler2d;
uniform int pass;
uniform float sigma_e;
uniform float sigma_r;
uniform float tau;
uniform float phi;
uniform float e;
uniform float textureWidth;
uniform float textureHeight;
uniform float maxS;
uniform float maxT;
varying vec2 myTexCoord;

float unpack16(vec2 bytes)
{
    return dot(floor(bytes * 255.0 + 0.5), vec2(256.0, 1.0)) / 65535.0;
}

vec2 pack16(float value)
{
    float n = floor(clamp(value, 0.0, 1.0) * 65535.0 + 0.5);
    float high = floor(n / 256.0);
    return vec2(high, n - high * 256.0) / 255.0;
}

void main(void)
{
    float second = pass == 0 ? 0.0 : 1.0;
    vec2 texel = 1.0 / vec2(textureWidth, textureHeight);
    vec2 along = mix(vec2(texel.x, 0.0), vec2(0.0, texel.y), second);
    vec2 lowest = 0.5 * texel;
    vec2 highest = vec2(maxS, maxT) - 0.5 * texel;
    float se = max(sigma_e, 0.1);
    float sr = max(sigma_r, 0.1);
    int reach = int(min(ceil(3.0 * max(se, sr)), 16.0));
    float ke = -0.5 / (se * se);
    float kr = -0.5 / (sr * sr);

    vec2 sum = vec2(0.0);
    vec2 total = vec2(0.0);
    for (int i = -reach; i <= reach; ++i) {
        vec4 t = texture2D(sampler2d, clamp(myTexCoord + float(i) * along, lowest, highest));
        vec2 value = mix(vec2(t.r), vec2(unpack16(t.rg), unpack16(t.ba)), second);
        float x2 = float(i * i);
        vec2 w = exp(vec2(x2 * ke, x2 * kr));
        sum += value * w;
        total += w;
    }
    vec2 blurred = sum / total;

    float D = 100.0 * (blurred.x - tau * blurred.y);
    float response = D >= e ? 1.0 : 1.0 + (1.0 - 2.0 / (exp(2.0 * phi * (D - e)) + 1.0));
    float edge = clamp(1.0 - response, 0.0, 1.0);
    vec4 rows = vec4(pack16(blurred.x), pack16(blurred.y));
    gl_FragColor = mix(rows, vec4(vec3(edge), 1.0), second);
}
