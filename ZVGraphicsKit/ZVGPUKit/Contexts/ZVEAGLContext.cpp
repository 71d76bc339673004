#include <ZVGraphicsKit/ZVGPUKit/Contexts/ZVEAGLContext.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPULockGuard.h>

#include <Platform/GL/GL.h>
#include <Platform/GL/GLDisplay.h>
#include <ZVFoundation/Logging/ZVLog.h>

#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> gForceSoftwareRenderer{false};

// The context made current through the class on this thread. When the thread ends, the
// record lets go of its context after leaving the thread without a current one.
struct CurrentRecord {
    std::shared_ptr<ZVEAGLContext> context;
    ~CurrentRecord()
    {
        if (context)
            platform::GLContext::clearCurrent();
    }
};

CurrentRecord& currentRecord()
{
    static thread_local CurrentRecord record;
    return record;
}

}  // namespace

std::shared_ptr<ZVEAGLContext> ZVEAGLContext::initWithAPI(std::uint64_t api, std::shared_ptr<ZVEAGLContext> sharegroup)
{
    zvgpu::GPULockGuard lock;
    auto self = std::make_shared<ZVEAGLContext>();
    self->m_sharegroup = sharegroup;
    self->m_api = api;

    platform::GLDisplay& display = platform::GLDisplay::shared();
    ZV_DEBUG(QStringLiteral("GL Version : %1.%2").arg(display.majorVersion()).arg(display.minorVersion()));

    // 24-bit colour with 8 bits of alpha, the best match first. Drawing goes into
    // framebuffer objects only, so a display without such a configuration can still
    // serve contexts without one.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    EGLint error = display.chooseConfig({EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE},
                                        &config);
    if (error != EGL_SUCCESS && display.hasExtension("EGL_KHR_no_config_context")) {
        config = EGL_NO_CONFIG_KHR;
        error = EGL_SUCCESS;
    }
    if (error != EGL_SUCCESS)
        ZV_ERROR(QStringLiteral("eglChooseConfig failed : %1").arg(platform::GLDisplay::errorName(error)));

    const platform::GLContext* share = sharegroup ? sharegroup->glContext() : nullptr;
    std::unique_ptr<platform::GLContext> context;
    if (error == EGL_SUCCESS) {
        context = platform::GLContext::create(config, int(api), share, &error);
        if (!context)
            ZV_ERROR(QStringLiteral("eglCreateContext failed : %1").arg(platform::GLDisplay::errorName(error)));
    }
    self->m_context = std::move(context);
    // Tried on the calling thread, which then gets back what it had current: making a
    // context must not change where the thread's GL work goes.
    if (self->m_context) {
        error = self->m_context->makeCurrent();
        if (error != EGL_SUCCESS)
            ZV_ERROR(QStringLiteral("eglMakeCurrent failed : %1").arg(platform::GLDisplay::errorName(error)));
        const std::shared_ptr<ZVEAGLContext>& previous = currentRecord().context;
        if (previous && previous->m_context)
            previous->m_context->makeCurrent();
        else
            platform::GLContext::clearCurrent();
    }
    return self;
}

std::shared_ptr<ZVEAGLContext> ZVEAGLContext::initWithAPI(std::uint64_t api)
{
    return initWithAPI(api, nullptr);
}

ZVEAGLContext::~ZVEAGLContext()
{
    zvgpu::GPULockGuard lock;
    if (m_context && m_context->isCurrent()) {
        ZV_INFO(QStringLiteral("Freeing current GLContext"));
        platform::GLContext::clearCurrent();
    }
    m_context.reset();
}

void ZVEAGLContext::setGlContext(std::unique_ptr<platform::GLContext> context)
{
    m_context = std::move(context);
}

std::shared_ptr<ZVEAGLContext> ZVEAGLContext::sharegroup() const
{
    if (m_sharegroup)
        return m_sharegroup;
    return std::static_pointer_cast<ZVEAGLContext>(std::const_pointer_cast<platform::Object>(shared_from_this()));
}

bool ZVEAGLContext::_makeCurrent()
{
    if (!m_context) {
        ZV_ERROR(QStringLiteral("eglMakeCurrent failed : no GL context"));
        return false;
    }
    const EGLint error = m_context->makeCurrent();
    if (error != EGL_SUCCESS) {
        ZV_ERROR(QStringLiteral("eglMakeCurrent failed : %1").arg(platform::GLDisplay::errorName(error)));
        return false;
    }
    static std::once_flag logged;
    std::call_once(logged, [] {
        ZV_INFO(QStringLiteral("OpenGL Renderer=%1").arg(QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))));
        ZV_INFO(QStringLiteral("OpenGL Version=%1").arg(QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_VERSION)))));
    });
    return true;
}

void ZVEAGLContext::_unmakeCurrent()
{
    platform::GLContext::clearCurrent();
}

bool ZVEAGLContext::setCurrentContext(std::shared_ptr<ZVEAGLContext> context)
{
    CurrentRecord& record = currentRecord();
    if (!context) {
        _unmakeCurrent();
        record.context.reset();
        return true;
    }
    // The record alone is not enough: the GL context may have been released on this
    // thread behind the class's back.
    if (record.context == context && context->m_context && context->m_context->isCurrent())
        return true;
    std::shared_ptr<ZVEAGLContext> old = std::move(record.context);
    // A context EGL refuses (one current on another thread) leaves this thread without
    // one, and the record says so.
    if (context->_makeCurrent()) {
        record.context = std::move(context);
    } else {
        _unmakeCurrent();
    }
    return true;
}

std::shared_ptr<ZVEAGLContext> ZVEAGLContext::currentContext()
{
    return currentRecord().context;
}

void ZVEAGLContext::setForceSoftwareRenderer(bool force)
{
    gForceSoftwareRenderer = force;
}

bool ZVEAGLContext::forceSoftwareRenderer()
{
    return gForceSoftwareRenderer;
}

QString ZVEAGLContext::description() const
{
    return QStringLiteral("<ZVEAGLContext: 0x%1 | API = %2>")
        .arg(quintptr(this), 0, 16)
        .arg(m_api);
}
