#pragma once

#include "detection/network_information.h"
#include "detection/snapshot.h"
#include "runtime/async/awaitable_context.h"
#include "runtime/async/task.h"
#include "runtime/async/task_scope.h"
#include "web_service/web_service_component.h"

namespace korvi::process {

using async::AwaitableContext;
using async::ResumeReason;
using async::Task;
using async::TaskScope;

// After a network change: fresh pools and IP-family check for the web service with
// the families of every interface, a new network-information update with those of
// the default interface, and a wait, owned by the background scope, that releases the
// engine start's network-information wait once that update has ended, however it
// ended: offline or refused, the start goes on with what is known. Nothing is
// released once `ending` is set, when the engine is being stopped. Returns without
// waiting.
void onNetworkChanged(web_service::WebServiceComponent& webService, detection::NetworkInformation& netInfo,
                      AwaitableContext& networkInformationWait, TaskScope& background,
                      detection::DefaultRouteFamilies families, bool const* ending);

// Resumes the wait with finished when the update has ended, unless `ending` is set
// by then; a standard exception while waiting leaves it untouched.
Task<void> awaitNetworkInformation(Task<ResumeReason> result, AwaitableContext* networkInformationWait,
                                   bool const* ending);

}  // namespace korvi::process
