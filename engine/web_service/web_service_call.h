#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/async/task.h"
#include "runtime/json/value.h"
#include "web_service/error.h"
#include "web_service/messages/json_members.h"
#include "web_service/operation.h"
#include "web_service/web_service_client.h"

namespace korvi::web_service {

// The body of one call: the operation's record and the token that goes beside it.
// Both are read after the call's first suspension, so they must outlive its task.
template <typename Request>
struct WebServiceRequest {
    Request const& record;
    std::string_view token;
};

namespace detail {

using BodyEncoder = std::function<Result<std::string>()>;

// Forms the written JSON as compact text, logs it without secrets and encloses it
// in the envelope.
Result<std::string> encodeJsonBody(std::function<void(Json&)> const& write);
// Opens the envelope of an answer and logs its text without secrets.
Result<std::string> openResponseBody(std::string_view body);
Error readingError(std::string message);

// Every call up to the answer: the family, the URL, the options, the body (encoded
// only once the family is known) and the POST. Yields the body of a 200 answer.
Task<Result<std::string>> postOperation(WebServiceClient& client, std::string_view operation, BodyEncoder encodeBody,
                                        AsyncContext* parent, IpFamily family);

}  // namespace detail

// The envelope text to post: the record's members, then "token".
template <typename Request>
Result<std::string> encodeRequestBody(WebServiceRequest<Request> const& source) {
    return detail::encodeJsonBody([&source](Json& json) {
        to_json(json, source.record);
        json["token"] = std::string(source.token);
    });
}

// The authentication body is the record alone: it is what obtains a token.
inline Result<std::string> encodeRequestBody(AuthenticationRequest const& record) {
    return detail::encodeJsonBody([&record](Json& json) { to_json(json, record); });
}

template <typename Response>
Result<Response> decodeResponseBody(std::string_view body) {
    auto text = detail::openResponseBody(body);
    if (!text)
        return std::unexpected(std::move(text.error()));
    auto record = readMessage<Response>(*text);
    if (!record)
        return std::unexpected(detail::readingError(std::move(record.error())));
    return std::move(*record);
}

namespace detail {

template <typename Request>
Task<Result<ResponseOf<Request>>> callOperation(WebServiceClient& client, BodyEncoder encodeBody, AsyncContext* parent,
                                                IpFamily family) {
    auto const body = co_await postOperation(client, Operation<Request>::name, std::move(encodeBody), parent, family);
    if (!body)
        co_return std::unexpected(body.error());
    co_return decodeResponseBody<ResponseOf<Request>>(*body);
}

}  // namespace detail

// One operation of the web service, every outcome a response record or an error
// that carries its event; nothing is published or retried here. The family is the
// requested one: 0 waits for the IP-family check.
template <typename Request>
Task<Result<ResponseOf<Request>>> webServiceCall(WebServiceClient& client, WebServiceRequest<Request> source,
                                                 AsyncContext* parent, IpFamily family) {
    return detail::callOperation<Request>(
        client, [source] { return encodeRequestBody(source); }, parent, family);
}

inline Task<Result<AuthenticationResponse>>
webServiceCall(WebServiceClient& client, AuthenticationRequest const& record, AsyncContext* parent, IpFamily family) {
    return detail::callOperation<AuthenticationRequest>(
        client, [&record] { return encodeRequestBody(record); }, parent, family);
}

}  // namespace korvi::web_service
