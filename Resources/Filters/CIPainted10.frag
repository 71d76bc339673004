// Painterly smoothing with the radius built in (10 pixels): the filter of CIPainted
// (generalised Kuwahara with polynomial sector weights, Kyprianidis, Semmo, Kang and
// Dollner, 2010), read on a lattice of every other pixel. Each lookup falls on the
// corner of four texels, so bilinear filtering hands their mean in one read: a quarter
// of the reads, the same disc. Variances are those of the 2 x 2 means (a little
// smoother than CIPainted on fine texture). The centre's alpha stays.
uniform sampler2D sampler2d;
uniform float textureWidth;
uniform float textureHeight;
uniform float maxS;
uniform float maxT;
varying vec2 myTexCoord;

const float q = 8.0;

void main(void)
{
    vec2 texel = 1.0 / vec2(textureWidth, textureHeight);
    vec2 lowest = 0.5 * texel;
    vec2 highest = vec2(maxS, maxT) - 0.5 * texel;
    const float radius = 10.0;
    // The sector polynomials on the unit disc: zeta shifts them past the centre, eta
    // makes each vanish at its sector's edges (widened a little for overlap).
    float zeta = 2.0 / radius;
    float crossing = 0.58;
    float eta = (zeta + cos(crossing)) / (sin(crossing) * sin(crossing));

    vec4 m[8];
    vec3 s[8];
    for (int k = 0; k < 8; ++k) {
        m[k] = vec4(0.0);
        s[k] = vec3(0.0);
    }
    // Lattice offsets +-0.5, +-2.5, ... +-8.5: the blocks of texels -9 to 9 (the centre
    // texel's row and column counted twice).
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 10; ++i) {
            vec2 offset = vec2(float(i < 5 ? 2 * i : 9 - 2 * i) + 0.5, float(j < 5 ? 2 * j : 9 - 2 * j) + 0.5);
            vec2 v = offset / radius;
            float d2 = dot(v, v);
            if (d2 > 1.0)
                continue;
            vec3 c = texture2D(sampler2d, clamp(myTexCoord + offset * texel, lowest, highest)).rgb;
            float w[8];
            float z;
            float xx = zeta - eta * v.x * v.x;
            float yy = zeta - eta * v.y * v.y;
            z = max(0.0, v.y + xx); w[0] = z * z;
            z = max(0.0, -v.x + yy); w[2] = z * z;
            z = max(0.0, -v.y + xx); w[4] = z * z;
            z = max(0.0, v.x + yy); w[6] = z * z;
            vec2 r = 0.70710678 * vec2(v.x - v.y, v.x + v.y);
            xx = zeta - eta * r.x * r.x;
            yy = zeta - eta * r.y * r.y;
            z = max(0.0, r.y + xx); w[1] = z * z;
            z = max(0.0, -r.x + yy); w[3] = z * z;
            z = max(0.0, -r.y + xx); w[5] = z * z;
            z = max(0.0, r.x + yy); w[7] = z * z;
            float sum = w[0] + w[1] + w[2] + w[3] + w[4] + w[5] + w[6] + w[7];
            float g = exp(-0.78125 * d2) / max(sum, 1.0e-8);
            for (int k = 0; k < 8; ++k) {
                float wk = w[k] * g;
                m[k] += vec4(c * wk, wk);
                s[k] += c * c * wk;
            }
        }
    }

    vec4 result = vec4(0.0);
    for (int k = 0; k < 8; ++k) {
        vec3 mean = m[k].rgb / max(m[k].w, 1.0e-8);
        vec3 variance = abs(s[k] / max(m[k].w, 1.0e-8) - mean * mean);
        float sigma2 = variance.r + variance.g + variance.b;
        float w = 1.0 / (1.0 + pow(255.0 * sigma2, 0.5 * q));
        result += vec4(mean * w, w);
    }
    vec4 centre = texture2D(sampler2d, myTexCoord);
    gl_FragColor = vec4(result.rgb / result.w, centre.a);
}
