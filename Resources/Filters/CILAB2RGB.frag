// CIE L*a*b* (D65 white, in the rotoscope's 8-bit channels: red = L / 100, green =
// a / 255 + 0.5, blue = b / 255 + 0.5) back to sRGB, premultiplied by the alpha.
uniform sampler2D sampler2d;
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

vec3 rgbFromLab(vec3 lab)
{
    float L = lab.x * 100.0;
    float a = (lab.y - 0.5) * 255.0;
    float b = (lab.z - 0.5) * 255.0;
    float fy = (L + 16.0) / 116.0;
    vec3 f = vec3(fy + a / 500.0, fy, fy - b / 200.0);
    vec3 xyz = inverseLabFunction(f) * vec3(0.95047, 1.0, 1.08883);
    vec3 linear = vec3(dot(xyz, vec3(3.2404542, -1.5371385, -0.4985314)),
                       dot(xyz, vec3(-0.9692660, 1.8760108, 0.0415560)),
                       dot(xyz, vec3(0.0556434, -0.2040259, 1.0572252)));
    return clamp(sRGBFromLinear(linear), 0.0, 1.0);
}

void main(void)
{
    vec4 c = texture2D(sampler2d, myTexCoord);
    gl_FragColor = vec4(rgbFromLab(c.rgb) * c.a, c.a);
}
