/*
 * Turns a blend mode number into a shader variant and a matching GL blend state. A changed mode
 * makes prepareToDraw request a rebuild, appendDefinesTo picks the define for it, and
 * setupBlending decides whether GL blends as well. The last two must agree on who composites, or
 * the blend would be applied twice or not at all.
 */
#include <ZVGraphicsKit/ZVGPUKit/Effects/ZVBlendEffect.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <array>

namespace {

// The index is the mode number and the text becomes part of a define, so neither order nor
// spelling can change alone: entry 5 yields "ModeLighten", which has to be a name the shader
// knows.
const std::array<const char*, 39> kModeNames = {
    "Normal",     "Multiply",   "Screen",          "Overlay",       "Darken",          "Lighten",   "ColorDodge",
    "ColorBurn",  "SoftLight",  "HardLight",       "Difference",    "Exclusion",       "Hue",       "Saturation",
    "Color",      "Luminosity", "Clear",           "Copy",          "SourceIn",        "SourceOut", "SourceAtop",
    "DestinationOver", "DestinationIn", "DestinationOut", "DestinationAtop", "XOR", "PlusDarker", "PlusLighter",
    "LinearBurn", "DarkerColor", "LinearDodge",    "HardMix",       "PinLight",        "LinearLight", "VividLight",
    "LighterColor", "Divide",   "Subtract",        "SoftLightClamp",
};

}  // namespace

const platform::ClassInfo& ZVBlendEffect::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVBlendEffect, ZVBaseEffect>("ZVBlendEffect").build();
    return info;
}

std::shared_ptr<ZVBlendEffect> ZVBlendEffect::init()
{
    const QString vertex = shaderPath(QStringLiteral("ZVBlendMode"), QStringLiteral("vert"));
    const QString pixel = shaderPath(QStringLiteral("ZVBlendMode"), QStringLiteral("frag"));
    if (vertex.isEmpty() || pixel.isEmpty()) {
        ZV_ERROR(QStringLiteral("%1 : Can't find ZVBlendEffect source code").arg(ZVBlendEffect().description()));
        return nullptr;
    }
    return initWithVertexShaderPath<ZVBlendEffect>(vertex, pixel);
}

QString ZVBlendEffect::nameOfBlendMode(std::int64_t mode)
{
    return mode >= 0 && mode < std::int64_t(kModeNames.size()) ? QString::fromLatin1(kModeNames[std::size_t(mode)])
                                                                : QString();
}

bool ZVBlendEffect::useOpenGLBlending() const
{
    // A mode added here also needs its own branch in setupBlending unless it simply overwrites, as
    // 17 does, because the shader no longer composites it.
    return m_blendMode == 0 || m_blendMode == 17 || m_blendMode == 23;
}

void ZVBlendEffect::appendDefinesTo(QString& defines) const
{
    ZVBaseEffect::appendDefinesTo(defines);
    if (useOpenGLBlending()) {
        defines += QStringLiteral("#define NO_BLENDING\n");
        return;
    }
    QString name = nameOfBlendMode(m_blendMode);
    if (name.isEmpty()) {
        ZV_ERROR(QStringLiteral("Unknown blend mode : %1").arg(m_blendMode));
        // Falling back keeps one mode define in the source. For mode 40 the shader gets
        // "ModeNormal", while setupBlending still sees 40 and turns GL blending off, leaving the
        // compositing to the shader.
        name = nameOfBlendMode(0);
    }
    defines += QStringLiteral("#define Mode") + name + u'\n';
}

void ZVBlendEffect::updateUniformsValues()
{
    const GLint mode = glGetUniformLocation(program(), "u_mode");
    // glUniform1i writes to the program in use, so this effect's program must be active by now.
    // The value is sent on each call, without a comparison with the previous one.
    if (mode >= 0)
        glUniform1i(mode, GLint(m_blendMode));
    ZVBaseEffect::updateUniformsValues();
}

void ZVBlendEffect::setupBlending()
{
    if (m_blendMode == 0) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else if (m_blendMode == 23) {
        glEnable(GL_BLEND);
        // The source colour is dropped and only its alpha counts: a source alpha of 0.25 leaves 75
        // percent of what is there.
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        // Blending is GL state that outlasts a draw, so it has to be switched off explicitly after
        // an effect that enabled it.
        glDisable(GL_BLEND);
    }
}

void ZVBlendEffect::prepareToDraw()
{
    if (m_blendMode != m_currentBlendMode) {
        // Both fields start at 0, so a new effect left on Normal makes no request here. The
        // request comes before the base call so that this draw can act on it.
        m_currentBlendMode = m_blendMode;
        setNeedsRecompile();
    }
    ZVBaseEffect::prepareToDraw();
}
