#pragma once

// The GPU context handle the rest of the kit uses: one per thread, each wrapping its
// own ZVEAGLContext in the one share group of the process, so that GPU work runs on
// whichever thread asks for it. Also the optional process-wide GPU lock and the
// framebuffer-object extension test.
//
// Every GPU operation of the kit runs inside one bracket (zvgpu::GPUScope): take the
// GPU lock, note the thread's current handle, make the thread's own handle current when
// there is none, do the GL work, put the noted handle back (none included), release the
// lock.

#include <Platform/Core/Geometry.h>
#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <QImage>

#include <atomic>
#include <memory>

class ZVEAGLContext;
class ZVGPUImage;

namespace zvgpu {
class GPULockGuard;
}

namespace platform {
class GraphicsContext;
}

class ZVGPUContext : public platform::Object {
public:
    ZVGPUContext() = default;
    ~ZVGPUContext() override;

    // A handle with a new context in the process's share group. The first handle of the
    // process adopts the calling thread's current ZVEAGLContext (a new one when there is
    // none), which becomes the share-group root for the life of the process.
    static std::shared_ptr<ZVGPUContext> init();
    // A handle over that context; null makes a plain init().
    static std::shared_ptr<ZVGPUContext> initWithZVEAGLContext(std::shared_ptr<::ZVEAGLContext> context);
    // A new handle made by init(); the arguments are not used.
    static std::shared_ptr<ZVGPUContext> contextWithCGContext(platform::GraphicsContext* context,
                                                              const platform::ValueMap& options);

    // The calling thread's own handle, made at the first call on the thread and dropped
    // when the thread ends.
    static std::shared_ptr<ZVGPUContext> sharedContext();
    // The handle recorded as current for the calling thread, or null (no context is made
    // for a thread that never set one). A recorded handle whose context is no longer the
    // thread's current one is made current again first (WARN when another context was
    // made current in between).
    static std::shared_ptr<ZVGPUContext> currentContext();
    // Records the handle as the calling thread's current one and makes its context
    // current; null leaves the thread without a context. A handle that another thread
    // has recorded is taken all the same, after a WARN line.
    static void setCurrentContext(std::shared_ptr<ZVGPUContext> context);
    void makeCurrentContext();
    void _makeCurrent();

    std::shared_ptr<::ZVEAGLContext> ZVEAGLContext() const { return m_context; }
    bool isValid() const;

    // Whether the GL extensions string names "ARB_framebuffer_object" (asked once per
    // handle, with its context current); YES when the string cannot be read. Without it,
    // framebuffers go through the EXT entry points and textures are sized in powers of two.
    bool hasARB_framebuffer_object();
    // Sets the cached answer as though the test had run (to try the EXT paths and the
    // power-of-two sizes on a driver that has the extension).
    void setHasARB_framebuffer_object(bool has);

    // The picture's bitmap, or the part of it in `rect` (pixels, from the top-left) when
    // that is not the whole extent.
    QImage createCGImage(ZVGPUImage& image, const platform::Rect& rect);

    // Forgets every thread's own handle.
    static void resetSharedContexts();
    // Leaves the calling thread without a current handle and drops its own handle; runs
    // by itself when a thread that used the class ends.
    static void cleanThreadContext();

    // The GPU lock: one recursive lock for the process, named "ZVGPULock". It is off
    // until enableLocking is called (the argument is not used; it stays on for good);
    // while it is off, lock and unlock do nothing and threads run GL work concurrently,
    // each on its own context.
    static void enableLocking(bool enable);
    static void lock();
    static void unlock();
    // Takes the lock only when no other thread holds it; true when off.
    static bool tryLock();

private:
    friend class zvgpu::GPULockGuard;
    // Whether the lock was taken (it is off, or was switched on in between otherwise).
    static bool lockIfEnabled();
    static void setCurrent(std::shared_ptr<ZVGPUContext> context);

    std::shared_ptr<::ZVEAGLContext> m_context;
    // -1 not yet asked, else the answer.
    std::atomic<int> m_hasARB_framebuffer_object{-1};
};
