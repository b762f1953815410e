#pragma once

#include <utility>

// The setting operations of the configuration records. The exported classes and
// the flat C interface both go through these, so that the writable gate and the
// Auto rule hold alike for every caller.
namespace korvi::model {

// On a writable record the value takes the argument and the setting stops being Auto.
template <typename Record, typename T, typename Argument>
void setSettingValue(Record& record, bool Record::*autoFlag, T Record::*value, Argument&& argument) {
    if (!record.writable)
        return;
    record.*value = static_cast<T>(std::forward<Argument>(argument));
    record.*autoFlag = false;
}

// On a writable record the Auto flag takes the argument; the value stays.
template <typename Record>
void setSettingAuto(Record& record, bool Record::*autoFlag, bool isAuto) {
    if (!record.writable)
        return;
    record.*autoFlag = isAuto;
}

// On a writable record the part takes the argument's values. The part joins the
// receiving tree and keeps its write permission: a part copied from an
// engine-owned record must not make the host's own configuration read-only.
template <typename Record, typename Part>
void setPart(Record& record, Part Record::*part, Part const& argument) {
    if (!record.writable)
        return;
    Part replacement = argument;
    setWritable(replacement, record.writable);
    record.*part = std::move(replacement);
}

}  // namespace korvi::model
