/*
 * Stores a time of day as one integer, the minutes since midnight, and rebuilds it on reading. The
 * constructor and the reader both reject values outside a single day, so a stored number lies in
 * 0..1439. The registration function adds this adapter and the colour one to a registry.
 */
#include "time_of_day_adapter.h"

#include <cstdio>

#include "color_adapter.h"
#include "pellik/adapter_registry.h"
#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"
#include "pellik/storage_error.h"

namespace pellik {

TimeOfDay::TimeOfDay(int hour, int minute) : hour_(hour), minute_(minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        throw StorageError("Invalid time of day: hour " + std::to_string(hour) + ", minute " + std::to_string(minute) +
                           ".");
    }
}

bool TimeOfDay::equals(const Object& other) const {
    // Comparing the exact dynamic types first makes the static_cast below valid.
    if (typeid(other) != typeid(*this)) return false;
    const auto& o = static_cast<const TimeOfDay&>(other);
    return hour_ == o.hour_ && minute_ == o.minute_;
}

std::string TimeOfDay::toString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "TimeOfDay(%02d:%02d)", hour_, minute_);
    return buf;
}

TimeOfDay TimeOfDayAdapter::read(ByteReader& reader) const {
    const std::int64_t total = reader.readInt();
    // Tested on the 64-bit value, before the casts to int could cut it down: 1439 passes as 23:59,
    // 1440 fails.
    if (total < 0 || total >= 24 * 60) {
        throw StorageError("Stored time of day out of range: " + std::to_string(total) + " minutes.");
    }
    return TimeOfDay(static_cast<int>(total / 60), static_cast<int>(total % 60));
}

void TimeOfDayAdapter::write(ByteWriter& writer, const TimeOfDay& value) const {
    writer.writeInt(value.hour() * 60 + value.minute());
}

void registerColorAndTimeOfDayAdapters(AdapterRegistry& registry) {
    // An id that is already taken keeps its holder, so a second call on the same registry adds
    // nothing.
    if (!registry.hasAdapterForTypeId(ColorAdapter::kTypeId)) {
        registry.registerAdapter(std::make_shared<ColorAdapter>());
    }
    if (!registry.hasAdapterForTypeId(TimeOfDayAdapter::kTypeId)) {
        registry.registerAdapter(std::make_shared<TimeOfDayAdapter>());
    }
}

}  // namespace pellik
