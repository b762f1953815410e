#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace korvi::util {

// One match of a TextPattern: the whole match, then each group, as views into
// the text searched; a group that took no part holds nothing.
struct PatternMatch {
    std::vector<std::optional<std::string_view>> groups;

    std::string_view whole() const { return *groups.front(); }
    bool took(std::size_t group) const { return groups[group].has_value(); }
    // The group's text, empty when it took no part.
    std::string_view group(std::size_t group) const { return groups[group].value_or(std::string_view()); }
};

// A regular expression of the ECMAScript grammar, compiled once. The standard
// library's matching templates take seconds to compile in every file that uses
// them: behind this they compile in one.
class TextPattern {
public:
    // Throws std::regex_error for an expression that does not compile.
    explicit TextPattern(std::string_view expression);
    ~TextPattern();
    TextPattern(TextPattern&&) noexcept;
    TextPattern& operator=(TextPattern&&) noexcept;

    // The match of the whole text, if the whole text matches.
    std::optional<PatternMatch> match(std::string_view text) const;
    // The first match within the text.
    std::optional<PatternMatch> search(std::string_view text) const;
    // Every match within the text, left to right, none overlapping.
    std::vector<PatternMatch> searchAll(std::string_view text) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled const> compiled_;
};

}  // namespace korvi::util
