/*
 * Feeds up to three textures to a shader program. Callers fill in the texture structs, then
 * prepareToDraw compares the use of the second and third with what the last build assumed and asks
 * for a rebuild when they differ. The other overrides supply the matching defines, uniform
 * locations, bindings and blend state. They rely on the same isUsed() test, so texture settings
 * must be final before prepareToDraw runs.
 */
#include <ZVGraphicsKit/ZVGPUKit/Effects/ZVBaseEffect.h>

#include <Platform/Core/Bundle.h>
#include <ZVFoundation/Logging/ZVLog.h>

namespace {

const QString kSampler0 = QStringLiteral("u_sampler0");
const QString kTexture0Disabled = QStringLiteral("u_texture0disabled");
const QString kSampler1 = QStringLiteral("u_sampler1");
const QString kSampler2 = QStringLiteral("u_sampler2");

}  // namespace

const platform::ClassInfo& ZVBaseEffect::staticClassInfo()
{
    static const platform::ClassInfo info = platform::ClassBuilder<ZVBaseEffect, ZVShaderEffect>("ZVBaseEffect").build();
    return info;
}

QString ZVBaseEffect::shaderPath(const QString& name, const QString& extension)
{
    return platform::Bundle::mainBundle().pathForResource(QStringLiteral("Shaders/") + name, extension);
}

std::shared_ptr<ZVBaseEffect> ZVBaseEffect::init()
{
    const QString vertex = shaderPath(QStringLiteral("ZVBaseShader"), QStringLiteral("vert"));
    const QString pixel = shaderPath(QStringLiteral("ZVBaseShader"), QStringLiteral("frag"));
    if (vertex.isEmpty() || pixel.isEmpty()) {
        // A static method has no object to describe, so a temporary effect supplies the text for
        // the log line.
        ZV_ERROR(QStringLiteral("%1 : Can't find ZVBaseShader source code").arg(ZVBaseEffect().description()));
        return nullptr;
    }
    return initWithVertexShaderPath<ZVBaseEffect>(vertex, pixel);
}

void ZVBaseEffect::appendDefinesTo(QString& defines) const
{
    ZVShaderEffect::appendDefinesTo(defines);
    if (m_texture2d1.isUsed())
        defines += QStringLiteral("#define TEXCOORD1\n");
    if (m_texture2d2.isUsed())
        defines += QStringLiteral("#define TEXCOORD2\n");
}

void ZVBaseEffect::bindUniforms()
{
    updateLocationForUniform(kSampler0);
    updateLocationForUniform(kTexture0Disabled);
    if (m_texture2d1.isUsed())
        updateLocationForUniform(kSampler1);
    if (m_texture2d2.isUsed())
        updateLocationForUniform(kSampler2);
    ZVShaderEffect::bindUniforms();
}

void ZVBaseEffect::bindTexture(const zvgpu::EffectPropertyTexture& texture, GLint unit, const QString& sampler)
{
    const GLint location = uniformForName(sampler);
    // GL gives a negative location for a uniform that is not active in the program; the texture is
    // then not bound either.
    if (!texture.isUsed() || location < 0)
        return;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(texture.target, texture.name);
    // The result of uniform() gates the GL call, so an unchanged unit is not sent again. The bind
    // above is unconditional, because the texture name can change while its unit stays the same.
    if (uniform(sampler, platform::Value(unit)))
        glUniform1i(location, unit);
    glActiveTexture(GL_TEXTURE0);
}

void ZVBaseEffect::updateUniformsValues()
{
    bindTexture(m_texture2d0, 0, kSampler0);
    const GLint disabled = uniformForName(kTexture0Disabled);
    // The first texture has no define of its own: turning it off or on changes this flag at draw
    // time and needs no rebuild.
    const int isDisabled = m_texture2d0.isUsed() ? 0 : 1;
    if (disabled >= 0 && uniform(kTexture0Disabled, platform::Value(isDisabled)))
        glUniform1i(disabled, isDisabled);
    bindTexture(m_texture2d1, 1, kSampler1);
    bindTexture(m_texture2d2, 2, kSampler2);
    ZVShaderEffect::updateUniformsValues();
}

void ZVBaseEffect::setupBlending()
{
    glEnable(GL_BLEND);
    // These factors expect premultiplied colour: red 0.5 at alpha 0.5 over white gives 0.5 + 0.5 ×
    // 1 = 1.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void ZVBaseEffect::prepareToDraw()
{
    // The second and third textures' coordinates are defines of the program.
    if (m_texture2d1.isUsed() != m_texture1Enabled || m_texture2d2.isUsed() != m_texture2Enabled) {
        // Only a change of use gets here: replacing name 5 by name 9 keeps the program, while
        // replacing 5 by 0 asks for a new one.
        m_texture1Enabled = m_texture2d1.isUsed();
        m_texture2Enabled = m_texture2d2.isUsed();
        setNeedsRecompile();
    }
    ZVShaderEffect::prepareToDraw();
}
