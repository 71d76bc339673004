#pragma once

// A shader effect with up to three textures: the source (texture2d0, on unit 0), the
// destination (texture2d1, unit 1) and a third (texture2d2, unit 2). Its own sources are
// the resources "Shaders/ZVBaseShader.vert" and ".frag": the vertex colour "a_color"
// modulated by each texture in use, drawn over what is there (one, one minus source
// alpha).
//
// Uniforms: "u_sampler0" and "u_texture0disabled" (1 unless the first texture is in
// use), "u_sampler1" and "u_sampler2" when those textures are in use. Defines besides
// the shader effect's: "TEXCOORD1" and "TEXCOORD2" when the second and third textures are
// in use (on and named); a change of either rebuilds the program.

#include <ZVGraphicsKit/ZVGPUKit/Effects/EffectPropertyTexture.h>
#include <ZVGraphicsKit/ZVGPUKit/Effects/ZVShaderEffect.h>

class ZVBaseEffect : public ZVShaderEffect {
public:
    static constexpr int countOfTexturesUsed = 3;

    ZVBaseEffect() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The effect of the resources "Shaders/ZVBaseShader.vert" and ".frag"; null after an
    // ERROR line when either is missing.
    static std::shared_ptr<ZVBaseEffect> init();

    zvgpu::EffectPropertyTexture& texture2d0() { return m_texture2d0; }
    zvgpu::EffectPropertyTexture& texture2d1() { return m_texture2d1; }
    zvgpu::EffectPropertyTexture& texture2d2() { return m_texture2d2; }
    zvgpu::EffectPropertyTexture& sourceTexture() { return m_texture2d0; }
    zvgpu::EffectPropertyTexture& destinationTexture() { return m_texture2d1; }

    void appendDefinesTo(QString& defines) const override;
    void prepareToDraw() override;

protected:
    // The path of the resource "Shaders/<name>.<extension>"; empty when it is missing.
    static QString shaderPath(const QString& name, const QString& extension);

    void bindUniforms() override;
    void updateUniformsValues() override;
    void setupBlending() override;

private:
    // Binds the texture on its unit and sets its sampler (when changed), unit 0 active after.
    void bindTexture(const zvgpu::EffectPropertyTexture& texture, GLint unit, const QString& sampler);

    // The texture states the program was built for.
    bool m_texture1Enabled = false;
    bool m_texture2Enabled = false;
    zvgpu::EffectPropertyTexture m_texture2d0;
    zvgpu::EffectPropertyTexture m_texture2d1;
    zvgpu::EffectPropertyTexture m_texture2d2;
};
