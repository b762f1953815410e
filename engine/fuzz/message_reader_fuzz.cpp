// The whole-message readers on any bytes: each gives a record or a failure text, and
// the failure text never quotes the bytes it failed to read (its own words, which
// the bytes may hold too, are no quote).

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz/failure_quote.h"
#include "fuzz/fuzz_target.h"
#include "web_service/messages/authentication_messages.h"
#include "web_service/messages/hello_messages.h"
#include "web_service/messages/save_result_request.h"

namespace {

using namespace korvi::web_service;

// Failure texts are logged: bytes of the input in one are a leak, where a token may
// be among them.
template <typename R>
void read(std::string_view text) {
    auto const failureOf = [](std::string_view input) -> std::optional<std::string> {
        auto record = readMessage<R>(input);
        if (record)
            return std::nullopt;
        return std::move(record.error());
    };
    if (korvi::fuzz::failureQuotesInput(text, failureOf))
        korvi::fuzz::fail("a failure text quotes the message");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    auto const text = korvi::fuzz::textOf(data, size);
    read<HelloResponse>(text);
    read<AuthenticationResponse>(text);
    read<SaveResultRequest>(text);
    // A queued row that reads must also write: the queue writes what it read back.
    if (auto const row = readMessage<SaveResultRequest>(text); row && !writeMessage(*row))
        korvi::fuzz::fail("a read result row cannot be written");
    return 0;
}
