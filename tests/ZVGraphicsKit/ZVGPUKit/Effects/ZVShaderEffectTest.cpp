/*
 * Runs the shader effect on small sources written here and asks GL what arrived. Values are stored
 * in the effect by uniform name; prepareToDraw() then builds the program if the defines have
 * changed, sends the values, binds the textures and leaves the program in use. The tests therefore
 * set values first, prepare or draw, and then query the program or read a pixel. Failures to read,
 * compile or find a source are checked through the captured log and a program name of 0.
 */
#include "EffectTestSupport.h"

#include <tests/support/Files.h>
#include <tests/support/LogCapture.h>
#include <tests/support/TestPaths.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>
#include <ZVGraphicsKit/ZVGPUKit/Effects/ZVBaseEffect.h>
#include <ZVGraphicsKit/ZVGPUKit/Effects/ZVBlendEffect.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUVector.h>

#include <gtest/gtest.h>

#include <cmath>

using platform::Value;

namespace {

// Defines the precision words as nothing. The defines are compared as whole strings with this text
// in front, so order and line ends count.
const QString kPrecision = QStringLiteral("#define mediump\n#define lowp\n#define highp\n");

// The position goes through u_mvp, so with an untouched transform drawQuad()'s corners must come
// out unchanged for drawnColour() to see the shader's colour.
const QString kVertex = QStringLiteral(
    "attribute highp vec4 a_position;\n"
    "uniform mat4 u_mvp;\n"
    "void main(void) { gl_Position = u_mvp * a_position; }\n");

// Red under U_TINT, green without; the other uniforms are used (too little to show) so
// that the program keeps them.
const QString kPixel = QStringLiteral(
    "uniform lowp float u_f;\n"
    "uniform int u_i;\n"
    "uniform float u_w[3];\n"
    "uniform int u_n[3];\n"
    "uniform float u_r[2];\n"
    "uniform sampler2D u_tex3;\n"
    "uniform sampler2D u_texa;\n"
    "uniform mat4 u_modelview;\n"
    "uniform mat4 u_projection;\n"
    "uniform mat3 u_normal;\n"
    "void main(void) {\n"
    "    float keep = u_f + float(u_i) + u_w[0] + u_w[1] + u_w[2] + float(u_n[0] + u_n[1] + u_n[2]) + u_r[0] + u_r[1]\n"
    "        + texture2D(u_tex3, vec2(0.5)).r + texture2D(u_texa, vec2(0.5)).r\n"
    "        + u_modelview[0][0] + u_projection[0][0] + u_normal[0][0];\n"
    "#ifdef U_TINT\n"
    "    gl_FragColor = vec4(1.0, 0.0, 1e-9 * keep, 1.0);\n"
    "#else\n"
    "    gl_FragColor = vec4(0.0, 1.0, 1e-9 * keep, 1.0);\n"
    "#endif\n"
    "}\n");

// A name the program does not have gives location -1; the query then fails and leaves the starting
// value of -1, which none of the expected values equals.
float floatUniform(GLuint program, const char* name)
{
    GLfloat value = -1;
    glGetUniformfv(program, glGetUniformLocation(program, name), &value);
    return value;
}

GLint intUniform(GLuint program, const char* name)
{
    GLint value = -1;
    glGetUniformiv(program, glGetUniformLocation(program, name), &value);
    return value;
}

// The colour of the first pixel a 4 × 4 target shows after drawing with the effect.
std::vector<std::uint8_t> drawnColour(ZVShaderEffect& effect)
{
    // 64 bytes are 4 × 4 pixels of 4 bytes, all zero. A draw that does nothing thus returns
    // neither kRed nor kGreen.
    const std::shared_ptr<ZVGPUTexture2D> target = effecttest::textureOf(std::vector<std::uint8_t>(64, 0), 4, 4);
    effecttest::drawInto(*target, effect);
    const std::vector<std::uint8_t> bytes = effecttest::bytesOf(*target);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4);
}

const std::vector<std::uint8_t> kRed = {255, 0, 0, 255};
const std::vector<std::uint8_t> kGreen = {0, 255, 0, 255};

}  // namespace

// The defines: precision qualifiers, then the attributes and uniforms whose presence
// counts, upper case; a change of such a presence rebuilds the program.
TEST(ZVShaderEffect, TheProgramIsBuiltFromTheDefinesAndRebuiltWhenTheyChange)
{
    zvgpu::GPUScope scope;
    const auto effect = ZVShaderEffect::initWithVertexShader(kVertex, kPixel);
    // The flag says whether the name's presence becomes a define. Registering alone adds no line:
    // the attribute needs a location and the uniform a value first.
    effect->addAttribute(QStringLiteral("a_extra"), true);
    effect->addUniform(QStringLiteral("u_tint"), true);
    effect->addUniform(QStringLiteral("u_f"), false);
    EXPECT_EQ(effect->defines(), kPrecision);
    EXPECT_TRUE(effect->needsRecompile());

    // A location of 0 or more would make an attribute present; -1, used further down, takes it
    // away again. The sources here do not use a_extra, so 7 matters to the defines alone.
    effect->setLocation(7, QStringLiteral("a_extra"));
    effect->setValueForUniform(Value(1), QStringLiteral("u_tint"));
    effect->setValueForUniform(Value(0.5f), QStringLiteral("u_f"));
    EXPECT_EQ(effect->defines(), kPrecision + QStringLiteral("#define A_EXTRA\n#define U_TINT\n"));
    // Red proves that the define reached the compiler, since kPixel chooses its colour by U_TINT.
    // Drawing also builds the program, which is why no recompile is due afterwards.
    EXPECT_EQ(drawnColour(*effect), kRed);
    EXPECT_FALSE(effect->needsRecompile());
    EXPECT_NE(effect->program(), 0u);

    // A value whose presence is no define changes no program.
    effect->setValueForUniform(Value(0.25f), QStringLiteral("u_f"));
    EXPECT_FALSE(effect->needsRecompile());
    // An empty value removes the uniform, and with it the define. The green pixel below shows that
    // a new program was really built and used.
    effect->setValueForUniform(Value(), QStringLiteral("u_tint"));
    EXPECT_TRUE(effect->needsRecompile());
    EXPECT_EQ(effect->defines(), kPrecision + QStringLiteral("#define A_EXTRA\n"));
    EXPECT_EQ(drawnColour(*effect), kGreen);
    effect->setLocation(-1, QStringLiteral("a_extra"));
    EXPECT_TRUE(effect->needsRecompile());
    EXPECT_EQ(effect->defines(), kPrecision);

    // The subclasses' defines.
    const auto base = ZVShaderEffect::initWithVertexShader<ZVBaseEffect>(kVertex, kPixel);
    // 5 and 6 need not name real textures, as this effect is never drawn. The second one has a
    // name but is disabled and yields no define, so a name alone is not enough.
    base->texture2d1().name = 5;
    base->texture2d2().name = 6;
    base->texture2d2().enabled = false;
    EXPECT_EQ(base->defines(), kPrecision + QStringLiteral("#define TEXCOORD1\n"));
    const auto blend = ZVShaderEffect::initWithVertexShader<ZVBlendEffect>(kVertex, kPixel);
    // Modes 0, 17 and 23, which are left to GL, share one define, so the shader does not blend for
    // them. The others name their own formula.
    const struct {
        std::int64_t mode;
        QString line;
    } modes[] = {{0, "#define NO_BLENDING\n"}, {5, "#define ModeLighten\n"}, {17, "#define NO_BLENDING\n"},
                 {23, "#define NO_BLENDING\n"}, {38, "#define ModeSoftLightClamp\n"}, {1, "#define ModeMultiply\n"}};
    for (const auto& m : modes) {
        blend->setBlendMode(m.mode);
        EXPECT_EQ(blend->defines(), kPrecision + m.line) << m.mode;
    }
    tftest::LogCapture log;
    // An unknown mode is logged and falls back to the define ModeNormal, which is not the
    // NO_BLENDING line that mode 0 itself gets.
    blend->setBlendMode(99);
    EXPECT_EQ(blend->defines(), kPrecision + QStringLiteral("#define ModeNormal\n"));
    EXPECT_TRUE(log.contains(QStringLiteral("Unknown blend mode : 99")));
}

// Values of every kind, each sent with the call of its type, once until it changes.
TEST(ZVShaderEffect, SendsEachValueByItsTypeOnlyWhenItChanged)
{
    zvgpu::GPUScope scope;
    const auto effect = ZVShaderEffect::initWithVertexShader(kVertex, kPixel);
    effect->setValueForUniform(Value(0.75), QStringLiteral("u_f"));   // a double: glUniform1f
    effect->setValueForUniform(Value(3), QStringLiteral("u_i"));      // an integer: glUniform1i
    effect->setValueForUniform(Value(ZVGPUVector::vectorWithArray({Value(0.1f), Value(0.2f), Value(0.3f)})),
                               QStringLiteral("u_w"));
    // All elements are integers, so the list is sent as an integer array. In the next list the
    // single 2.5 makes the whole a float array, and its 1 arrives as 1.0.
    effect->setValueForUniform(Value(platform::ValueList{Value(4), Value(5), Value(6)}), QStringLiteral("u_n"));
    effect->setValueForUniform(Value(platform::ValueList{Value(1), Value(2.5)}), QStringLiteral("u_r"));
    EXPECT_EQ(effect->uniformTypeForName(QStringLiteral("u_f")), ZVShaderEffect::UniformTypeFloat);
    EXPECT_EQ(effect->uniformTypeForName(QStringLiteral("u_i")), ZVShaderEffect::UniformTypeInteger);
    EXPECT_EQ(effect->uniformTypeForName(QStringLiteral("u_w")), ZVShaderEffect::UniformTypeVector);
    EXPECT_EQ(effect->uniformTypeForName(QStringLiteral("u_n")), ZVShaderEffect::UniformTypeIntegerArray);
    EXPECT_EQ(effect->uniformTypeForName(QStringLiteral("u_r")), ZVShaderEffect::UniformTypeFloatArray);
    EXPECT_EQ(effect->uniformTypeForName(QStringLiteral("u_none")), ZVShaderEffect::UniformTypeNone);
    // Asked a second time because the first question must not register the unknown name or change
    // the answer.
    EXPECT_EQ(effect->uniformTypeForName(QStringLiteral("u_none")), ZVShaderEffect::UniformTypeNone);

    effect->prepareToDraw();
    const GLuint program = effect->program();
    ASSERT_NE(program, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_FLOAT_EQ(floatUniform(program, "u_f"), 0.75f);
    EXPECT_EQ(intUniform(program, "u_i"), 3);
    EXPECT_FLOAT_EQ(floatUniform(program, "u_w[0]"), 0.1f);
    EXPECT_FLOAT_EQ(floatUniform(program, "u_w[2]"), 0.3f);
    EXPECT_EQ(intUniform(program, "u_n[1]"), 5);
    EXPECT_EQ(intUniform(program, "u_n[2]"), 6);
    EXPECT_FLOAT_EQ(floatUniform(program, "u_r[0]"), 1.0f);
    EXPECT_FLOAT_EQ(floatUniform(program, "u_r[1]"), 2.5f);

    // The same value again is not sent: what GL holds now stays.
    glUniform1f(glGetUniformLocation(program, "u_f"), 0.125f);
    // The 0.125 was written straight into the program that prepareToDraw() left in use. Had the
    // effect sent 0.75 again, the value read below would be 0.75.
    effect->setValueForUniform(Value(0.75), QStringLiteral("u_f"));
    effect->prepareToDraw();
    EXPECT_FLOAT_EQ(floatUniform(program, "u_f"), 0.125f);
    // The effect's own record still says 0.75 while GL holds 0.125: changes are judged against
    // this record and not against GL.
    EXPECT_EQ(effect->currentUniformsValues().at(QStringLiteral("u_f")), Value(0.75));
    effect->setValueForUniform(Value(0.5f), QStringLiteral("u_f"));
    effect->prepareToDraw();
    EXPECT_FLOAT_EQ(floatUniform(program, "u_f"), 0.5f);

    // A uniform first given a value once the program exists is sent at the next draw.
    effect->setValueForUniform(Value(7), QStringLiteral("u_i"));
    effect->prepareToDraw();
    EXPECT_EQ(intUniform(program, "u_i"), 7);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glUseProgram(0);
}

TEST(ZVShaderEffect, TexturesGoToTheUnitTheirNameEndsIn)
{
    zvgpu::GPUScope scope;
    const auto effect = ZVShaderEffect::initWithVertexShader(kVertex, kPixel);
    const auto three = effecttest::textureOf(std::vector<std::uint8_t>(64, 10), 4, 4);
    const auto letter = effecttest::textureOf(std::vector<std::uint8_t>(64, 20), 4, 4);
    effect->setValueForUniform(Value(three), QStringLiteral("u_tex3"));
    effect->setValueForUniform(Value(letter), QStringLiteral("u_texa"));
    EXPECT_EQ(effect->uniformTypeForName(QStringLiteral("u_tex3")), ZVShaderEffect::UniformTypeTexture);

    // GL reports the binding of the active unit only, so the unit is switched for the question and
    // set back to 0 for whatever follows.
    auto boundOn = [](GLenum unit) {
        glActiveTexture(unit);
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        glActiveTexture(GL_TEXTURE0);
        return GLuint(name);
    };
    // The second round sets no new values. Unlike plain uniforms, textures must be bound again
    // even when unchanged, because the end of the first round clears both units.
    for (int draw = 0; draw < 2; ++draw) {
        SCOPED_TRACE(draw);
        effect->prepareToDraw();
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        EXPECT_EQ(active, GL_TEXTURE0);
        EXPECT_EQ(boundOn(GL_TEXTURE3), three->name());
        EXPECT_EQ(boundOn(GL_TEXTURE0), letter->name());
        // A sampler uniform holds the number of its unit, not the texture's name: u_tex3 gets 3,
        // and u_texa, which ends in no digit, gets 0.
        EXPECT_EQ(intUniform(effect->program(), "u_tex3"), 3);
        EXPECT_EQ(intUniform(effect->program(), "u_texa"), 0);
        // Other drawing changes the bindings; the next draw binds again.
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glUseProgram(0);
}

TEST(ZVShaderEffect, SendsTheTransformsMatrices)
{
    zvgpu::GPUScope scope;
    const auto effect = ZVShaderEffect::initWithVertexShader(kVertex, kPixel);
    effect->transform().modelviewMatrix.rotate(30, 0, 0, 1);
    effect->transform().modelviewMatrix.scale(2);
    effect->transform().projectionMatrix.translate(0.5, -0.25, 0);
    effect->prepareToDraw();
    const GLuint program = effect->program();
    auto matrix = [program](const char* name, int count) {
        std::vector<GLfloat> values(std::size_t(count), -1);
        glGetUniformfv(program, glGetUniformLocation(program, name), values.data());
        return values;
    };
    auto valuesOf = [](const float* data, int count) { return std::vector<GLfloat>(data, data + count); };
    // The modelview matrix stands on the right and so acts on the position first. QMatrix4x4
    // stores its data column by column as GL does, so the arrays compare without transposing.
    const QMatrix4x4 mvp = effect->transform().projectionMatrix * effect->transform().modelviewMatrix;
    EXPECT_EQ(matrix("u_mvp", 16), valuesOf(mvp.constData(), 16));
    EXPECT_EQ(matrix("u_modelview", 16), valuesOf(effect->transform().modelviewMatrix.constData(), 16));
    EXPECT_EQ(matrix("u_projection", 16), valuesOf(effect->transform().projectionMatrix.constData(), 16));
    // The normal matrix undoes the scale: the rotation over 2.
    const std::vector<GLfloat> normal = matrix("u_normal", 9);
    // The normal matrix is the inverse transpose of the upper 3 × 3 part, and for a rotation
    // scaled by 2 that is the rotation divided by 2: cos 30° / 2 ≈ 0.433 and sin 30° / 2 = 0.25.
    // The expected values are listed column by column, and the last is 0.5 because scale(2) scales
    // z too.
    const double c = std::cos(M_PI / 6) / 2, s = std::sin(M_PI / 6) / 2;
    const double expected[9] = {c, s, 0, -s, c, 0, 0, 0, 0.5};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(normal[std::size_t(i)], expected[i], 1e-6) << i;
    glUseProgram(0);
}

TEST(ZVShaderEffect, SourcesThatCannotBeReadOrBuiltLeaveNoProgram)
{
    zvgpu::GPUScope scope;
    tftest::LogCapture log;
    // With both files missing there is no effect at all. Both messages are expected, so the pixel
    // source must still be tried after the vertex source has failed.
    EXPECT_EQ(ZVShaderEffect::initWithVertexShaderPath(QStringLiteral("/nonexistent/a.vert"),
                                                       QStringLiteral("/nonexistent/a.frag")),
              nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("Error reading vertex shader at path /nonexistent/a.vert : ")));
    EXPECT_TRUE(log.contains(QStringLiteral("Error reading pixel shader at path /nonexistent/a.frag : ")));

    // Without a vertex source the effect is made, and its program does not build.
    const QString pixel = tftest::writeTemporaryFile(QStringLiteral("effect.frag"), kPixel.toUtf8());
    // The log is emptied before each stage, so that a message from an earlier one cannot satisfy a
    // later check.
    log.clear();
    const auto noVertex = ZVShaderEffect::initWithVertexShaderPath(QStringLiteral("/nonexistent/a.vert"), pixel);
    ASSERT_TRUE(noVertex);
    // The label is set so that the message about the missing program can be checked for it.
    noVertex->setLabel(QStringLiteral("no vertex"));
    noVertex->prepareToDraw();
    EXPECT_EQ(noVertex->program(), 0u);
    EXPECT_TRUE(log.contains(QStringLiteral("No program for shader <ZVShaderEffect: 0x")));
    EXPECT_TRUE(log.contains(QStringLiteral("no vertex")));

    log.clear();
    const auto broken = ZVShaderEffect::initWithVertexShader(kVertex, QStringLiteral("void main(void) { gl_FragColor = undeclared; }"));
    broken->prepareToDraw();
    // A failed build shows as program 0 after prepareToDraw(), together with the log. GL must also
    // be left without a pending error, as checked below.
    EXPECT_EQ(broken->program(), 0u);
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to compile pix shader : ")));
    EXPECT_TRUE(log.contains(QStringLiteral("No program for shader")));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The subclasses' own sources are resources.
    {
        // Points the resource lookup at a fixture folder for the length of this block. Once it is
        // destroyed, the two checks after the block show that both effects find their sources
        // again.
        gputest::FixtureResources elsewhere(tftest::sourcePath(QStringLiteral("tests/fixtures/gpu")));
        log.clear();
        EXPECT_EQ(ZVBaseEffect::init(), nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral(": Can't find ZVBaseShader source code")));
        EXPECT_EQ(ZVBlendEffect::init(), nullptr);
        EXPECT_TRUE(log.contains(QStringLiteral(": Can't find ZVBlendEffect source code")));
    }
    EXPECT_TRUE(ZVBaseEffect::init());
    EXPECT_TRUE(ZVBlendEffect::init());
}
