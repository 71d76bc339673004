#pragma once

// One desktop OpenGL context of the surfaceless display (GLDisplay.h), in the
// compatibility profile (GLSL 1.10 shaders and the legacy luminance and alpha formats
// stay available). A context made with another one as its share context joins that
// one's share group: textures, programs and sync objects are common to the group,
// framebuffer objects are not.
//
// Which context is current is EGL's record per thread; a context may be current on at
// most one thread at a time.

#include <epoxy/egl.h>

#include <memory>

namespace platform {

class GLContext {
public:
    // A context for the configuration (EGL_NO_CONFIG_KHR for none), of at least the
    // given OpenGL major version, in the share group of `share` (none: a new group).
    // Null on failure, with the EGL error through `error`.
    static std::unique_ptr<GLContext> create(EGLConfig config, int majorVersion, const GLContext* share,
                                             EGLint* error);
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Makes the context current on the calling thread; the EGL error on failure, else
    // EGL_SUCCESS.
    EGLint makeCurrent() const;
    // Leaves the calling thread without a current context.
    static EGLint clearCurrent();
    bool isCurrent() const { return currentNativeContext() == m_context; }

    EGLContext nativeContext() const { return m_context; }
    static EGLContext currentNativeContext();

private:
    explicit GLContext(EGLContext context) : m_context(context) {}

    EGLContext m_context;
};

}  // namespace platform
