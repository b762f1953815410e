#pragma once

#include <expected>
#include <utility>

namespace korvi::util {

// A std::expected that may not be dropped. libstdc++ 12 does not mark std::expected
// [[nodiscard]]; each module's Result is this type, so the result carries the mark
// and no declaration can forget it.
template <typename T, typename E>
class [[nodiscard]] Expected : public std::expected<T, E> {
public:
    using std::expected<T, E>::expected;
    constexpr Expected() = default;
    // What the std::expected monadic operations give back.
    constexpr Expected(std::expected<T, E> const& other) : std::expected<T, E>(other) {}
    constexpr Expected(std::expected<T, E>&& other) : std::expected<T, E>(std::move(other)) {}

    // Two results compare as their std::expected do; without this, std::expected's
    // comparison with a value would take the other result for one.
    friend constexpr bool operator==(Expected const& left, Expected const& right) {
        return static_cast<std::expected<T, E> const&>(left) == static_cast<std::expected<T, E> const&>(right);
    }
};

}  // namespace korvi::util
