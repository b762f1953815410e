#include "test_manager/speed/transfer/connection_set.h"

#include <set>

namespace korvi::speed::transfer {

void ConnectionSet::add(std::unique_ptr<ConnectionWorker> worker, std::unique_ptr<WorkerThread> thread,
                        std::unique_ptr<ConnectionListener> listener, std::uint32_t serverId) {
    m_workers[serverId].push_back(std::move(worker));
    m_threads.push_back(std::move(thread));
    m_listeners.push_back(std::move(listener));
}

void ConnectionSet::interruptAll() {
    for (auto& [serverId, workers] : m_workers) {
        for (auto& worker : workers)
            worker->interrupt();
    }
}

async::Task<int> ConnectionSet::joinAll() {
    for (auto& thread : m_threads) {
        int joined = co_await joinWorkerThread(thread.get());
        static_cast<void>(joined);
    }
    co_return 0;
}

std::vector<std::string> ConnectionSet::serverIdentifiers() const {
    std::set<std::string> identifiers;
    for (auto const& listener : m_listeners) {
        if (listener->serverIdentifier())
            identifiers.insert(*listener->serverIdentifier());
    }
    return {identifiers.begin(), identifiers.end()};
}

}  // namespace korvi::speed::transfer
