// sRGB to CIE L*a*b* (D65 white), for the rotoscope's pictures in 8-bit channels:
// red = L / 100, green = a / 255 + 0.5, blue = b / 255 + 0.5, alpha as it was. The colour
// is taken without its alpha; fully transparent pixels count as white paper, so that
// the outline of a cut-out picture is found like any other edge.
uniform sampler2D sampler2d;
varying vec2 myTexCoord;

vec3 linearFromSRGB(vec3 c)
{
    vec3 low = c / 12.92;
    vec3 high = pow((c + 0.055) / 1.055, vec3(2.4));
    return mix(low, high, step(vec3(0.04045), c));
}

vec3 labFunction(vec3 t)
{
    // (6/29)^3 and t / (3 (6/29)^2) + 4/29
    vec3 cube = pow(max(t, vec3(0.0)), vec3(1.0 / 3.0));
    vec3 linear = t * 7.787037 + 4.0 / 29.0;
    return mix(linear, cube, step(vec3(0.008856452), t));
}

void main(void)
{
    vec4 c = texture2D(sampler2d, myTexCoord);
    vec3 rgb = c.a > 0.0 ? clamp(c.rgb / c.a, 0.0, 1.0) : vec3(1.0);
    vec3 linear = linearFromSRGB(rgb);
    vec3 xyz = vec3(dot(linear, vec3(0.4124564, 0.3575761, 0.1804375)),
                    dot(linear, vec3(0.2126729, 0.7151522, 0.0721750)),
                    dot(linear, vec3(0.0193339, 0.1191920, 0.9503041)));
    vec3 f = labFunction(xyz / vec3(0.95047, 1.0, 1.08883));
    float L = 116.0 * f.y - 16.0;
    float a = 500.0 * (f.x - f.y);
    float b = 200.0 * (f.y - f.z);
    gl_FragColor = vec4(clamp(vec3(L / 100.0, a / 255.0 + 0.5, b / 255.0 + 0.5), 0.0, 1.0), c.a);
}
