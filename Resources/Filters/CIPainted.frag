// Painterly smoothing: the generalised Kuwahara filter (Papari, Petkov and Campisi, 2007)
// with the polynomial sector weights of Kyprianidis, Semmo, Kang and Dollner (2010),
// over a disc of radius inputRadius (pixels). Eight overlapping sectors each give the
// mean and variance of their colours; the result mixes the means, each weighted by
// 1 / (1 + (255 variance)^(q/2)), so that it takes the colour of the calmest side and
// keeps edges sharp. Works on any channels (the rotoscope's Lab); the centre's alpha
// stays. Every pixel of the disc is read; CIPainted10 reads a coarser lattice.
uniform sampler2D sampler2d;
uniform float inputRadius;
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
    float radius = clamp(inputRadius, 1.0, 24.0);
    int reach = int(radius);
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
    for (int j = -reach; j <= reach; ++j) {
        for (int i = -reach; i <= reach; ++i) {
            vec2 v = vec2(float(i), float(j)) / radius;
            float d2 = dot(v, v);
            if (d2 > 1.0)
                continue;
            vec3 c = texture2D(sampler2d, clamp(myTexCoord + vec2(float(i), float(j)) * texel, lowest, highest)).rgb;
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
