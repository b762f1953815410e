#include "test_manager/speed/transfer/connection_worker.h"

#include <exception>

#include "test_manager/speed/setup/log.h"
#include "test_manager/speed/transfer/log.h"

namespace korvi::speed::transfer {

namespace {

// Waits for the body, keeps its result and stops the loop that runs it.
Task<> watchTaskBody(Task<int> body, int* result, DefaultEventLoop* loop) {
    try {
        *result = co_await std::move(body);
    } catch (std::exception const& error) {
        taskExecutorLogger().critical("caught exception: {}", error.what());
        *result = 3;
    } catch (...) {
        taskExecutorLogger().critical("caught exception: {}", "unknown exception");
        *result = 3;
    }
    loop->stop();
}

}  // namespace

ConnectionWorker::~ConnectionWorker() = default;

void ConnectionWorker::threadMain(ConnectionListener& listener) {
    ConnectionTask* task = nullptr;
    try {
        std::lock_guard lock(m_mutex);
        m_task.reset();
        m_task = makeTask(listener);
        task = m_task.get();
        if (m_stopRequested)
            task->context().resume(async::ResumeReason::Cancelled);
    } catch (std::exception const& error) {
        taskExecutorLogger().critical("caught exception: {}", error.what());
    }
    if (task)
        runTask(*task);
    std::lock_guard lock(m_mutex);
    m_task.reset();
}

int ConnectionWorker::runTask(ConnectionTask& task) {
    int result = 4;
    Task<> watcher = watchTaskBody(task.run(), &result, &task.loop());
    if (!watcher.isReady())
        task.loop().run();
    return result;
}

void ConnectionWorker::interrupt() {
    std::lock_guard lock(m_mutex);
    m_stopRequested = true;
    if (m_task)
        m_task->postCancel();
}

bool ConnectionWorker::isStopRequested() const {
    std::lock_guard lock(m_mutex);
    return m_stopRequested;
}

}  // namespace korvi::speed::transfer
