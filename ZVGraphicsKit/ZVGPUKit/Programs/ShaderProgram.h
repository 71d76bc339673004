#pragma once

// Compiling and linking the GLSL programs of the kit (the textures' pass-through program
// and every filter's). All of them follow one interface: vertex attribute 0 "vertices"
// (the corners of the quad) and 1 "uv" (texture coordinates). Callers log failures with
// their own messages; the info log comes back through `log`.

#include <Platform/GL/GL.h>

#include <QByteArray>
#include <QString>

namespace zvgpu {

class ShaderProgram {
public:
    // A compiled shader of the type, or 0 (the shader is deleted again) with the info log.
    static GLuint compile(GLenum type, const QByteArray& source, QString* log);
    // A program of the two shaders, with "vertices" bound to 0 and "uv" to 1, linked;
    // the shaders are deleted (they live on inside the program). 0 with the info log
    // when linking fails.
    static GLuint link(GLuint fragmentShader, GLuint vertexShader, QString* log);
};

}  // namespace zvgpu
