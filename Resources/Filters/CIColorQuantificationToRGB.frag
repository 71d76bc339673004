// Soft quantisation of the lightness into nbins bands (Winnemoller, Olsen and Gooch,
// "Real-time video abstraction", 2006): L -> q + (dq / 2) tanh(phi_q (L - q)), with q the
// nearest band edge of width dq = 100 / nbins and L in 0..100. Flat tones with narrow
// soft steps between them (their width about 1 / phi_q); a and b stay. Then back to sRGB
// as CILAB2RGB does, premultiplied by the alpha. Input in the rotoscope's Lab channels
// (red = L / 100, green = a / 255 + 0.5, blue = b / 255 + 0.5).
uniform sampler2D sampler2d;
uniform float nbins;
uniform float phi_q;
varying vec2 myTexCoord;

vec3 sRGBFromLinear(vec3 c)
{
    vec3 low = c * 12.92;
    vec3 high = 1.055 * pow(max(c, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055;
    return mix(low, high, step(vec3(0.0031308), c));
}

vec3 inverseLabFunction(vec3 f)
{
    vec3 cube = f * f * f;
    vec3 linear = (f - 4.0 / 29.0) / 7.787037;
    return mix(linear, cube, step(vec3(6.0 / 29.0), f));
}

vec3 rgbFromLab(float L, float a, float b)
{
    float fy = (L + 16.0) / 116.0;
    vec3 f = vec3(fy + a / 500.0, fy, fy - b / 200.0);
    vec3 xyz = inverseLabFunction(f) * vec3(0.95047, 1.0, 1.08883);
    vec3 linear = vec3(dot(xyz, vec3(3.2404542, -1.5371385, -0.4985314)),
                       dot(xyz, vec3(-0.9692660, 1.8760108, 0.0415560)),
                       dot(xyz, vec3(0.0556434, -0.2040259, 1.0572252)));
    return clamp(sRGBFromLinear(linear), 0.0, 1.0);
}

float tanhOf(float x)
{
    float e = exp(-2.0 * abs(x));
    return sign(x) * (1.0 - e) / (1.0 + e);
}

void main(void)
{
    vec4 c = texture2D(sampler2d, myTexCoord);
    float L = c.r * 100.0;
    float band = 100.0 / max(nbins, 1.0);
    float q = floor(L / band + 0.5) * band;
    float quantised = q + 0.5 * band * tanhOf(phi_q * (L - q));
    vec3 rgb = rgbFromLab(clamp(quantised, 0.0, 100.0), (c.g - 0.5) * 255.0, (c.b - 0.5) * 255.0);
    gl_FragColor = vec4(rgb * c.a, c.a);
}
