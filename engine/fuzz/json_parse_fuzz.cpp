// The strict parser and the lenient text rule on any bytes: a document either fails
// with the parser's error or prints, and its printed form reads back to itself.

#include <exception>
#include <string>

#include "fuzz/fuzz_target.h"
#include "runtime/json/lenient.h"
#include "runtime/json/value.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace korvi;
    json::Value value;
    try {
        value = json::parseStrict(fuzz::textOf(data, size));
    } catch (json::Value::parse_error const&) {
        return 0;
    }
    // Parsed strings are valid UTF-8, so printing cannot fail; the printed form is
    // the value's one form (a number past the double range was already printed as null).
    std::string const text = json::compactText(value);
    if (json::compactText(json::parseStrict(text)) != text)
        fuzz::fail("printed JSON does not read back to itself");
    try {
        std::string member;
        json::readJsonString(value, member);
    } catch (std::exception const&) {}
    return 0;
}
