#pragma once

// The one EGL display of the process, on Mesa's surfaceless platform: contexts without
// a window or a pixel buffer, drawing only into framebuffer objects. Where there is no
// GPU, Mesa renders with llvmpipe on the CPU.
//
// EGL keeps the bound client API per thread (OpenGL ES unless told otherwise), so every
// call here that creates, binds or asks for a context first binds desktop OpenGL for the
// calling thread.

#include <epoxy/egl.h>

#include <QString>

#include <vector>

namespace platform {

class GLDisplay {
public:
    // Opened at the first call (thread-safe) and kept for the life of the process: it is
    // never terminated, as contexts of other threads may still be in use at exit.
    static GLDisplay& shared();

    bool isValid() const { return m_display != EGL_NO_DISPLAY; }
    EGLDisplay display() const { return m_display; }
    // The version eglInitialize reported (0.0 when the display could not be opened).
    int majorVersion() const { return m_major; }
    int minorVersion() const { return m_minor; }
    bool hasExtension(const char* name) const;

    // The first configuration matching the attribute list (EGL_NONE-terminated pairs) that
    // renders desktop OpenGL. Answers 0 (EGL_SUCCESS) and the configuration, or the EGL
    // error; EGL_BAD_MATCH when no configuration matches.
    EGLint chooseConfig(const std::vector<EGLint>& attributes, EGLConfig* config) const;

    // Binds desktop OpenGL as the calling thread's client API (once per thread).
    static void bindOpenGLForThisThread();

    // Text for an EGL error number, for log lines.
    static QString errorName(EGLint error);

private:
    GLDisplay();

    EGLDisplay m_display = EGL_NO_DISPLAY;
    int m_major = 0;
    int m_minor = 0;
};

}  // namespace platform
