#pragma once

#include <string>

#include "pellik/object.h"
#include "pellik/type_adapter.h"

namespace pellik {

class AdapterRegistry;

// A time of day: hour 0..23 and minute 0..59 (others raise StorageError).
class TimeOfDay : public Object {
public:
    TimeOfDay(int hour, int minute);

    int hour() const noexcept { return hour_; }
    int minute() const noexcept { return minute_; }

    bool equals(const Object& other) const override;
    std::size_t hash() const override { return static_cast<std::size_t>(hour_ * 60 + minute_); }
    // "TimeOfDay(09:05)".
    std::string toString() const override;

private:
    int hour_;
    int minute_;
};

// User type id 201: the integer hour * 60 + minute.
class TimeOfDayAdapter final : public TypeAdapter<TimeOfDay> {
public:
    static constexpr int kTypeId = 201;
    int typeId() const override { return kTypeId; }
    bool isEngineRecord() const override { return true; }
    TimeOfDay read(ByteReader& reader) const override;
    void write(ByteWriter& writer, const TimeOfDay& value) const override;
};

// Registers the colour (200) and time-of-day (201) adapters as user
// adapters, each only when no adapter holds its id yet. The engine does
// this when it is initialised.
void registerColorAndTimeOfDayAdapters(AdapterRegistry& registry);

}  // namespace pellik
