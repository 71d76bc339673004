#pragma once

// The framebuffer-object entry points a context is to use: the core ones when it has
// ARB_framebuffer_object, else those of EXT_framebuffer_object (same enumerants).

#include <Platform/GL/GL.h>

class ZVGPUContext;

namespace zvgpu {

struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC getFramebufferAttachmentParameteriv;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;

    // By the handle's hasARB_framebuffer_object (its context current); the core calls
    // for no handle.
    static FramebufferCalls forContext(ZVGPUContext* context);
};

}  // namespace zvgpu
