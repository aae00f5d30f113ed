/*
 * Converts a colour to and from its stored bytes and gives it value equality, a matching hash and
 * a text form. Writing emits numbered fields, and reading accepts them in any order or takes a
 * single packed integer instead. The colour space travels as a name, so the writer and the text
 * form share one enum-to-name function, whose spellings the reader must match.
 */
#include "color_adapter.h"

#include <functional>
#include <optional>

#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"
#include "pellik/storage_error.h"

namespace pellik {

std::string_view colorSpaceName(ColorSpace space) noexcept {
    switch (space) {
        case ColorSpace::sRGB: return "sRGB";
        case ColorSpace::extendedSRGB: return "extendedSRGB";
        case ColorSpace::displayP3: return "displayP3";
    }
    return "sRGB";
}

Color Color::fromArgb(std::uint32_t argb) {
    // Shifts run from alpha in the top byte to blue in the lowest: 0x80FF0000 gives alpha 128/255,
    // about 0.502, and red 1.0.
    const auto channel = [&](int shift) { return ((argb >> shift) & 0xFF) / 255.0; };
    return Color(channel(24), channel(16), channel(8), channel(0), ColorSpace::sRGB);
}

bool Color::equals(const Object& other) const {
    // Requiring the same dynamic type makes the cast below valid.
    if (typeid(other) != typeid(*this)) return false;
    const auto& o = static_cast<const Color&>(other);
    // NaN channels compare equal, as they do in Value, so a colour read
    // back from bytes equals the one written.
    const auto same = [](double x, double y) { return x == y || (x != x && y != y); };
    return same(a, o.a) && same(r, o.r) && same(g, o.g) && same(b, o.b) && space == o.space;
}

std::size_t Color::hash() const {
    std::size_t h = std::hash<int>{}(static_cast<int>(space));
    for (double c : {a, r, g, b}) {
        // Values that compare equal must hash alike, so every NaN gets one constant and -0.0
        // hashes as 0.0.
        h = h * 31 + (c != c ? 0x7ff8 : std::hash<double>{}(c == 0 ? 0.0 : c));
    }
    return h;
}

std::string Color::toString() const {
    return "Color(alpha: " + std::to_string(a) + ", red: " + std::to_string(r) + ", green: " + std::to_string(g) +
           ", blue: " + std::to_string(b) + ", colorSpace: " + std::string(colorSpaceName(space)) + ")";
}

Color ColorAdapter::read(ByteReader& reader) const {
    // Peeking leaves the byte unread for whichever branch follows. A field count of 0 would be
    // taken for the integer form.
    if (reader.peekByte() == 0) {
        // The older integer form. Values beyond 32 bits keep their low 32,
        // as a colour made from such an integer would.
        const std::int64_t argb = reader.readInt();
        return Color::fromArgb(static_cast<std::uint32_t>(static_cast<std::uint64_t>(argb)));
    }
    std::optional<double> channels[4];
    ColorSpace space = ColorSpace::sRGB;
    const std::uint8_t fields = reader.readByte();
    for (std::uint8_t i = 0; i < fields; ++i) {
        const std::uint8_t field = reader.readByte();
        // Read before the field number is checked, so an unknown field's value is consumed and the
        // next field starts in the right place. A repeated field keeps its last value.
        const Value value = reader.read();
        if (field < 4) {
            channels[field] = value.asNumber();
        } else if (field == 4) {
            const std::string_view name = value.asString();
            if (name == "extendedSRGB") {
                space = ColorSpace::extendedSRGB;
            } else if (name == "displayP3") {
                space = ColorSpace::displayP3;
            } else {
                space = ColorSpace::sRGB;
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        // Only the four channels are required; without field 4 the space stays sRGB.
        if (!channels[i]) {
            throw StorageError("Stored colour is missing field " + std::to_string(i) + ".");
        }
    }
    return Color(*channels[0], *channels[1], *channels[2], *channels[3], space);
}

void ColorAdapter::write(ByteWriter& writer, const Color& value) const {
    // Must equal the number of field pairs written below, four channels and the name.
    writer.writeByte(5);
    const double channels[4] = {value.a, value.r, value.g, value.b};
    for (std::uint8_t i = 0; i < 4; ++i) {
        writer.writeByte(i);
        writer.writeValue(Value(channels[i]));
    }
    writer.writeByte(4);
    writer.writeValue(Value(std::string(colorSpaceName(value.space))));
}

}  // namespace pellik
