// One pass of a separable Gaussian blur of standard deviation inputRadius (pixels)
// along "direction" (one texel along the pass, in texture coordinates). The kernel
// reaches 3 sigma (at most 256 texels) and is normalised over the taps it has. Taps go
// in pairs: one bilinear fetch between texels 2k-1 and 2k, placed by their weights,
// reads both with one lookup. Weights follow by recurrence (g(x+1) = g(x) q(x),
// q(x+1) = q(x) c), so the loop needs no exp. Samples are clamped to the picture's own
// texels, so its edges extend outwards (and the texture's padding is never read).
uniform sampler2D sampler2d;
uniform float inputRadius;
uniform vec2 direction;
uniform float textureWidth;
uniform float textureHeight;
uniform float maxS;
uniform float maxT;
varying vec2 myTexCoord;

void main(void)
{
    float sigma = max(inputRadius, 0.5);
    int pairs = int(min(ceil(1.5 * sigma), 128.0));
    vec2 halfTexel = 0.5 / vec2(textureWidth, textureHeight);
    vec2 lowest = halfTexel;
    vec2 highest = vec2(maxS, maxT) - halfTexel;

    float c = exp(-1.0 / (sigma * sigma));
    float q = exp(-0.5 / (sigma * sigma));
    float g = 1.0;
    vec4 sum = texture2D(sampler2d, clamp(myTexCoord, lowest, highest));
    float total = 1.0;
    for (int k = 0; k < pairs; ++k) {
        g *= q;
        q *= c;
        float w1 = g;
        g *= q;
        q *= c;
        float w2 = g;
        float w = w1 + w2;
        float x = float(2 * k + 1) + w2 / w;
        vec2 offset = direction * x;
        sum += w * (texture2D(sampler2d, clamp(myTexCoord + offset, lowest, highest)) +
                    texture2D(sampler2d, clamp(myTexCoord - offset, lowest, highest)));
        total += 2.0 * w;
    }
    gl_FragColor = sum / total;
}
