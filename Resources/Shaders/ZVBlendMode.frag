// The blend effect's pixels. The source s is the vertex colour modulated by the source
// texture (unit 0, unless u_texture0disabled); the destination d is the destination
// texture (unit 1, under TEXCOORD1), else transparent. Colours are premultiplied.
//
// Under NO_BLENDING the source is written and GL composites (Normal, Copy,
// DestinationOut). Otherwise one "Mode<Name>" define chooses the formula:
// - the Porter-Duff operators (Clear to XOR) and PlusDarker, max(0, s + d - 1), and
//   PlusLighter, min(1, s + d), on all four premultiplied components;
// - every other mode composites a blend function B of the unpremultiplied colours Cs and
//   Cb as co = cs (1 - ab) + cb (1 - as) + as ab B(Cb, Cs), ao = as + ab - as ab, with B
//   as the PDF reference and the W3C compositing standard give it for the separable and
//   non-separable modes (luminosity 0.3 R + 0.59 G + 0.11 B), and for the others:
//   LinearBurn max(0, Cb + Cs - 1), LinearDodge min(1, Cb + Cs), Subtract max(0, Cb - Cs),
//   Divide min(1, Cb / Cs) (1 where Cs is 0 and Cb is not, else 0), HardMix 1 where
//   Cb + Cs >= 1 else 0, PinLight min(Cb, 2 Cs) below Cs 0.5 else max(Cb, 2 Cs - 1),
//   LinearLight clamp(Cb + 2 Cs - 1), VividLight ColorBurn(Cb, 2 Cs) below Cs 0.5 else
//   ColorDodge(Cb, 2 Cs - 1), DarkerColor and LighterColor the whole colour of lower or
//   higher luminosity (the source's on a tie), SoftLightClamp the photographic soft
//   light 2 Cb Cs + Cb^2 (1 - 2 Cs) below Cs 0.5, else 2 Cb (1 - Cs) + sqrt(Cb) (2 Cs - 1),
//   clamped.
uniform sampler2D u_sampler0;
uniform bool u_texture0disabled;
varying lowp vec4 v_color;
varying mediump vec2 v_texcoord0;
#ifdef TEXCOORD1
uniform sampler2D u_sampler1;
varying mediump vec2 v_texcoord1;
#endif
#ifdef TEXCOORD2
uniform sampler2D u_sampler2;
varying mediump vec2 v_texcoord2;
#endif

vec3 unpremultiplied(vec4 c)
{
    return c.a > 0.0 ? clamp(c.rgb / c.a, 0.0, 1.0) : vec3(0.0);
}

float luminosity(vec3 c)
{
    return dot(c, vec3(0.3, 0.59, 0.11));
}

vec3 clipColor(vec3 c)
{
    float l = luminosity(c);
    float n = min(c.r, min(c.g, c.b));
    float x = max(c.r, max(c.g, c.b));
    if (n < 0.0)
        c = l + (c - l) * l / (l - n);
    if (x > 1.0)
        c = l + (c - l) * (1.0 - l) / (x - l);
    return c;
}

vec3 setLuminosity(vec3 c, float l)
{
    return clipColor(c + (l - luminosity(c)));
}

float saturation(vec3 c)
{
    return max(c.r, max(c.g, c.b)) - min(c.r, min(c.g, c.b));
}

vec3 setSaturation(vec3 c, float s)
{
    float n = min(c.r, min(c.g, c.b));
    float x = max(c.r, max(c.g, c.b));
    return x > n ? (c - n) * s / (x - n) : vec3(0.0);
}

float colorDodge(float b, float s)
{
    if (b == 0.0)
        return 0.0;
    return s >= 1.0 ? 1.0 : min(1.0, b / (1.0 - s));
}

float colorBurn(float b, float s)
{
    if (b == 1.0)
        return 1.0;
    return s <= 0.0 ? 0.0 : 1.0 - min(1.0, (1.0 - b) / s);
}

float softLight(float b, float s)
{
    if (s <= 0.5)
        return b - (1.0 - 2.0 * s) * b * (1.0 - b);
    float d = b <= 0.25 ? ((16.0 * b - 12.0) * b + 4.0) * b : sqrt(b);
    return b + (2.0 * s - 1.0) * (d - b);
}

float hardLight(float b, float s)
{
    return s <= 0.5 ? b * 2.0 * s : b + (2.0 * s - 1.0) - b * (2.0 * s - 1.0);
}

float divide(float b, float s)
{
    if (s <= 0.0)
        return b > 0.0 ? 1.0 : 0.0;
    return min(1.0, b / s);
}

float vividLight(float b, float s)
{
    return s <= 0.5 ? colorBurn(b, 2.0 * s) : colorDodge(b, 2.0 * s - 1.0);
}

float softLightClamp(float b, float s)
{
    float r = s < 0.5 ? 2.0 * b * s + b * b * (1.0 - 2.0 * s) : 2.0 * b * (1.0 - s) + sqrt(b) * (2.0 * s - 1.0);
    return clamp(r, 0.0, 1.0);
}

// B(Cb, Cs) of the mode chosen by the defines.
vec3 blend(vec3 b, vec3 s)
{
#if defined(ModeMultiply)
    return b * s;
#elif defined(ModeScreen)
    return b + s - b * s;
#elif defined(ModeOverlay)
    return vec3(hardLight(s.r, b.r), hardLight(s.g, b.g), hardLight(s.b, b.b));
#elif defined(ModeDarken)
    return min(b, s);
#elif defined(ModeLighten)
    return max(b, s);
#elif defined(ModeColorDodge)
    return vec3(colorDodge(b.r, s.r), colorDodge(b.g, s.g), colorDodge(b.b, s.b));
#elif defined(ModeColorBurn)
    return vec3(colorBurn(b.r, s.r), colorBurn(b.g, s.g), colorBurn(b.b, s.b));
#elif defined(ModeSoftLight)
    return vec3(softLight(b.r, s.r), softLight(b.g, s.g), softLight(b.b, s.b));
#elif defined(ModeHardLight)
    return vec3(hardLight(b.r, s.r), hardLight(b.g, s.g), hardLight(b.b, s.b));
#elif defined(ModeDifference)
    return abs(b - s);
#elif defined(ModeExclusion)
    return b + s - 2.0 * b * s;
#elif defined(ModeHue)
    return setLuminosity(setSaturation(s, saturation(b)), luminosity(b));
#elif defined(ModeSaturation)
    return setLuminosity(setSaturation(b, saturation(s)), luminosity(b));
#elif defined(ModeColor)
    return setLuminosity(s, luminosity(b));
#elif defined(ModeLuminosity)
    return setLuminosity(b, luminosity(s));
#elif defined(ModeLinearBurn)
    return max(vec3(0.0), b + s - 1.0);
#elif defined(ModeDarkerColor)
    return luminosity(s) <= luminosity(b) ? s : b;
#elif defined(ModeLinearDodge)
    return min(vec3(1.0), b + s);
#elif defined(ModeHardMix)
    return step(1.0, b + s);
#elif defined(ModePinLight)
    return vec3(s.r <= 0.5 ? min(b.r, 2.0 * s.r) : max(b.r, 2.0 * s.r - 1.0),
                s.g <= 0.5 ? min(b.g, 2.0 * s.g) : max(b.g, 2.0 * s.g - 1.0),
                s.b <= 0.5 ? min(b.b, 2.0 * s.b) : max(b.b, 2.0 * s.b - 1.0));
#elif defined(ModeLinearLight)
    return clamp(b + 2.0 * s - 1.0, 0.0, 1.0);
#elif defined(ModeVividLight)
    return vec3(vividLight(b.r, s.r), vividLight(b.g, s.g), vividLight(b.b, s.b));
#elif defined(ModeLighterColor)
    return luminosity(s) >= luminosity(b) ? s : b;
#elif defined(ModeDivide)
    return vec3(divide(b.r, s.r), divide(b.g, s.g), divide(b.b, s.b));
#elif defined(ModeSubtract)
    return max(vec3(0.0), b - s);
#elif defined(ModeSoftLightClamp)
    return vec3(softLightClamp(b.r, s.r), softLightClamp(b.g, s.g), softLightClamp(b.b, s.b));
#else
    return s;   // ModeNormal
#endif
}

vec4 composite(vec4 s, vec4 d)
{
#if defined(ModeClear)
    return vec4(0.0);
#elif defined(ModeCopy)
    return s;
#elif defined(ModeSourceIn)
    return s * d.a;
#elif defined(ModeSourceOut)
    return s * (1.0 - d.a);
#elif defined(ModeSourceAtop)
    return s * d.a + d * (1.0 - s.a);
#elif defined(ModeDestinationOver)
    return s * (1.0 - d.a) + d;
#elif defined(ModeDestinationIn)
    return d * s.a;
#elif defined(ModeDestinationOut)
    return d * (1.0 - s.a);
#elif defined(ModeDestinationAtop)
    return s * (1.0 - d.a) + d * s.a;
#elif defined(ModeXOR)
    return s * (1.0 - d.a) + d * (1.0 - s.a);
#elif defined(ModePlusDarker)
    return max(vec4(0.0), s + d - 1.0);
#elif defined(ModePlusLighter)
    return min(vec4(1.0), s + d);
#else
    vec3 mixed = blend(unpremultiplied(d), unpremultiplied(s));
    return vec4(s.rgb * (1.0 - d.a) + d.rgb * (1.0 - s.a) + s.a * d.a * mixed, s.a + d.a - s.a * d.a);
#endif
}

void main(void)
{
    vec4 source = v_color;
    if (!u_texture0disabled)
        source *= texture2D(u_sampler0, v_texcoord0);
#ifdef TEXCOORD2
    source *= texture2D(u_sampler2, v_texcoord2);
#endif
#ifdef NO_BLENDING
    gl_FragColor = source;
#else
#ifdef TEXCOORD1
    vec4 destination = texture2D(u_sampler1, v_texcoord1);
#else
    vec4 destination = vec4(0.0);
#endif
    gl_FragColor = clamp(composite(source, destination), 0.0, 1.0);
#endif
}
