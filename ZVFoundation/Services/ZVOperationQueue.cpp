/*
 * Each operation is listed under the lock, run on a pool thread and unlisted once its start()
 * returns, so the list covers both waiting and running work.
 */
#include <ZVFoundation/Services/ZVOperationQueue.h>

#include <ZVFoundation/Services/ZVInvocationOperation.h>

#include <QThread>
#include <QThreadPool>

ZVOperationQueue::ZVOperationQueue() : m_operationQueue(std::make_unique<QThreadPool>()) {}

ZVOperationQueue::~ZVOperationQueue()
{
    // Pool tasks use this, the lock and the list, so they must end before the members go.
    m_operationQueue->waitForDone();
}

void ZVOperationQueue::addOperation(std::shared_ptr<ZVInvocationOperation> operation)
{
    if (!operation)
        return;
    {
        // Listing comes before starting; otherwise a fast worker could try to remove the operation
        // before it was added, leaving it listed.
        std::lock_guard guard(m_lock);
        m_operations.append(operation);
    }
    m_operationQueue->start([this, operation] {
        operation->start();
        std::lock_guard guard(m_lock);
        m_operations.removeOne(operation);
    });
}

QList<std::shared_ptr<ZVInvocationOperation>> ZVOperationQueue::operations() const
{
    std::lock_guard guard(m_lock);
    return m_operations;
}

void ZVOperationQueue::setMaxConcurrentOperationCount(int count)
{
    m_operationQueue->setMaxThreadCount(count >= 1 ? count : QThread::idealThreadCount());
}

void ZVOperationQueue::waitUntilAllOperationsAreFinished()
{
    m_operationQueue->waitForDone();
}
