#pragma once

#include <cstdint>

#include "runtime/async/awaitable_context.h"
#include "runtime/async/task.h"
#include "runtime/async/task_scope.h"
#include "runtime/process/network_change_notice.h"
#include "runtime/process/network_information.h"
#include "web_service/web_service_component.h"

namespace korvi::process {

using utils::event_loop::AwaitableContext;
using utils::event_loop::Task;
using utils::event_loop::TaskScope;

// After a network change: fresh pools and IP-family check for the web service, a new
// network-information update, and a wait, owned by the background scope, that releases
// the engine start's network-information wait once that update succeeds. Returns
// without waiting.
void onNetworkChanged(web_service::WebServiceComponent& webService, NetworkInformation& netInfo,
                      AwaitableContext& networkInformationWait, TaskScope& background,
                      NetworkChangeNotice const& notice);

// Resumes the wait with finished when the result is 0; any other result, or a standard
// exception while waiting, leaves it untouched.
Task<void> awaitNetworkInformation(Task<std::int32_t> result, AwaitableContext* networkInformationWait);

}  // namespace korvi::process
