#pragma once

// One call run by a ZVOperationQueue: a message to a target with one argument. The
// operation keeps its target and argument alive until it is destroyed.

#include <Platform/Core/Object.h>
#include <Platform/Core/Value.h>

#include <atomic>
#include <functional>
#include <memory>

class ZVInvocationOperation : public platform::Object {
public:
    using Selector = std::function<void(platform::Object& target, const platform::Value& object)>;

    ZVInvocationOperation(std::shared_ptr<platform::Object> target, Selector selector, platform::Value object);

    // The call the operation makes.
    std::function<void()> invocation() const;

    // A cancelled operation that has not started never runs; one that runs is told
    // nothing and finishes.
    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }
    bool isExecuting() const { return m_executing.load(); }
    bool isFinished() const { return m_finished.load(); }

    // Runs the call unless cancelled; the queue's worker calls it once.
    void start();

private:
    std::shared_ptr<platform::Object> m_target;
    Selector m_selector;
    platform::Value m_object;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_executing{false};
    std::atomic<bool> m_finished{false};
};
