#include "runtime/util/date_time.h"

#include <ctime>
#include <iomanip>
#include <limits>
#include <sstream>

#include <fmt/format.h>

namespace korvi::util {

std::expected<TimePoint, std::string> parseDateTime(std::string const& text) {
    // The reader stops quietly at the end of a short text, so fields it never reached
    // keep this mark and make the text fail instead of reading as zero.
    constexpr int kUnread = std::numeric_limits<int>::min();
    std::tm fields{};
    fields.tm_year = fields.tm_mon = fields.tm_mday = kUnread;
    fields.tm_hour = fields.tm_min = fields.tm_sec = kUnread;
    std::istringstream stream(text);
    stream >> std::get_time(&fields, "%Y-%m-%d %H:%M:%S");
    bool const complete = fields.tm_year != kUnread && fields.tm_mon != kUnread && fields.tm_mday != kUnread &&
        fields.tm_hour != kUnread && fields.tm_min != kUnread && fields.tm_sec != kUnread;
    if (stream.fail() || !complete) {
        return std::unexpected(fmt::format("Failed to parse time {}", text));
    }
    using namespace std::chrono;
    auto const firstOfMonth =
        sys_days(year(fields.tm_year + 1900) / month(static_cast<unsigned>(fields.tm_mon + 1)) / 1);
    auto const instant = firstOfMonth + days(fields.tm_mday - 1) + hours(fields.tm_hour) + minutes(fields.tm_min) +
        seconds(fields.tm_sec);
    return TimePoint(instant);
}

}  // namespace korvi::util
