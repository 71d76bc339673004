#pragma once

// The bracket of every GPU operation: holds the GPU lock, and makes the calling thread's
// own context current when it has none. Leaving the scope (also by an exception) puts
// back the handle that was current before, none included, and releases the lock.

#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPULockGuard.h>

#include <memory>

class ZVGPUContext;

namespace zvgpu {

class GPUScope {
public:
    GPUScope();
    ~GPUScope();
    GPUScope(const GPUScope&) = delete;
    GPUScope& operator=(const GPUScope&) = delete;

    // The handle current inside the scope.
    const std::shared_ptr<ZVGPUContext>& context() const { return m_current; }
    // The handle current before the scope (null for none).
    const std::shared_ptr<ZVGPUContext>& previous() const { return m_previous; }

private:
    GPULockGuard m_lock;
    std::shared_ptr<ZVGPUContext> m_previous;
    std::shared_ptr<ZVGPUContext> m_current;
};

}  // namespace zvgpu
