#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace korvi {
class QueuedTask;
}  // namespace korvi

namespace app::event_loop {

// The postings of one loop that are neither delivered nor cancelled, by posting
// number. Addresses only: a task may be gone by the time its posting leaves, so
// they are handed to the engine's claims and never dereferenced here. The lock
// is a leaf, taken from any thread and under a task's own lock.
class PostedTasks {
public:
    // The posting's number.
    std::uint64_t add(korvi::QueuedTask* task);
    // False when the posting already left.
    bool remove(std::uint64_t posting);
    // Every posting still listed, in posting order; the list is empty afterwards.
    std::vector<korvi::QueuedTask*> takeAll();

private:
    std::mutex m_mutex;
    std::uint64_t m_last = 0;
    std::map<std::uint64_t, korvi::QueuedTask*> m_tasks;
};

}  // namespace app::event_loop
