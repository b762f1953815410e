#pragma once

#include "runtime/async/task.h"
#include "web_service/error.h"
#include "web_service/messages/save_result_request.h"
#include "web_service/messages/save_result_response.h"
#include "web_service/web_service_component.h"

namespace korvi::web_service {

// The "saveResult" operation with the current token, for a new result and for a
// queued one alike. A failure after the token was had publishes its event on the
// component's bus before it is returned; a missing token publishes nothing. The
// request is copied.
Task<Result<SaveResultResponse>> saveResultExchange(WebServiceComponent& component, SaveResultRequest request,
                                                    AsyncContext* parent, IpFamily family);

}  // namespace korvi::web_service
