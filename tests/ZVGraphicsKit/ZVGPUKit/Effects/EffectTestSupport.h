#pragma once

// What the effect tests share: a quad drawn into a texture with an effect, and pictures
// of premultiplied bytes.

#include <tests/support/GPUTestSupport.h>

#include <ZVGraphicsKit/ZVGPUKit/Effects/ZVShaderEffect.h>
#include <ZVGraphicsKit/ZVGPUKit/Textures/ZVGPUTexture2D.h>

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

namespace effecttest {

// A texture of premultiplied RGBA bytes, width × height (multiples of 4 keep the texture
// the picture's own size).
inline std::shared_ptr<ZVGPUTexture2D> textureOf(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    return ZVGPUTexture2D::initWithData(rgba.data(), 1, std::uint64_t(width), std::uint64_t(height),
                                        platform::Size(width, height));
}

inline std::vector<std::uint8_t> bytesOf(ZVGPUTexture2D& texture)
{
    const QByteArray bytes = gputest::readContent(texture);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// The whole target covered by one quad: "a_position" the corners, "a_color" white,
// "a_texcoord0" and "a_texcoord1" the texture corners.
inline void drawQuad()
{
    static const GLfloat positions[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    static const GLfloat coordinates[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glEnableVertexAttribArray(0);
    glVertexAttrib4f(2, 1, 1, 1, 1);
    for (GLuint attribute : {3u, 4u}) {
        glVertexAttribPointer(attribute, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
        glEnableVertexAttribArray(attribute);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    for (GLuint attribute : {0u, 3u, 4u})
        glDisableVertexAttribArray(attribute);
}

// Draws the quad into the target with the effect (prepared inside the target's focus).
inline void drawInto(ZVGPUTexture2D& target, ZVShaderEffect& effect)
{
    target.lockFocus();
    effect.prepareToDraw();
    drawQuad();
    glUseProgram(0);
    glDisable(GL_BLEND);
    target.unlockFocus();
}

}  // namespace effecttest
