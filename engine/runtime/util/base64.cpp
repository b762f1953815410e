#include "runtime/util/base64.h"

#include <openssl/evp.h>

namespace korvi::util {
namespace {

// The decoder skips these before the text and after it (the last only past four characters).
constexpr std::string_view kLeadingSkipped = " \t";
constexpr std::string_view kTrailingSkipped = " \t\r\n-";

// More "=" than this at the end is no Base64 text.
constexpr std::size_t kMaxPadding = 2;

}  // namespace

std::string encodeBase64(std::string_view bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), reinterpret_cast<unsigned char const*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    return text;
}

std::optional<std::string> decodeBase64(std::string_view text) {
    std::string bytes(text.size() / 4 * 3, '\0');
    int const decoded =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<unsigned char const*>(text.data()), static_cast<int>(text.size()));
    if (decoded < 0) {
        return std::nullopt;
    }
    // The decoder gives three bytes for every four characters, pads included: count the
    // pads of the text it really read, past anything it skipped at either end.
    auto const first = text.find_first_not_of(kLeadingSkipped);
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
    while (text.size() > 3 && kTrailingSkipped.find(text.back()) != std::string_view::npos) {
        text.remove_suffix(1);
    }
    auto const lastData = text.find_last_not_of('=');
    const std::size_t padding = text.size() - (lastData == std::string_view::npos ? 0 : lastData + 1);
    if (padding > kMaxPadding || padding > static_cast<std::size_t>(decoded)) {
        return std::nullopt;
    }
    // The decoder reads a "=" inside the text as zero bits and carries on; padding
    // belongs only at the end, so such a text is no Base64 at all.
    if (text.find('=') < text.size() - padding) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(decoded) - padding);
    return bytes;
}

}  // namespace korvi::util
