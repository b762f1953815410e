#pragma once

#include <string>
#include <string_view>

namespace korvi::web_service {

// A message body fit for the log: the values of "token", "userCredential" and
// "Token", at any depth, replaced by "***". A body that is not JSON could hold them
// anywhere, so it is shown only by its size.
std::string maskedBodyText(std::string_view body);

}  // namespace korvi::web_service
