/*
 * Turns GLSL source into linked programs in two steps, with no state of its own: each shader is
 * compiled first, then a pair is linked. Both steps return 0 on failure and fill the log only if
 * the caller passed one. They need a current GL context.
 */
#include <ZVGraphicsKit/ZVGPUKit/Programs/ShaderProgram.h>

#include <algorithm>
#include <vector>

namespace zvgpu {

GLuint ShaderProgram::compile(GLenum type, const QByteArray& source, QString* log)
{
    const GLuint shader = glCreateShader(type);
    if (!shader) {
        if (log)
            *log = QStringLiteral("no shader object");
        return 0;
    }
    const GLchar* text = source.constData();
    const GLint length = GLint(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    if (log) {
        GLint size = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &size);
        // The driver may report a length of 0 when it has no log; one zeroed byte still reads as
        // an empty string.
        std::vector<GLchar> buffer(std::size_t(std::max(size, 1)), 0);
        glGetShaderInfoLog(shader, GLsizei(buffer.size()), nullptr, buffer.data());
        *log = QString::fromUtf8(buffer.data()).trimmed();
    }
    glDeleteShader(shader);
    return 0;
}

GLuint ShaderProgram::link(GLuint fragmentShader, GLuint vertexShader, QString* log)
{
    const GLuint program = glCreateProgram();
    glAttachShader(program, fragmentShader);
    glAttachShader(program, vertexShader);
    // An attached shader is only marked here and goes with the program, so callers must not use
    // either name again, even when linking fails.
    glDeleteShader(fragmentShader);
    glDeleteShader(vertexShader);
    // Attribute locations take effect at the next link, so they are bound before it.
    glBindAttribLocation(program, 0, "vertices");
    glBindAttribLocation(program, 1, "uv");
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked)
        return program;
    if (log) {
        GLint size = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &size);
        std::vector<GLchar> buffer(std::size_t(std::max(size, 1)), 0);
        glGetProgramInfoLog(program, GLsizei(buffer.size()), nullptr, buffer.data());
        *log = QString::fromUtf8(buffer.data()).trimmed();
    }
    glDeleteProgram(program);
    return 0;
}

}  // namespace zvgpu
