#pragma once

#include <string>

#include "runtime/util/url.h"

namespace korvi::network::http::test {

// A URL the test knows to be valid.
inline utils::Url url(std::string const& text) {
    return utils::Url::parse(text).value();
}

}  // namespace korvi::network::http::test
