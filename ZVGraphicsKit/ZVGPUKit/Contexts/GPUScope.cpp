/*
 * Lends the thread its own shared context for the scope when none is current.
 */
#include <ZVGraphicsKit/ZVGPUKit/Contexts/GPUScope.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/ZVGPUContext.h>

namespace zvgpu {

GPUScope::GPUScope()
    : m_previous(ZVGPUContext::currentContext())
{
    m_current = m_previous;
    if (!m_current) {
        m_current = ZVGPUContext::sharedContext();
        m_current->makeCurrentContext();
    }
}

GPUScope::~GPUScope()
{
    // Runs with the lock still held, since m_lock is destroyed after this body.
    ZVGPUContext::setCurrentContext(m_previous);
}

}  // namespace zvgpu
