#pragma once

#include "network/http/detail/async.h"
#include "runtime/event_loop/tests/loop_test_support.h"

namespace korvi::network::http::test {

using TestLoop = korvi::test::CurrentLoop;

}  // namespace korvi::network::http::test
