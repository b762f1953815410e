#include "runtime/async/task_scope.h"

namespace korvi::async {

TaskScope::TaskScope(AsyncContext* parent) : m_context(parent), m_self(std::make_shared<TaskScope*>(this)) {}

TaskScope::~TaskScope() {
    stop();
    KORVI_ASSERT(m_tasks.empty(), "a spawned task did not end when its scope cancelled it");
    *m_self = nullptr;
}

void TaskScope::stop() {
    m_context.resume(ResumeReason::Cancelled);
}

}  // namespace korvi::async
