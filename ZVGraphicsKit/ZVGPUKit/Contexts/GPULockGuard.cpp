#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPULockGuard.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/ZVGPUContext.h>

namespace zvgpu {

GPULockGuard::GPULockGuard()
    : m_locked(ZVGPUContext::lockIfEnabled())
{
}

GPULockGuard::~GPULockGuard()
{
    // Only what was taken is given back, should locking have been switched on in between.
    if (m_locked)
        ZVGPUContext::unlock();
}

}  // namespace zvgpu
