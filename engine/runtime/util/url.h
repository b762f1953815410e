#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace korvi::util {

// An immutable URL: its own text, with views into it for the parts. Views stay valid
// while the Url lives, also after it was copied or moved from elsewhere.
// No percent-decoding, case folding or default port.
class Url {
public:
    // Query parameters in byte-wise key order; a repeated key keeps every entry.
    using QueryMap = std::multimap<std::string_view, std::string_view>;

    [[nodiscard]] static std::expected<Url, std::string> parse(std::string text);
    [[nodiscard]] static std::expected<Url, std::string> parse(char const* data, std::size_t length);

    // Writes scheme "://" host [":" port] path ["?" key "=" value ("&" …)]. A host
    // holding a ":" (an IPv6 address) is written in brackets; `host()` is without them.
    Url(std::string_view scheme, std::string_view host, std::optional<std::uint16_t> port, std::string_view path,
        QueryMap const& query);

    Url(Url const& other);
    Url(Url&& other) noexcept;
    Url& operator=(Url const& other);
    Url& operator=(Url&& other) noexcept;
    ~Url() = default;

    std::string const& text() const { return m_text; }
    std::string_view scheme() const { return view(m_scheme); }
    std::string_view authority() const { return view(m_authority); }
    std::string_view host() const { return view(m_host); }
    // Path and query: the request target.
    std::string_view target() const { return view(m_target); }
    std::string_view path() const { return view(m_path); }
    std::string_view query() const { return view(m_query); }
    std::optional<std::uint16_t> port() const { return m_port; }
    QueryMap const& queryMap() const { return m_queryMap; }

    bool operator==(Url const& other) const { return m_text == other.m_text; }

private:
    // A part as its place in the text, so that it survives the text moving.
    struct Span {
        std::size_t offset = 0;
        std::size_t length = 0;
    };

    Url() = default;
    std::string_view view(Span span) const { return std::string_view(m_text).substr(span.offset, span.length); }
    Span spanOf(std::string_view part) const;
    void copyQueryMap(QueryMap const& source, char const* sourceBase);
    void clear();

    std::string m_text;
    Span m_scheme;
    Span m_authority;
    Span m_host;
    Span m_target;
    Span m_path;
    Span m_query;
    std::optional<std::uint16_t> m_port;
    QueryMap m_queryMap;
};

// Percent-encoding: letters, digits and "-._~" are kept, every other byte becomes
// "%" and two upper-case hexadecimal digits.
std::string percentEncode(std::string_view bytes);

}  // namespace korvi::util
