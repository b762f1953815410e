#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvi::fuzz {

// A reader of a whole input: its failure text, or nothing when it read the input.
using FailureOf = std::function<std::optional<std::string>(std::string_view input)>;

// The shortest run of input bytes in a failure text that counts as a quote.
inline constexpr std::size_t kQuoteLength = 8;

// Whether the reader's failure on `input` quotes the input. A run of the input
// that the failure text holds may be the reader's own words, which the input holds
// too; a quote follows the input instead: with the run's letters, digits and
// UTF-8 continuation bytes changed (each into its neighbour, which keeps its kind),
// the failure text holds the changed run. A run with none of those bytes is never
// counted: the reader writes such runs of its own.
bool failureQuotesInput(std::string_view input, FailureOf const& read);

}  // namespace korvi::fuzz
