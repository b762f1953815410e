#include "fuzz/failure_quote.h"

namespace korvi::fuzz {
namespace {

// Each letter, digit and continuation byte into the other of its pair (a and b, 0
// and 1, 0x80 and 0x81…): hexadecimal digits stay hexadecimal, and a valid UTF-8
// sequence stays valid.
char neighbour(char byte) {
    auto const value = static_cast<unsigned char>(byte);
    if (value >= 'a' && value <= 'z')
        return static_cast<char>('a' + ((value - 'a') ^ 1));
    if (value >= 'A' && value <= 'Z')
        return static_cast<char>('A' + ((value - 'A') ^ 1));
    if ((value >= '0' && value <= '9') || (value >= 0x80 && value <= 0xBF))
        return static_cast<char>(value ^ 1);
    return byte;
}

}  // namespace

bool failureQuotesInput(std::string_view input, FailureOf const& read) {
    auto const failure = read(input);
    if (!failure || input.size() < kQuoteLength)
        return false;
    for (std::size_t at = 0; at + kQuoteLength <= input.size(); ++at) {
        auto const run = input.substr(at, kQuoteLength);
        if (failure->find(run) == std::string::npos)
            continue;
        std::string changed(input);
        for (std::size_t i = at; i < at + kQuoteLength; ++i)
            changed[i] = neighbour(changed[i]);
        auto const changedRun = std::string_view(changed).substr(at, kQuoteLength);
        if (changedRun == run)
            continue;
        auto const changedFailure = read(changed);
        if (changedFailure && changedFailure->find(changedRun) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace korvi::fuzz
