/*
 * Creates, binds and destroys EGL contexts on the display held by GLDisplay::shared(), passing no
 * surface to EGL. What EGL creates or reports as current depends on the client API bound to the
 * calling thread, so desktop OpenGL is bound before those calls. Failures come back as EGL error
 * numbers.
 */
#include <Platform/GL/GLContext.h>

#include <Platform/GL/GLDisplay.h>

#include <vector>

namespace platform {

std::unique_ptr<GLContext> GLContext::create(EGLConfig config, int majorVersion, const GLContext* share,
                                             EGLint* error)
{
    GLDisplay& display = GLDisplay::shared();
    if (!display.isValid()) {
        if (error)
            *error = EGL_NOT_INITIALIZED;
        return nullptr;
    }
    GLDisplay::bindOpenGLForThisThread();
    const EGLContext shareContext = share ? share->m_context : EGL_NO_CONTEXT;
    // Desktop OpenGL of at least the version asked for, compatibility profile; without
    // context-creation attributes, whatever the driver gives.
    std::vector<EGLint> attributes;
    if (display.hasExtension("EGL_KHR_create_context")) {
        attributes = {EGL_CONTEXT_MAJOR_VERSION, majorVersion, EGL_CONTEXT_MINOR_VERSION, 0,
                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT};
    }
    attributes.push_back(EGL_NONE);
    EGLContext context = eglCreateContext(display.display(), config, shareContext, attributes.data());
    // A size above 1 means version attributes were sent and refused. The second attempt sends
    // none, which leaves the version to the driver.
    if (context == EGL_NO_CONTEXT && attributes.size() > 1) {
        const EGLint none[] = {EGL_NONE};
        context = eglCreateContext(display.display(), config, shareContext, none);
    }
    if (context == EGL_NO_CONTEXT) {
        // eglGetError() also resets the thread's error, so it is read once; after a retry it
        // describes the second attempt.
        if (error)
            *error = eglGetError();
        return nullptr;
    }
    if (error)
        *error = EGL_SUCCESS;
    return std::unique_ptr<GLContext>(new GLContext(context));
}

GLContext::~GLContext()
{
    // EGL defers the destruction while the context is current on some thread.
    if (isCurrent())
        clearCurrent();
    // The check above sees the calling thread only; a context current on another thread lives on
    // until that thread releases it.
    eglDestroyContext(GLDisplay::shared().display(), m_context);
}

EGLint GLContext::makeCurrent() const
{
    GLDisplay::bindOpenGLForThisThread();
    if (!eglMakeCurrent(GLDisplay::shared().display(), EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
        return eglGetError();
    return EGL_SUCCESS;
}

EGLint GLContext::clearCurrent()
{
    GLDisplay& display = GLDisplay::shared();
    // Without a display there can be no current context, so there is nothing to release and the
    // call succeeds.
    if (!display.isValid())
        return EGL_SUCCESS;
    GLDisplay::bindOpenGLForThisThread();
    if (eglGetCurrentContext() == EGL_NO_CONTEXT)
        return EGL_SUCCESS;
    if (!eglMakeCurrent(display.display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT))
        return eglGetError();
    return EGL_SUCCESS;
}

EGLContext GLContext::currentNativeContext()
{
    // eglGetCurrentContext() answers for the bound API, so a thread still on the OpenGL ES default
    // could miss its desktop context.
    GLDisplay::bindOpenGLForThisThread();
    return eglGetCurrentContext();
}

}  // namespace platform
