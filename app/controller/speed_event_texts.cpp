#include "controller/speed_event_texts.h"

#include "base/display_helpers.h"

QString transferStatText(double value) {
    // Read at single precision, where the 2^64 sentinel is exact.
    constexpr float kNoSegmentSent = 18446744073709551616.0f;
    auto const single = static_cast<float>(value);
    if (!(single > 0) || single >= kNoSegmentSent)
        return QStringLiteral("-");
    return formatNumberDigits(5, true, QStringLiteral("right"), single);
}
