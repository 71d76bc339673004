#pragma once

// Uniform values belong to the program object, and programs are shared by every context
// of the process: two threads drawing with one program at once (the GPU lock is off)
// would each draw with the other's uniforms. Setting a program's uniforms and issuing
// its draw call therefore happen under that program's own lock (recursive: the render
// pass holds it while the texture's drawing takes it again). The driver takes the
// uniform values at the draw call, so the lock is not held while the GPU works.

#include <Platform/GL/GL.h>

#include <mutex>

namespace zvgpu {

class ProgramUseLock {
public:
    // The lock of the program (0 included), made at first use and kept for the life of
    // the process, as programs are.
    static std::recursive_mutex& forProgram(GLuint program);
};

}  // namespace zvgpu
