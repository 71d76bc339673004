/*
 * Hands out one recursive mutex per program number from a process-wide table.
 */
#include <ZVGraphicsKit/ZVGPUKit/Programs/ProgramUseLock.h>

#include <map>
#include <memory>

namespace zvgpu {

std::recursive_mutex& ProgramUseLock::forProgram(GLuint program)
{
    // Never deleted, so the locks outlast static destruction at process exit.
    static std::mutex* tableLock = new std::mutex;
    static auto* table = new std::map<GLuint, std::unique_ptr<std::recursive_mutex>>;
    std::lock_guard guard(*tableLock);
    std::unique_ptr<std::recursive_mutex>& lock = (*table)[program];
    if (!lock)
        lock = std::make_unique<std::recursive_mutex>();
    return *lock;
}

}  // namespace zvgpu
