// The URL parser on any text: a parsed Url's parts are views into its own text, and
// a copy or a moved-to Url shows the same parts in its own text.

#include <string>
#include <utility>

#include "fuzz/fuzz_target.h"
#include "runtime/util/url.h"

namespace {

using korvi::util::Url;

bool samePartsOwnText(Url const& a, Url const& b) {
    auto const inside = [](Url const& url, std::string_view part) {
        auto const* begin = url.text().data();
        return part.empty() || (part.data() >= begin && part.data() + part.size() <= begin + url.text().size());
    };
    for (auto const& [key, value] : b.queryMap())
        if (!inside(b, key) || !inside(b, value))
            return false;
    return a.text() == b.text() && a.scheme() == b.scheme() && a.authority() == b.authority() && a.host() == b.host() &&
        a.target() == b.target() && a.path() == b.path() && a.query() == b.query() && a.port() == b.port() &&
        a.queryMap() == b.queryMap() && inside(b, b.scheme()) && inside(b, b.host()) && inside(b, b.target()) &&
        inside(b, b.path()) && inside(b, b.query());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    auto const text = korvi::fuzz::textOf(data, size);
    auto const parsed = Url::parse(text.data(), text.size());
    if (!parsed)
        return 0;
    if (!samePartsOwnText(*parsed, *parsed))
        korvi::fuzz::fail("a part lies outside the Url's text");
    Url copy(*parsed);
    Url moved(std::move(copy));
    if (!samePartsOwnText(*parsed, moved))
        korvi::fuzz::fail("a copied and moved Url differs from the original");
    // Writing the parts again gives a Url that parses.
    Url const rebuilt(parsed->scheme(), parsed->host(), parsed->port(), parsed->path(), parsed->queryMap());
    if (!samePartsOwnText(rebuilt, rebuilt))
        korvi::fuzz::fail("a Url built from parts has a part outside its text");
    return 0;
}
