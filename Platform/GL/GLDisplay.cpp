/*
 * Opens the process's EGL display once and answers questions about it. The constructor records the
 * display only after every step has succeeded, so isValid() is the one test for a usable display,
 * and the extension and configuration queries check it first. Binding the client API is separate,
 * as each thread must do it for itself.
 */
#include <Platform/GL/GLDisplay.h>

#include <cstring>

namespace platform {

GLDisplay& GLDisplay::shared()
{
    // Never destroyed: see the header.
    static GLDisplay* display = new GLDisplay;
    return *display;
}

GLDisplay::GLDisplay()
{
    // This extension is a client extension, so it is queried on EGL_NO_DISPLAY, before a display
    // exists. Each early return leaves m_display unset.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        return;
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return;
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return;
    m_display = display;
    m_major = major;
    m_minor = minor;
}

bool GLDisplay::hasExtension(const char* name) const
{
    return isValid() && epoxy_has_egl_extension(m_display, name);
}

EGLint GLDisplay::chooseConfig(const std::vector<EGLint>& attributes, EGLConfig* config) const
{
    if (!isValid())
        return EGL_NOT_INITIALIZED;
    std::vector<EGLint> list;
    // Copies whole pairs up to EGL_NONE or the end of the vector, so the terminator may be
    // missing. {EGL_RED_SIZE, 8, EGL_NONE} keeps its pair, and the OpenGL requirement and a new
    // terminator follow it.
    for (std::size_t i = 0; i + 1 < attributes.size() && attributes[i] != EGL_NONE; i += 2) {
        list.push_back(attributes[i]);
        list.push_back(attributes[i + 1]);
    }
    list.push_back(EGL_RENDERABLE_TYPE);
    list.push_back(EGL_OPENGL_BIT);
    list.push_back(EGL_NONE);
    EGLint count = 0;
    if (!eglChooseConfig(m_display, list.data(), config, 1, &count))
        return eglGetError();
    // eglChooseConfig() succeeds even when nothing matches, so the count has to be checked too.
    return count > 0 ? EGL_SUCCESS : EGL_BAD_MATCH;
}

void GLDisplay::bindOpenGLForThisThread()
{
    // The flag stays false when binding fails, so the next call tries again. Once true, it relies
    // on no other code binding a different API on this thread.
    thread_local bool bound = false;
    if (!bound)
        bound = eglBindAPI(EGL_OPENGL_API);
}

QString GLDisplay::errorName(EGLint error)
{
    switch (error) {
    case EGL_SUCCESS: return QStringLiteral("EGL_SUCCESS");
    case EGL_NOT_INITIALIZED: return QStringLiteral("EGL_NOT_INITIALIZED");
    case EGL_BAD_ACCESS: return QStringLiteral("EGL_BAD_ACCESS");
    case EGL_BAD_ALLOC: return QStringLiteral("EGL_BAD_ALLOC");
    case EGL_BAD_ATTRIBUTE: return QStringLiteral("EGL_BAD_ATTRIBUTE");
    case EGL_BAD_CONFIG: return QStringLiteral("EGL_BAD_CONFIG");
    case EGL_BAD_CONTEXT: return QStringLiteral("EGL_BAD_CONTEXT");
    case EGL_BAD_DISPLAY: return QStringLiteral("EGL_BAD_DISPLAY");
    case EGL_BAD_MATCH: return QStringLiteral("EGL_BAD_MATCH");
    case EGL_BAD_PARAMETER: return QStringLiteral("EGL_BAD_PARAMETER");
    case EGL_BAD_SURFACE: return QStringLiteral("EGL_BAD_SURFACE");
    case EGL_CONTEXT_LOST: return QStringLiteral("EGL_CONTEXT_LOST");
    default: return QStringLiteral("0x%1").arg(error, 4, 16, QLatin1Char('0'));
    }
}

}  // namespace platform
