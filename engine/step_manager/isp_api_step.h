#pragma once

#include <cstdint>
#include <optional>

#include "model/test/isp_api_models.h"
#include "network/http/error.h"
#include "network/http/http_response.h"
#include "runtime/events/event_position.h"
#include "step_manager/bound_step.h"
#include "step_manager/isp_api_plan.h"

namespace korvi::step_manager {

// Where in the running test's provider record an exchange's answer goes.
using IspApiAnswerSlot = std::optional<model::TestIspApiUrlRespModel> model::TestIspApiModel::*;

// What the provider's start and end steps share: one exchange, its record in
// the running test, and the ready event that ends it, whatever its outcome.
// Engine thread only.
class IspApiStep {
public:
    virtual ~IspApiStep() = default;

    // Sends the request (when there is one), hands the outcome to onIspApiResponse and
    // publishes the ready event; always answers the step's configured next.
    Task<StepResult> callIspApi(BoundStep* step, std::optional<IspApiRequest> request, network::http::IpFamily ipFamily,
                                IspApiAnswerSlot target, events::EventPosition readyEvent);

    // One attempt on a connection of its own, bounded by the request's time-out; a
    // child of the step, so interrupting the step cancels it.
    static Task<network::http::Result<network::http::HttpTextResponse>>
    sendRequest(AsyncContext* step, IspApiRequest request, network::http::IpFamily ipFamily);
    static model::TestIspApiUrlRespModel
    handleResponse(IspApiRequest const& request, network::http::Result<network::http::HttpTextResponse> const& result,
                   std::uint64_t elapsedMicroseconds);

    virtual void onIspApiResponse(BoundStep& step, IspApiAnswerSlot target,
                                  network::http::Result<network::http::HttpTextResponse> const& result,
                                  std::uint64_t elapsedMicroseconds, IspApiRequest const& request) = 0;

    // Stores the record in the running test; a test without provider record keeps nothing.
    static model::TestIspApiUrlRespModel const* storeAnswer(BoundStep& step, IspApiAnswerSlot target,
                                                            model::TestIspApiUrlRespModel record);
};

}  // namespace korvi::step_manager
