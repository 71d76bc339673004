#pragma once

// Holds the GPU lock (ZVGPUContext::lock) for a scope, and gives it back on every way
// out of it, exceptions included.

namespace zvgpu {

class GPULockGuard {
public:
    GPULockGuard();
    ~GPULockGuard();
    GPULockGuard(const GPULockGuard&) = delete;
    GPULockGuard& operator=(const GPULockGuard&) = delete;

private:
    bool m_locked;
};

}  // namespace zvgpu
