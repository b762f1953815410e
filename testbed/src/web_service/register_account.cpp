// "register": creates an account. A failure names its code in "Error".
#include <algorithm>

#include "web_service/account_canned.h"
#include "web_service/operations.h"
#include "web_service/records.h"

namespace korvi::testbed {

nlohmann::json registerAnswer(OperationCall const& call) {
    // A user name that is itself a failure code plays that failure.
    std::string const username = textMember(call.body, "username");
    std::string code = call.canned;
    if (code.empty() && std::ranges::find(kRegisterErrors, username) != kRegisterErrors.end()) {
        code = username;
    }
    if (code.empty() && textMember(call.body, "password") != textMember(call.body, "passwordVerify")) {
        code = "mismatching_passwords";
    }
    if (code.empty()) {
        return {{"Status", "OK"}, {"Error", ""}};
    }
    return {{"Status", "KO"}, {"Error", code}};
}

}  // namespace korvi::testbed
