#pragma once

#include <expected>
#include <utility>

// Propagates the error of a std::expected, else yields its value. For ordinary
// functions only: g++ mishandles statement expressions around co_await.
#define KORVI_TRY(expr)                                                                                                \
    __extension__({                                                                                                    \
        auto&& korviTryResult_ = (expr);                                                                               \
        if (!korviTryResult_) [[unlikely]]                                                                             \
            return std::unexpected(std::move(korviTryResult_).error());                                                \
        std::move(korviTryResult_).value();                                                                            \
    })
