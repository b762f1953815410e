#include "filler.h"

#include <string>

namespace korvi::testbed {

std::string_view fillerBlock() {
    static std::string const block = [] {
        std::string text(1024 * 1024, '\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = kFillerAlphabet[i % kFillerAlphabet.size()];
        }
        return text;
    }();
    return block;
}

}  // namespace korvi::testbed
