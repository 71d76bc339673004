#include <ZVGraphicsKit/ZVGPUKit/Contexts/ZVGPUContext.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GLErrorCheck.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPULockGuard.h>
#include <ZVGraphicsKit/ZVGPUKit/Contexts/ZVEAGLContext.h>
#include <ZVGraphicsKit/ZVGPUKit/Images/ZVGPUImage.h>

#include <ZVFoundation/Logging/ZVLog.h>

#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace {

using ThreadTable = std::map<std::thread::id, std::shared_ptr<ZVGPUContext>>;

// The class-wide state lives for the whole process (threads may still end while static
// objects are destroyed at exit).
struct ClassState {
    std::mutex rootLock;
    std::shared_ptr<ZVEAGLContext> root;   // the share-group root, kept for good

    std::mutex threadContextsLock;
    ThreadTable threadContexts;            // handle current on each thread
    std::mutex threadSharedContextsLock;
    ThreadTable threadSharedContexts;      // each thread's own handle

    std::atomic<bool> lockingEnabled{false};
    std::recursive_mutex gpuLock;          // "ZVGPULock"
};

ClassState& state()
{
    static ClassState* s = new ClassState;
    return *s;
}

// Made when a thread first uses the thread tables; when the thread ends it drops the
// thread's records, which lets go of the thread's GL context. It makes the current-context
// record of ZVEAGLContext first, so that this record is destroyed after it.
struct ThreadExitHook {
    ThreadExitHook() { (void)ZVEAGLContext::currentContext(); }
    ~ThreadExitHook() { ZVGPUContext::cleanThreadContext(); }
};

void watchThreadExit()
{
    static thread_local ThreadExitHook hook;
    (void)hook;
}

QString describe(const std::shared_ptr<ZVEAGLContext>& context)
{
    return context ? context->description() : QStringLiteral("(null)");
}

}  // namespace

std::shared_ptr<ZVGPUContext> ZVGPUContext::init()
{
    // The GPU lock first: context creation takes it too, and two first handles made at
    // once must not start two share groups.
    zvgpu::GPULockGuard gpu;
    auto self = std::make_shared<ZVGPUContext>();
    ClassState& s = state();
    std::lock_guard guard(s.rootLock);
    if (s.root) {
        self->m_context = ZVEAGLContext::initWithAPI(2, s.root);
    } else {
        std::shared_ptr<::ZVEAGLContext> context = ZVEAGLContext::currentContext();
        if (!context)
            context = ZVEAGLContext::initWithAPI(2);
        self->m_context = context;
        s.root = context;
    }
    return self;
}

std::shared_ptr<ZVGPUContext> ZVGPUContext::initWithZVEAGLContext(std::shared_ptr<::ZVEAGLContext> context)
{
    if (!context)
        return init();
    auto self = std::make_shared<ZVGPUContext>();
    self->m_context = std::move(context);
    return self;
}

std::shared_ptr<ZVGPUContext> ZVGPUContext::contextWithCGContext(platform::GraphicsContext*, const platform::ValueMap&)
{
    return init();
}

ZVGPUContext::~ZVGPUContext() = default;

std::shared_ptr<ZVGPUContext> ZVGPUContext::sharedContext()
{
    watchThreadExit();
    ClassState& s = state();
    const std::thread::id thread = std::this_thread::get_id();
    {
        std::lock_guard guard(s.threadSharedContextsLock);
        auto found = s.threadSharedContexts.find(thread);
        if (found != s.threadSharedContexts.end())
            return found->second;
    }
    // Made outside the table's lock: creation takes the GPU lock, and the bracket holds
    // that one while it asks for the handle. Only this thread adds its own entry.
    std::shared_ptr<ZVGPUContext> handle = init();
    std::lock_guard guard(s.threadSharedContextsLock);
    s.threadSharedContexts[thread] = handle;
    return handle;
}

std::shared_ptr<ZVGPUContext> ZVGPUContext::currentContext()
{
    watchThreadExit();
    ClassState& s = state();
    std::shared_ptr<ZVGPUContext> handle;
    {
        std::lock_guard guard(s.threadContextsLock);
        auto found = s.threadContexts.find(std::this_thread::get_id());
        if (found != s.threadContexts.end())
            handle = found->second;
    }
    if (!handle)
        return nullptr;
    const std::shared_ptr<::ZVEAGLContext> current = ZVEAGLContext::currentContext();
    if (handle->m_context != current) {
        if (current) {
            ZV_WARN(QStringLiteral("Unexpected current EAGLContext : %1 != %2 (GPUCtxt = %3)")
                        .arg(describe(handle->m_context), describe(current), handle->description()));
        }
        handle->_makeCurrent();
    } else if (current && current->glContext() && !current->glContext()->isCurrent()) {
        // Released behind the classes' backs: bind it again.
        handle->_makeCurrent();
    }
    return handle;
}

void ZVGPUContext::setCurrentContext(std::shared_ptr<ZVGPUContext> context)
{
    watchThreadExit();
    setCurrent(std::move(context));
}

void ZVGPUContext::setCurrent(std::shared_ptr<ZVGPUContext> context)
{
    ClassState& s = state();
    const std::thread::id thread = std::this_thread::get_id();
    std::shared_ptr<ZVGPUContext> replaced;   // let go of outside the lock
    {
        std::unique_lock guard(s.threadContextsLock);
        auto found = s.threadContexts.find(thread);
        if (context && found != s.threadContexts.end() && found->second == context) {
            guard.unlock();
            context->_makeCurrent();
            return;
        }
        if (!context) {
            if (found != s.threadContexts.end()) {
                replaced = std::move(found->second);
                s.threadContexts.erase(found);
            }
            guard.unlock();
            ZVEAGLContext::setCurrentContext(nullptr);
            return;
        }
        for (const auto& [other, handle] : s.threadContexts) {
            if (other != thread && handle == context) {
                ZV_WARN(QStringLiteral("Warning : %1 already used by another thread").arg(context->description()));
                break;
            }
        }
        if (found != s.threadContexts.end()) {
            replaced = std::move(found->second);
            found->second = context;
        } else {
            s.threadContexts.emplace(thread, context);
        }
    }
    context->_makeCurrent();
}

void ZVGPUContext::makeCurrentContext()
{
    setCurrentContext(std::static_pointer_cast<ZVGPUContext>(shared_from_this()));
}

void ZVGPUContext::_makeCurrent()
{
    ZVEAGLContext::setCurrentContext(m_context);
}

bool ZVGPUContext::isValid() const
{
    return m_context && m_context->glContext();
}

bool ZVGPUContext::hasARB_framebuffer_object()
{
    const int known = m_hasARB_framebuffer_object.load();
    if (known >= 0)
        return known != 0;
    bool has = true;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ZV_GL_CHECK();
    if (extensions)
        has = std::strstr(extensions, "ARB_framebuffer_object") != nullptr;
    else
        ZV_WARN(QStringLiteral("Error while getting OpenGL extensions"));
    m_hasARB_framebuffer_object = has ? 1 : 0;
    return has;
}

void ZVGPUContext::setHasARB_framebuffer_object(bool has)
{
    m_hasARB_framebuffer_object = has ? 1 : 0;
}

QImage ZVGPUContext::createCGImage(ZVGPUImage& image, const platform::Rect& rect)
{
    const QImage bitmap = image.CGImage();
    if (rect == image.extent())
        return bitmap;
    return bitmap.copy(QRectF(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height).toAlignedRect());
}

void ZVGPUContext::resetSharedContexts()
{
    ClassState& s = state();
    ThreadTable dropped;
    {
        std::lock_guard guard(s.threadSharedContextsLock);
        dropped.swap(s.threadSharedContexts);
    }
}

void ZVGPUContext::cleanThreadContext()
{
    // Also runs from the thread-exit hook, which must not be asked for again.
    setCurrent(nullptr);
    ClassState& s = state();
    std::shared_ptr<ZVGPUContext> own;
    {
        std::lock_guard guard(s.threadSharedContextsLock);
        auto found = s.threadSharedContexts.find(std::this_thread::get_id());
        if (found != s.threadSharedContexts.end()) {
            own = std::move(found->second);
            s.threadSharedContexts.erase(found);
        }
    }
}

void ZVGPUContext::enableLocking(bool)
{
    state().lockingEnabled = true;
}

void ZVGPUContext::lock()
{
    ClassState& s = state();
    if (s.lockingEnabled)
        s.gpuLock.lock();
}

void ZVGPUContext::unlock()
{
    ClassState& s = state();
    if (s.lockingEnabled)
        s.gpuLock.unlock();
}

bool ZVGPUContext::lockIfEnabled()
{
    ClassState& s = state();
    if (!s.lockingEnabled)
        return false;
    s.gpuLock.lock();
    return true;
}

bool ZVGPUContext::tryLock()
{
    ClassState& s = state();
    return !s.lockingEnabled || s.gpuLock.try_lock();
}
