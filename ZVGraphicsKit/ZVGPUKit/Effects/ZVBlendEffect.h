#pragma once

// A base effect that composites its source texture over its destination texture with
// one of 39 blend modes, numbered as the drawing context's blend modes are:
//
//    0 Normal        10 Difference    20 SourceAtop        30 LinearDodge
//    1 Multiply      11 Exclusion     21 DestinationOver   31 HardMix
//    2 Screen        12 Hue           22 DestinationIn     32 PinLight
//    3 Overlay       13 Saturation    23 DestinationOut    33 LinearLight
//    4 Darken        14 Color         24 DestinationAtop   34 VividLight
//    5 Lighten       15 Luminosity    25 XOR               35 LighterColor
//    6 ColorDodge    16 Clear         26 PlusDarker        36 Divide
//    7 ColorBurn     17 Copy          27 PlusLighter       37 Subtract
//    8 SoftLight     18 SourceIn      28 LinearBurn        38 SoftLightClamp
//    9 HardLight     19 SourceOut     29 DarkerColor
//
// Modes 0, 17 and 23 leave compositing to GL (define "NO_BLENDING": the shader writes
// the source): Normal with (one, one minus source alpha), DestinationOut with (zero, one
// minus source alpha), Copy without blending. Every other mode is the define
// "Mode<Name>": the shader composites the source with the destination texture itself and
// GL blending is off. The sources are the resources "Shaders/ZVBlendMode.vert" and
// ".frag"; a change of mode rebuilds the program. The mode is also sent as "u_mode".

#include <ZVGraphicsKit/ZVGPUKit/Effects/ZVBaseEffect.h>

#include <cstdint>

class ZVBlendEffect : public ZVBaseEffect {
public:
    ZVBlendEffect() = default;

    static const platform::ClassInfo& staticClassInfo();
    const platform::ClassInfo& classInfo() const override { return staticClassInfo(); }

    // The effect of the resources "Shaders/ZVBlendMode.vert" and ".frag"; null after an
    // ERROR line when either is missing.
    static std::shared_ptr<ZVBlendEffect> init();

    // The name a mode's define carries ("Lighten" for 5); empty outside 0 to 38.
    static QString nameOfBlendMode(std::int64_t mode);

    std::int64_t blendMode() const { return m_blendMode; }
    void setBlendMode(std::int64_t mode) { m_blendMode = mode; }
    // Whether GL composites (modes 0, 17 and 23).
    bool useOpenGLBlending() const;

    // A mode outside 0 to 38 logs ERROR "Unknown blend mode : …" and is drawn as Normal.
    void appendDefinesTo(QString& defines) const override;
    void prepareToDraw() override;

protected:
    void updateUniformsValues() override;
    void setupBlending() override;

private:
    std::int64_t m_currentBlendMode = 0;   // the mode the program was built for
    std::int64_t m_blendMode = 0;
};
