// Feeds arbitrary bytes to the value decoder. Whatever it accepts must be
// writable again and must read back as the same value: a value the decoder
// lets through but the writer refuses (or changes) would be a box that
// loads once and then cannot be saved.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "pellik/adapter_registry.h"
#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"
#include "pellik/storage_error.h"
#include "time_of_day_adapter.h"
#include "value_codec.h"

namespace {

struct Record {
    std::string text;
    bool flag = false;
    friend bool operator==(const Record&, const Record&) = default;
};

// An application-style adapter: a field count and tagged fields.
class RecordAdapter final : public pellik::TypeAdapter<Record> {
public:
    int typeId() const override { return 0; }
    Record read(pellik::ByteReader& r) const override {
        Record rec;
        const int fields = r.readByte();
        for (int i = 0; i < fields; ++i) {
            const int field = r.readByte();
            const pellik::Value v = r.read();
            if (field == 0) rec.text = v.asString();
            if (field == 1) rec.flag = v.asBool();
        }
        return rec;
    }
    void write(pellik::ByteWriter& w, const Record& rec) const override {
        w.writeByte(2);
        w.writeByte(0);
        w.writeValue(pellik::Value(rec.text));
        w.writeByte(1);
        w.writeValue(pellik::Value(rec.flag));
    }
};

const pellik::AdapterRegistry& registry() {
    static const auto* r = [] {
        auto* made = new pellik::AdapterRegistry();
        pellik::registerColorAndTimeOfDayAdapters(*made);
        made->registerAdapter(std::make_shared<RecordAdapter>());
        return made;
    }();
    return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pellik::Value value;
    try {
        value = pellik::decodeValue({data, size}, &registry());
    } catch (const pellik::StorageError&) {
        return 0;
    }
    const pellik::Bytes again = pellik::encodeValue(value, &registry());  // must not throw
    if (!(pellik::decodeValue(again, &registry()) == value)) std::abort();
    pellik::encodeValueForInspector(value, &registry());
    return 0;
}
