#pragma once

// The OpenGL entry points, through libepoxy, for every kit that draws with the GPU.
// Include this instead of any GL header of its own: epoxy resolves core and extension
// functions for whichever context is current on the calling thread.

#include <epoxy/gl.h>
