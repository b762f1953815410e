// Named answers of the account operations, chosen with ws_answer's "canned": the
// operation still builds them per call from its records (a token is still handed out).
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace korvi::testbed {

// The failure codes of "register", each also a canned answer of it.
inline constexpr std::array<std::string_view, 10> kRegisterErrors = {
    "saveindb",        "register_off", "bad_username",  "duplicate_username",    "bad_email",
    "duplicate_email", "bad_password", "weak_password", "mismatching_passwords", "bad_timezone"};

// The canned answers of an operation (none for an operation without any).
std::span<std::string_view const> cannedAnswers(std::string_view operation);

}  // namespace korvi::testbed
