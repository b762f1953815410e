#pragma once

#include "test_manager/stream/readers/web_stream_injection.h"

namespace korvi::stream::test {

// An injection with a loopback base URL and nothing else; tests fill what they use.
inline ParsedWebStreamInjection testInjection() {
    return {"1", util::Url::parse("http://127.0.0.1/").value(), "", "", 0, ""};
}

}  // namespace korvi::stream::test
