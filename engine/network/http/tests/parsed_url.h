#pragma once

#include <string>

#include "runtime/util/url.h"

namespace korvi::network::http::test {

// A URL the test knows to be valid.
inline util::Url url(std::string const& text) {
    return util::Url::parse(text).value();
}

}  // namespace korvi::network::http::test
