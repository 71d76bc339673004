#pragma once

// One OpenGL context, created off-screen (no drawable) on the surfaceless EGL display.
// Every context made with a share group joins the group of that context, so textures
// and programs made on one thread are usable on every other.
//
// The context last made current through this class is recorded per thread: each thread
// has its own current context, as OpenGL itself has.

#include <Platform/Core/Object.h>
#include <Platform/GL/GLContext.h>

#include <cstdint>
#include <memory>

class ZVEAGLContext : public platform::Object {
public:
    ZVEAGLContext() = default;
    ~ZVEAGLContext() override;

    // A new context of the API version (callers pass 2) in the share group of
    // `sharegroup` (none: it starts a group of its own). It is tried on the calling
    // thread, which keeps the context it had current. EGL failures are logged and do not
    // stop creation: the object comes back without a GL context then (glContext() null).
    static std::shared_ptr<ZVEAGLContext> initWithAPI(std::uint64_t api, std::shared_ptr<ZVEAGLContext> sharegroup);
    static std::shared_ptr<ZVEAGLContext> initWithAPI(std::uint64_t api);

    platform::GLContext* glContext() const { return m_context.get(); }
    void setGlContext(std::unique_ptr<platform::GLContext> context);
    // The context whose share group this one joined; the context itself when it was made
    // without one.
    std::shared_ptr<ZVEAGLContext> sharegroup() const;
    std::uint64_t API() const { return m_api; }

    // Makes the GL context current on the calling thread (logs the renderer and version
    // once per process); false after an ERROR line when EGL refuses. The second clears
    // the calling thread's current GL context.
    bool _makeCurrent();
    static void _unmakeCurrent();

    // The calling thread's current context: nothing happens when the context is already
    // recorded and really current on this thread; otherwise it is made current and
    // recorded. Nil, or a context EGL refuses (it is current on another thread), leaves
    // the thread without one. Always true.
    static bool setCurrentContext(std::shared_ptr<ZVEAGLContext> context);
    static std::shared_ptr<ZVEAGLContext> currentContext();

    // Accepted and kept; context creation does not consult it.
    static void setForceSoftwareRenderer(bool force);
    static bool forceSoftwareRenderer();

    QString description() const override;

private:
    std::unique_ptr<platform::GLContext> m_context;
    std::shared_ptr<ZVEAGLContext> m_sharegroup;   // null when the context is its own group
    std::uint64_t m_api = 0;
};
