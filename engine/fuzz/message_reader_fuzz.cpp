// The whole-message readers on any bytes: each gives a record or a failure text, and
// the failure text never quotes the bytes it failed to read.

#include <string>
#include <string_view>

#include "fuzz/fuzz_target.h"
#include "web_service/messages/authentication_messages.h"
#include "web_service/messages/hello_messages.h"
#include "web_service/messages/save_result_request.h"

namespace {

using namespace korvi::web_service;

// Failure texts are logged: a long run of the input's bytes in one is a leak. The
// library's own texts quote a member name or a type, both shorter than this.
constexpr std::size_t kLeakLength = 24;

template <typename R>
void read(std::string_view text) {
    auto const record = readMessage<R>(text);
    if (record)
        return;
    auto const& failure = record.error();
    for (std::size_t i = 0; i + kLeakLength <= text.size(); i += kLeakLength / 2)
        if (failure.find(text.substr(i, kLeakLength)) != std::string::npos)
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
