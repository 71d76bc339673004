/*
 * Picks one complete family of framebuffer functions, core or EXT, so that callers use a single
 * table and never mix the two.
 */
#include <ZVGraphicsKit/ZVGPUKit/Contexts/FramebufferCalls.h>

#include <ZVGraphicsKit/ZVGPUKit/Contexts/ZVGPUContext.h>

namespace zvgpu {

FramebufferCalls FramebufferCalls::forContext(ZVGPUContext* context)
{
    // The null test must come first. The handle's first query reads the GL extension string, and
    // later ones use the remembered answer.
    if (!context || context->hasARB_framebuffer_object()) {
        // Entries follow the field order of the struct; some share a signature, so a swap could
        // compile unnoticed.
        return {epoxy_glGenFramebuffers, epoxy_glDeleteFramebuffers, epoxy_glBindFramebuffer,
                epoxy_glFramebufferTexture2D, epoxy_glFramebufferRenderbuffer, epoxy_glCheckFramebufferStatus,
                epoxy_glGetFramebufferAttachmentParameteriv, epoxy_glGenRenderbuffers, epoxy_glDeleteRenderbuffers,
                epoxy_glBindRenderbuffer, epoxy_glRenderbufferStorage};
    }
    return {epoxy_glGenFramebuffersEXT, epoxy_glDeleteFramebuffersEXT, epoxy_glBindFramebufferEXT,
            epoxy_glFramebufferTexture2DEXT, epoxy_glFramebufferRenderbufferEXT, epoxy_glCheckFramebufferStatusEXT,
            epoxy_glGetFramebufferAttachmentParameterivEXT, epoxy_glGenRenderbuffersEXT, epoxy_glDeleteRenderbuffersEXT,
            epoxy_glBindRenderbufferEXT, epoxy_glRenderbufferStorageEXT};
}

}  // namespace zvgpu
