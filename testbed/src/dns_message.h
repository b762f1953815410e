// The little of the DNS wire format the stand-in needs: one question in, one answer out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::testbed {

inline constexpr std::uint16_t kDnsTypeA = 1;
inline constexpr std::uint16_t kDnsTypeAaaa = 28;
inline constexpr std::uint16_t kDnsClassIn = 1;

enum class DnsRcode : std::uint8_t { NoError = 0, FormErr = 1, ServFail = 2, NxDomain = 3, NotImp = 4 };

struct DnsQuestion {
    std::uint16_t id = 0;
    std::uint16_t flags = 0;
    std::string name;  // lower case, no trailing dot
    std::uint16_t type = 0;
    std::uint16_t qclass = 0;
    std::size_t end = 0;  // offset just past the question
};

// The first question of a query; nullopt when it is not a well-formed standard query.
std::optional<DnsQuestion> parseDnsQuestion(std::string_view packet);

// An answer to `question` (echoing the question section of `packet`) with the rcode and,
// for NoError, one record per address (4 bytes for A, 16 for AAAA).
std::string buildDnsAnswer(std::string_view packet, DnsQuestion const& question, DnsRcode rcode,
                           std::vector<std::string> const& addresses);

// A header-only error answer for a query that could not be read; nullopt when too short to answer.
std::optional<std::string> buildDnsFormatError(std::string_view packet);

}  // namespace korvi::testbed
