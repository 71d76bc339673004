#pragma once

// One texture of a shader effect: whether it is on, its GL name and target. The caller
// sets them before drawing; a texture counts only when it is on and has a name.

#include <Platform/GL/GL.h>

namespace zvgpu {

struct EffectPropertyTexture {
    bool enabled = true;
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;

    bool isUsed() const { return enabled && name != 0; }
};

}  // namespace zvgpu
