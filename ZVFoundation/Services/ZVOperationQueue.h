#pragma once

// A queue that runs ZVInvocationOperations on worker threads of its own pool.

#include <Platform/Core/Object.h>

#include <QList>

#include <memory>
#include <mutex>

class QThreadPool;
class ZVInvocationOperation;

class ZVOperationQueue : public platform::Object {
public:
    ZVOperationQueue();
    // Waits for the operations that run.
    ~ZVOperationQueue() override;

    void addOperation(std::shared_ptr<ZVInvocationOperation> operation);
    // The operations added that have not finished.
    QList<std::shared_ptr<ZVInvocationOperation>> operations() const;
    // A count below 1 lets the queue run as many as the machine has cores.
    void setMaxConcurrentOperationCount(int count);
    void waitUntilAllOperationsAreFinished();

private:
    std::unique_ptr<QThreadPool> m_operationQueue;
    mutable std::mutex m_lock;
    QList<std::shared_ptr<ZVInvocationOperation>> m_operations;
};
