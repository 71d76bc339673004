/*
 * Draws small pictures on the GPU, reads the bytes back and holds them against a model in doubles.
 * pixels() makes both inputs from a salt, pixelOf() scales their bytes to 0 to 1, composite()
 * mixes them by mode number, and bytesOf() scales the result back up for the comparison. Pixels
 * where isSteep() finds that one unit of input moves the result too far are skipped, and a minimum
 * count of compared pixels keeps a mode from passing by skips alone. Two further tests look at the
 * blend state left in GL and at the base effect's texture modulation.
 */
#include "EffectTestSupport.h"

#include <tests/support/LogCapture.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Effects/ZVBaseEffect.h>
#include <ZVGraphicsKit/ZVGPUKit/Effects/ZVBlendEffect.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

// The blend modes drawn by the blend effect, pixel by pixel against a CPU computation of
// their formulas, and the GL state the effects leave for drawing.

namespace {

// A multiple of 4, so that the texture has the picture's own size and byte i read back belongs to
// byte i of the source. Each picture has 256 pixels.
constexpr int kSide = 16;

using Colour = std::array<double, 3>;
// Premultiplied components 0 to 1.
struct Pixel {
    double r, g, b, a;
};

// A repeatable hash: the same index and salt give the same byte in each run, so a failing pixel
// can be found again. The arithmetic is unsigned, where overflow wraps and is well defined.
std::uint8_t noise(int i, int salt)
{
    std::uint32_t v = std::uint32_t(i) * 2654435761u ^ std::uint32_t(salt) * 40503u;
    v ^= v >> 15;
    v *= 0x2c1b3c6du;
    v ^= v >> 12;
    return std::uint8_t(v);
}

// kSide × kSide premultiplied pixels: opaque, transparent and partly covered ones.
std::vector<std::uint8_t> pixels(int salt)
{
    std::vector<std::uint8_t> bytes(kSide * kSide * 4);
    for (int i = 0; i < kSide * kSide; ++i) {
        // Kind 0 is transparent, 1 and 2 are opaque, and 3 to 5 get an alpha of 1 to 254. The
        // salts 1 and 4 of the blend test shift the kinds by three against each other: at i = 5
        // the source has kind 0 and the destination kind 3, so a transparent pixel meets a partly
        // covered one.
        const int kind = (i + salt) % 6;
        const int alpha = kind == 0 ? 0 : kind <= 2 ? 255 : 1 + noise(i, salt + 7) % 254;
        // The remainder by alpha + 1 keeps each colour at or below its alpha, as premultiplied
        // bytes must be. With alpha 0 it forces the colour to 0.
        for (int k = 0; k < 3; ++k)
            bytes[std::size_t(i * 4 + k)] = std::uint8_t(noise(i, salt * 3 + k) % (alpha + 1));
        bytes[std::size_t(i * 4 + 3)] = std::uint8_t(alpha);
    }
    return bytes;
}

// ---- The formulas

double luminosity(const Colour& c)
{
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}

// Pulls components outside 0 to 1 back towards the luminosity, which stays the same because the
// weights 0.3, 0.59 and 0.11 sum to 1. For (1.2, 0.5, 0.2) the luminosity is 0.677; 1.2 lands on
// exactly 1 and 0.5 rises to about 0.568. With a luminosity within 0 to 1, both divisors are
// positive inside their branches.
Colour clipColor(Colour c)
{
    const double l = luminosity(c);
    const double n = std::min({c[0], c[1], c[2]});
    const double x = std::max({c[0], c[1], c[2]});
    if (n < 0)
        for (double& v : c)
            v = l + (v - l) * l / (l - n);
    if (x > 1)
        for (double& v : c)
            v = l + (v - l) * (1 - l) / (x - l);
    return c;
}

// Adding the same d to all three components moves the luminosity by exactly d, since the weights
// sum to 1. The shift can push a component out of range, hence the clipping at the end.
Colour setLuminosity(Colour c, double l)
{
    const double d = l - luminosity(c);
    for (double& v : c)
        v += d;
    return clipColor(c);
}

double saturation(const Colour& c)
{
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

// Stretches the components so that the smallest becomes 0 and the largest s: (0.2, 0.5, 0.8) with
// s = 0.3 gives (0, 0.15, 0.3). A grey has no spread to divide by and becomes black;
// setLuminosity() then restores the brightness.
Colour setSaturation(Colour c, double s)
{
    const double n = std::min({c[0], c[1], c[2]});
    const double x = std::max({c[0], c[1], c[2]});
    for (double& v : c)
        v = x > n ? (v - n) * s / (x - n) : 0;
    return c;
}

// The order of the tests matters: a black backdrop stays black even under a full source, and s = 1
// is caught before the division by 1 - s. For example b = 0.25 and s = 0.5 give 0.5.
double colorDodge(double b, double s)
{
    return b == 0 ? 0 : s >= 1 ? 1 : std::min(1.0, b / (1 - s));
}

// The mirror of colorDodge(): a white backdrop is decided first, then s = 0 is caught before the
// division. For example b = 0.75 and s = 0.5 give 1 - 0.25 / 0.5 = 0.5.
double colorBurn(double b, double s)
{
    return b == 1 ? 1 : s <= 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);
}

double multiply(double b, double s)
{
    return b * s;
}

double screen(double b, double s)
{
    return b + s - b * s;
}

// Both halves return b at s = 0.5, so the switch between them makes no jump.
double hardLight(double b, double s)
{
    return s <= 0.5 ? multiply(b, 2 * s) : screen(b, 2 * s - 1);
}

// The two forms of d meet at b = 0.25, where the polynomial and the square root both give 0.5. At
// s = 0.5 both halves return b, so the curve has no break there either.
double softLight(double b, double s)
{
    if (s <= 0.5)
        return b - (1 - 2 * s) * b * (1 - b);
    const double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
    return b + (2 * s - 1) * (d - b);
}

// One channel's blend function of the separable modes; NaN for the others.
double separable(int mode, double b, double s)
{
    // Mode 3 is mode 9 with the arguments swapped, so the backdrop chooses the half. A number
    // without a formula yields NaN, which passes through clamping and fails ASSERT_NEAR, so a mode
    // added to a test list without its formula cannot pass unnoticed.
    switch (mode) {
    case 0: return s;
    case 1: return multiply(b, s);
    case 2: return screen(b, s);
    case 3: return hardLight(s, b);
    case 4: return std::min(b, s);
    case 5: return std::max(b, s);
    case 6: return colorDodge(b, s);
    case 7: return colorBurn(b, s);
    case 8: return softLight(b, s);
    case 9: return hardLight(b, s);
    case 10: return std::abs(b - s);
    case 11: return b + s - 2 * b * s;
    case 28: return std::max(0.0, b + s - 1);
    case 30: return std::min(1.0, b + s);
    case 31: return b + s >= 1 ? 1 : 0;
    case 32: return s <= 0.5 ? std::min(b, 2 * s) : std::max(b, 2 * s - 1);
    case 33: return std::clamp(b + 2 * s - 1, 0.0, 1.0);
    case 34: return s <= 0.5 ? colorBurn(b, 2 * s) : colorDodge(b, 2 * s - 1);
    case 36: return s <= 0 ? (b > 0 ? 1 : 0) : std::min(1.0, b / s);
    case 37: return std::max(0.0, b - s);
    case 38:
        return std::clamp(s < 0.5 ? 2 * b * s + b * b * (1 - 2 * s) : 2 * b * (1 - s) + std::sqrt(b) * (2 * s - 1), 0.0, 1.0);
    default: return NAN;
    }
}

// Takes the backdrop first and the source second, both unpremultiplied. Modes 12 to 15 mix whole
// colours, and 29 and 35 pick one of the two whole by luminosity, taking the source on a tie; the
// rest go channel by channel through separable().
Colour blend(int mode, const Colour& b, const Colour& s)
{
    switch (mode) {
    case 12: return setLuminosity(setSaturation(s, saturation(b)), luminosity(b));
    case 13: return setLuminosity(setSaturation(b, saturation(s)), luminosity(b));
    case 14: return setLuminosity(s, luminosity(b));
    case 15: return setLuminosity(b, luminosity(s));
    case 29: return luminosity(s) <= luminosity(b) ? s : b;
    case 35: return luminosity(s) >= luminosity(b) ? s : b;
    default: return {separable(mode, b[0], s[0]), separable(mode, b[1], s[1]), separable(mode, b[2], s[2])};
    }
}

Colour unpremultiplied(const Pixel& p)
{
    // Zero alpha has no colour to recover. Black stands in without a division, and composite()
    // gives it no weight because k is then 0.
    if (p.a <= 0)
        return {0, 0, 0};
    return {std::min(1.0, p.r / p.a), std::min(1.0, p.g / p.a), std::min(1.0, p.b / p.a)};
}

Pixel operator*(const Pixel& p, double f)
{
    return {p.r * f, p.g * f, p.b * f, p.a * f};
}

Pixel operator+(const Pixel& p, const Pixel& q)
{
    return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a};
}

// The source over the destination in the mode, premultiplied.
Pixel composite(int mode, const Pixel& s, const Pixel& d)
{
    // Modes 16 to 27 work on the premultiplied components directly and need no blend function.
    // Only the default branch unpremultiplies.
    switch (mode) {
    case 16: return {0, 0, 0, 0};
    case 17: return s;
    case 18: return s * d.a;
    case 19: return s * (1 - d.a);
    case 20: return s * d.a + d * (1 - s.a);
    case 21: return s * (1 - d.a) + d;
    case 22: return d * s.a;
    case 23: return d * (1 - s.a);
    case 24: return s * (1 - d.a) + d * s.a;
    case 25: return s * (1 - d.a) + d * (1 - s.a);
    case 26: return {std::max(0.0, s.r + d.r - 1), std::max(0.0, s.g + d.g - 1), std::max(0.0, s.b + d.b - 1),
                     std::max(0.0, s.a + d.a - 1)};
    case 27: return {std::min(1.0, s.r + d.r), std::min(1.0, s.g + d.g), std::min(1.0, s.b + d.b), std::min(1.0, s.a + d.a)};
    default: {
        const Colour mixed = blend(mode, unpremultiplied(d), unpremultiplied(s));
        // k is the share of the pixel that both layers cover, and the blended colour counts there
        // alone; each layer shows unchanged where the other is absent. With both alphas at 0.5, k
        // is 0.25 and the resulting alpha 0.5 + 0.5 - 0.25 = 0.75.
        const double k = s.a * d.a;
        return {s.r * (1 - d.a) + d.r * (1 - s.a) + k * mixed[0], s.g * (1 - d.a) + d.g * (1 - s.a) + k * mixed[1],
                s.b * (1 - d.a) + d.b * (1 - s.a) + k * mixed[2], s.a + d.a - s.a * d.a};
    }
    }
}

Pixel pixelOf(const std::uint8_t* bytes)
{
    return {bytes[0] / 255.0, bytes[1] / 255.0, bytes[2] / 255.0, bytes[3] / 255.0};
}

// Clamps as an 8-bit target does but leaves the fraction in place, so that the tolerances are
// measured from the exact value and not from a rounded one.
std::array<double, 4> bytesOf(const Pixel& p)
{
    return {std::clamp(p.r, 0.0, 1.0) * 255, std::clamp(p.g, 0.0, 1.0) * 255, std::clamp(p.b, 0.0, 1.0) * 255,
            std::clamp(p.a, 0.0, 1.0) * 255};
}

// Whether the formula is steep or breaks near these bytes: one unit more or less in any
// input moves the result by more than three units. Rounding on the GPU may land either
// way there.
bool isSteep(int mode, const std::uint8_t* source, const std::uint8_t* destination, const std::array<double, 4>& at)
{
    // Inputs 0 to 3 are the source's bytes and 4 to 7 the destination's, so 16 neighbours are
    // tried. At 0 or 255 the clamp below turns one of the two steps into no change.
    for (int input = 0; input < 8; ++input) {
        for (const int step : {-1, 1}) {
            std::uint8_t s[4], d[4];
            std::copy(source, source + 4, s);
            std::copy(destination, destination + 4, d);
            std::uint8_t& v = input < 4 ? s[input] : d[input - 4];
            v = std::uint8_t(std::clamp(int(v) + step, 0, 255));
            // A step may leave a colour above its alpha, which no premultiplied pixel has.
            // Lowering the alpha of (100, 50, 0, 100) to 99 therefore gives (99, 50, 0, 99).
            for (std::uint8_t* p : {s, d})
                for (int k = 0; k < 3; ++k)
                    p[k] = std::min(p[k], p[3]);
            // Mode 31 shows the need: opaque bytes 127 and 128 sum to the very edge of its step,
            // and of their neighbours one gives 0 and another 255. One of them is sure to differ
            // from the expected value by 255, and the pixel is skipped.
            const std::array<double, 4> moved = bytesOf(composite(mode, pixelOf(s), pixelOf(d)));
            for (int k = 0; k < 4; ++k)
                if (std::abs(moved[std::size_t(k)] - at[std::size_t(k)]) > 3)
                    return true;
        }
    }
    return false;
}

GLint integer(GLenum what)
{
    // An enum that GL rejects leaves the variable untouched, so it starts at a defined value.
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}


// Draws the modes of the blend effect (each a program of its own) and compares every
// pixel with the formula's.
void expectModesFollowTheirFormulas(std::initializer_list<int> modes)
{
    // Declared before the textures and the effect, so that it is destroyed after these local
    // owners have let go of their GL objects.
    zvgpu::GPUScope scope;
    const std::vector<std::uint8_t> source = pixels(1);
    const std::vector<std::uint8_t> destination = pixels(4);
    const auto sourceTexture = effecttest::textureOf(source, kSide, kSide);
    const auto destinationTexture = effecttest::textureOf(destination, kSide, kSide);
    const std::shared_ptr<ZVBlendEffect> effect = ZVBlendEffect::init();
    ASSERT_TRUE(effect);
    // The effect is handed bare GL names here, so the two texture pointers have to stay in scope
    // for as long as it draws.
    effect->sourceTexture().name = sourceTexture->name();
    effect->destinationTexture().name = destinationTexture->name();

    // A failed ASSERT leaves this function, so the later modes of the list are then not drawn. The
    // trace names the mode that failed.
    for (const int mode : modes) {
        SCOPED_TRACE(ZVBlendEffect::nameOfBlendMode(mode).toStdString());
        effect->setBlendMode(mode);
        // The target starts as the destination: GL composites the modes it blends there.
        const auto target = effecttest::textureOf(destination, kSide, kSide);
        effecttest::drawInto(*target, *effect);
        // Asked after drawing, because the program is built during prepareToDraw(), which
        // drawInto() calls.
        ASSERT_NE(effect->program(), 0u);
        const std::vector<std::uint8_t> drawn = effecttest::bytesOf(*target);
        ASSERT_EQ(drawn.size(), source.size());
        int compared = 0;
        for (std::size_t i = 0; i < drawn.size(); i += 4) {
            const std::array<double, 4> expected = bytesOf(composite(mode, pixelOf(&source[i]), pixelOf(&destination[i])));
            if (isSteep(mode, &source[i], &destination[i], expected))
                continue;
            ++compared;
            for (int k = 0; k < 4; ++k)
                ASSERT_NEAR(drawn[i + std::size_t(k)], expected[std::size_t(k)], 2.0)
                    << "pixel " << i / 4 << " channel " << k << ": source " << int(source[i]) << " " << int(source[i + 1])
                    << " " << int(source[i + 2]) << " " << int(source[i + 3]) << ", destination " << int(destination[i])
                    << " " << int(destination[i + 1]) << " " << int(destination[i + 2]) << " " << int(destination[i + 3]);
        }
        // More than 128 of the 256 pixels must really have been compared; otherwise a formula
        // judged steep nearly everywhere would pass untested.
        EXPECT_GT(compared, kSide * kSide / 2);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace

// Three groups, so that the test runner can draw them at once.
TEST(ZVBlendEffect, TheSeparableModesFollowTheirFormulas)
{
    expectModesFollowTheirFormulas({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
}

TEST(ZVBlendEffect, TheNonSeparableAndPorterDuffModesFollowTheirFormulas)
{
    // 12 to 15 run through blend()'s whole-colour formulas, while 16 to 27 each have a case of
    // their own in composite().
    expectModesFollowTheirFormulas({12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27});
}

TEST(ZVBlendEffect, TheFurtherModesFollowTheirFormulas)
{
    expectModesFollowTheirFormulas({28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38});
}

// GL composites three modes; the shader all the others, with GL blending off.
TEST(ZVBlendEffect, LeavesBlendingToGLOnlyForNormalCopyAndDestinationOut)
{
    zvgpu::GPUScope scope;
    const std::shared_ptr<ZVBlendEffect> effect = ZVBlendEffect::init();
    ASSERT_TRUE(effect);
    // The flag and the GL state are separate: mode 17 counts as left to GL, yet blending stays
    // off, since writing the source over the target is already the copy. The factors of modes 0
    // and 23 match composite(): s + d * (1 - s.a) and d * (1 - s.a). Where blending is off the two
    // factors are placeholders and not compared.
    const struct {
        std::int64_t mode;
        bool useOpenGLBlending;
        bool blending;
        GLint source;
        GLint destination;
    } cases[] = {
        {0, true, true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {5, false, false, 0, 0},
        {17, true, false, 0, 0},
        {23, true, true, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA},
        {24, false, false, 0, 0},
        {39, false, false, 0, 0},
    };
    tftest::LogCapture log;   // mode 39 is unknown
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        effect->setBlendMode(c.mode);
        EXPECT_EQ(effect->useOpenGLBlending(), c.useOpenGLBlending);
        // Blending is switched off and the factors set to one and zero before each case, so
        // whatever is found afterwards comes from prepareToDraw() and not from the case before.
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        effect->prepareToDraw();
        EXPECT_EQ(bool(glIsEnabled(GL_BLEND)), c.blending);
        if (c.blending) {
            EXPECT_EQ(integer(GL_BLEND_SRC_RGB), c.source);
            EXPECT_EQ(integer(GL_BLEND_DST_RGB), c.destination);
        }
    }
    glUseProgram(0);
    glDisable(GL_BLEND);
}

// The base effect: the vertex colour times each texture in use, over the target.
TEST(ZVBaseEffect, DrawsItsTexturesModulatedOverTheTarget)
{
    zvgpu::GPUScope scope;
    const std::shared_ptr<ZVBaseEffect> effect = ZVBaseEffect::init();
    ASSERT_TRUE(effect);
    EXPECT_EQ(ZVBaseEffect::countOfTexturesUsed, 3);
    const std::vector<std::uint8_t> first = pixels(2);
    const std::vector<std::uint8_t> second = pixels(5);
    const std::vector<std::uint8_t> under = pixels(3);
    const auto firstTexture = effecttest::textureOf(first, kSide, kSide);
    const auto secondTexture = effecttest::textureOf(second, kSide, kSide);
    effect->texture2d0().name = firstTexture->name();

    // The second texture is switched on and off again, so the last round also shows that the
    // define and its effect go away. The name 0 stands for no texture.
    for (const bool withSecond : {false, true, false}) {
        SCOPED_TRACE(withSecond);
        effect->texture2d1().name = withSecond ? secondTexture->name() : 0;
        const auto target = effecttest::textureOf(under, kSide, kSide);
        effecttest::drawInto(*target, *effect);
        // The second texture's coordinates are a define: switching it rebuilds.
        EXPECT_EQ(effect->defines().contains(QStringLiteral("#define TEXCOORD1\n")), withSecond);
        const std::vector<std::uint8_t> drawn = effecttest::bytesOf(*target);
        for (std::size_t i = 0; i < drawn.size(); i += 4) {
            // drawQuad() sets the vertex colour to white, so the texel alone is the starting
            // source.
            Pixel s = pixelOf(&first[i]);
            if (withSecond) {
                const Pixel t = pixelOf(&second[i]);
                // The alphas multiply as well: two of 0.5 leave 0.25, and 0.75 of the target shows
                // through in the line below.
                s = {s.r * t.r, s.g * t.g, s.b * t.b, s.a * t.a};
            }
            const std::array<double, 4> expected = bytesOf(s + pixelOf(&under[i]) * (1 - s.a));
            for (int k = 0; k < 4; ++k)
                ASSERT_NEAR(drawn[i + std::size_t(k)], expected[std::size_t(k)], 1.5) << "pixel " << i / 4 << " channel " << k;
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
