#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pellik/object.h"
#include "pellik/type_adapter.h"

namespace pellik {

class AdapterRegistry;

enum class ColorSpace { sRGB, extendedSRGB, displayP3 };

// "sRGB", "extendedSRGB", "displayP3".
std::string_view colorSpaceName(ColorSpace space) noexcept;

// A colour with its channels as doubles in 0..1 (extended sRGB may leave
// that range) and its colour space.
class Color : public Object {
public:
    Color(double alpha, double red, double green, double blue, ColorSpace space = ColorSpace::sRGB)
        : a(alpha), r(red), g(green), b(blue), space(space) {}
    // 0xAARRGGBB, each channel divided by 255, in sRGB.
    static Color fromArgb(std::uint32_t argb);

    bool equals(const Object& other) const override;
    std::size_t hash() const override;
    std::string toString() const override;

    double a, r, g, b;
    ColorSpace space;
};

// User type id 200. Writes the structured form: a field count of 5, then
// fields 0 alpha, 1 red, 2 green, 3 blue (doubles) and 4 the colour-space
// name, each as its field number and a tagged value. Also reads the older
// form, one integer ARGB value, told apart by its first byte (0 for the
// integer form). A colour-space name it does not know reads as sRGB, so a
// colour from a newer writer still loads.
class ColorAdapter final : public TypeAdapter<Color> {
public:
    static constexpr int kTypeId = 200;
    int typeId() const override { return kTypeId; }
    bool isEngineRecord() const override { return true; }
    Color read(ByteReader& reader) const override;
    void write(ByteWriter& writer, const Color& value) const override;
};

}  // namespace pellik
