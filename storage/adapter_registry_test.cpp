/*
 * Checks how the registry maps ids, refuses bad or duplicate ones, warns, and chooses an adapter
 * for a value. Small local types stand in a chain, SmallCircle under Circle under Shape, so that
 * one value can be accepted by several adapters. TagAdapter gives such a type an adapter with an
 * id chosen by the test. Expected ids are mostly internal ones: a small user id appears with 32
 * added, while the built-in ids below 32 stay as they are.
 */
#include "pellik/adapter_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "color_adapter.h"
#include "pellik/builtin_types.h"
#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"
#include "pellik/storage_error.h"
#include "storage/testing/recording_notices.h"
#include "time_of_day_adapter.h"

namespace pellik {
namespace {

struct Shape : Object {
    // Equality looks at the dynamic type alone, so a Shape and a Circle differ although Circle
    // inherits this method.
    bool equals(const Object& o) const override { return typeid(o) == typeid(*this); }
};
struct Circle : Shape {};
struct SmallCircle : Circle {};

// Reading and writing do nothing with the bytes, because these tests exercise only registration
// and lookup.
template <class T>
class TagAdapter final : public TypeAdapter<T> {
public:
    explicit TagAdapter(int id) : id_(id) {}
    int typeId() const override { return id_; }
    T read(ByteReader&) const override { return T{}; }
    void write(ByteWriter&, const T&) const override {}

private:
    int id_;
};

// The notices the registry gives while `action` runs.
std::string captured(testing::RecordingNotices& notices, const std::function<void()>& action) {
    // Discards what was recorded earlier, such as notices from building the registry, so that the
    // result belongs to the action alone.
    notices.take();
    action();
    return notices.take();
}

TEST(AdapterRegistry, MapsGivenIdsToInternalIds) {
    struct Case {
        int given;
        bool builtIn;
        int internal;
    };
    // The pairs sit on both sides of each jump. User 223 gives 255 and 224 gives 320, skipping the
    // reserved 256 to 319; the highest user id gives 65439 + 96 = 65535. Built-in ids jump after
    // 31 instead, so 223 and 224 both just gain 224.
    const Case cases[] = {
        {0, false, 32}, {31, false, 63}, {32, false, 64}, {223, false, 255}, {224, false, 320}, {65439, false, 65535},
        {0, true, 0},   {31, true, 31},  {32, true, 256}, {95, true, 319},   {223, true, 447},  {224, true, 448},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.given) + (c.builtIn ? " built-in" : " user"));
        EXPECT_EQ(AdapterRegistry::toInternalTypeId(c.given, c.builtIn), c.internal);
    }
}

TEST(AdapterRegistry, RefusesIdsOutsideTheRange) {
    struct Case {
        int given;
        bool builtIn;
    };
    // Built-in 65400 is within the range named in the message, yet is refused because 65400 + 224
    // = 65624 exceeds the largest internal id. The other cases fail the first range check.
    const Case cases[] = {{65440, false}, {-1, false}, {-1, true}, {65440, true}, {65400, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        try {
            AdapterRegistry::toInternalTypeId(c.given, c.builtIn);
            ADD_FAILURE() << "no error";
        } catch (const StorageError& e) {
            EXPECT_EQ(e.message(), "TypeId " + std::to_string(c.given) +
                                       " not allowed. Type ids must be in the range 0 <= typeId <= 65439.");
        }
    }
    AdapterRegistry registry;
    // The range check also guards registration, since registerAdapter maps the id before it stores
    // the adapter.
    EXPECT_THROW(registry.registerAdapter(std::make_shared<TagAdapter<Shape>>(70000)), StorageError);
}

TEST(AdapterRegistry, ReservedIdsAreThoseOfBuiltInAdapters) {
    // These are the ends of the two reserved blocks, with 16 from the middle of the first.
    for (int id : {0, 16, 31, 256, 319}) EXPECT_TRUE(AdapterRegistry::isReservedTypeId(id)) << id;
    // These are the ends of the two user ranges, which border on the reserved blocks.
    for (int id : {32, 255, 320, 65535}) EXPECT_FALSE(AdapterRegistry::isReservedTypeId(id)) << id;
}

TEST(AdapterRegistry, HoldsTheFourBuiltInsFromTheStart) {
    AdapterRegistry registry;
    for (int id : {16, 17, 18, 20}) EXPECT_NE(registry.findAdapterForTypeId(id), nullptr) << id;
    // The built-in ids have a gap at 19, and a free id gives null, not an error.
    EXPECT_EQ(registry.findAdapterForTypeId(19), nullptr);
    // The LocalDateTime adapter must answer here, not the DateTime one, though both fit the value.
    EXPECT_EQ(registry.findAdapterForValue(LocalDateTime(0))->typeId, 16);
    EXPECT_EQ(registry.findAdapterForValue(BigInt(1))->typeId, 17);
    EXPECT_EQ(registry.findAdapterForValue(DateTime(0))->typeId, 18);
    EXPECT_EQ(registry.findAdapterForValue(Duration(0))->typeId, 20);
}

TEST(AdapterRegistry, DuplicateUserIdIsRefused) {
    AdapterRegistry registry;
    registry.registerAdapter(std::make_shared<TagAdapter<Shape>>(5));
    EXPECT_TRUE(registry.hasAdapterForTypeId(5));
    EXPECT_FALSE(registry.hasAdapterForTypeId(6));
    try {
        // The id alone causes the refusal: the adapter is for another type, but 5 is already held
        // as internal id 37.
        registry.registerAdapter(std::make_shared<TagAdapter<Circle>>(5));
        FAIL() << "no error";
    } catch (const StorageError& e) {
        EXPECT_EQ(e.message(), "There is already a TypeAdapter for typeId 5.");
    }
    // The refused registration changed nothing.
    EXPECT_EQ(registry.findAdapterForValue(Circle())->typeId, 37);
    // Circle has no adapter of its own, so the lookup above reached Shape's adapter by acceptance.
    EXPECT_EQ(*registry.findAdapterForTypeId(37)->type, typeid(Shape));
}

TEST(AdapterRegistry, SecondAdapterForOneTypeWarnsAndTheFirstKeepsPrecedence) {
    testing::RecordingNotices notices;
    AdapterRegistry registry(notices);
    // User ids 1 and 2 become 33 and 34 inside the registry, while the warning quotes the ids as
    // given.
    registry.registerAdapter(std::make_shared<TagAdapter<Circle>>(1));
    const std::string out =
        captured(notices, [&] { registry.registerAdapter(std::make_shared<TagAdapter<Circle>>(2)); });
    const std::string a = "TagAdapter<pellik::(anonymous namespace)::Circle> (typeId 2)";
    const std::string b = "TagAdapter<pellik::(anonymous namespace)::Circle> (typeId 1)";
    // The closing newline is not part of the registry's text; it comes from the recording sink.
    EXPECT_EQ(out, "WARNING: You are trying to register " + a +
                       " for type Circle but there is already a TypeAdapter for this type: " + b + ". Note that " + a +
                       " will have no effect as " + b +
                       " takes precedence. If you want to override the existing adapter, set "
                       "override: true.\n");
    // Both adapters match Circle exactly, so the one registered first is found.
    EXPECT_EQ(registry.findAdapterForValue(Circle())->typeId, 33);
    EXPECT_NE(registry.findAdapterForTypeId(34), nullptr);  // still readable under its id
}

TEST(AdapterRegistry, AdapterForTheRootTypeWarns) {
    testing::RecordingNotices notices;
    AdapterRegistry registry(notices);
    class AnyAdapter final : public AnyTypeAdapter {
    public:
        int typeId() const override { return 9; }
        const std::type_info& valueType() const override { return typeid(Object); }
        std::string valueTypeName() const override { return "Object"; }
        // With no exact match but universal acceptance, this adapter would serve any value that
        // lacks an exact adapter, which is the situation the notice describes.
        bool isExactType(const Object&) const override { return false; }
        bool accepts(const Object&) const override { return true; }
        Value readValue(ByteReader&) const override { return {}; }
        void writeObject(ByteWriter&, const Object&) const override {}
    };
    const std::string out = captured(notices, [&] { registry.registerAdapter(std::make_shared<AnyAdapter>()); });
    // A result of 0 from rfind with start position 0 means that the text begins with this phrase.
    EXPECT_EQ(out.rfind("Registering type adapters for dynamic type must be avoided", 0), 0u) << out;
    EXPECT_NE(out.find("registerAdapter<MyType>(MyTypeAdapter())"), std::string::npos);
}

TEST(AdapterRegistry, BuiltInRegistrationReplacesInPlace) {
    testing::RecordingNotices notices;
    AdapterRegistry registry(notices);
    const std::string out =
        captured(notices, [&] { registry.registerAdapter(std::make_shared<TagAdapter<Shape>>(17), true); });
    // Built-in registration skips both the duplicate check and the warning for a type already
    // served.
    EXPECT_EQ(out, "");
    EXPECT_EQ(*registry.findAdapterForTypeId(17)->type, typeid(Shape));
    // The BigInt adapter held slot 17 and is gone, and no remaining adapter accepts a BigInt.
    EXPECT_EQ(registry.findAdapterForValue(BigInt(1)), nullptr);
    // Its place in the order is the old one: before DateTime (18), so a
    // Circle, which only Shape's adapter accepts, still finds it.
    EXPECT_EQ(registry.findAdapterForValue(Circle())->typeId, 17);
}

TEST(AdapterRegistry, FindsTheExactTypeFirstThenTheFirstThatAccepts) {
    AdapterRegistry registry;
    registry.registerAdapter(std::make_shared<TagAdapter<Shape>>(1));   // 33
    registry.registerAdapter(std::make_shared<TagAdapter<Circle>>(2));  // 34
    EXPECT_EQ(registry.findAdapterForValue(Shape())->typeId, 33);
    EXPECT_EQ(registry.findAdapterForValue(Circle())->typeId, 34);       // exact beats earlier
    // SmallCircle has no exact adapter. Those for Shape and Circle both accept it, and Shape's was
    // registered first, even though Circle is the closer type.
    EXPECT_EQ(registry.findAdapterForValue(SmallCircle())->typeId, 33);  // first that accepts
    EXPECT_EQ(registry.findAdapterForValue(TimeOfDay(1, 2)), nullptr);
    // A LocalDateTime is a DateTime, but its own adapter is exact.
    EXPECT_EQ(registry.findAdapterForValue(LocalDateTime(5))->typeId, 16);
}

TEST(AdapterRegistry, EngineAdaptersJoinOnlyWhenTheirIdsAreFree) {
    AdapterRegistry fresh;
    registerColorAndTimeOfDayAdapters(fresh);
    // The adapter's own id is 200, and 200 + 32 = 232; likewise 201 gives 233 for TimeOfDay.
    EXPECT_EQ(fresh.findAdapterForValue(Color(1, 0, 0, 0))->typeId, 232);
    EXPECT_EQ(fresh.findAdapterForValue(TimeOfDay(1, 0))->typeId, 233);
    registerColorAndTimeOfDayAdapters(fresh);  // again: no duplicate error

    AdapterRegistry taken;
    // Occupies the id that the Color adapter would use.
    taken.registerAdapter(std::make_shared<TagAdapter<Shape>>(200));
    registerColorAndTimeOfDayAdapters(taken);
    EXPECT_EQ(*taken.findAdapterForTypeId(232)->type, typeid(Shape));
    // The Color adapter was left out without an error, and Shape's adapter does not accept a
    // Color. TimeOfDay still joins, so each id is decided separately.
    EXPECT_EQ(taken.findAdapterForValue(Color(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(taken.findAdapterForValue(TimeOfDay(1, 0))->typeId, 233);
}

}  // namespace
}  // namespace pellik
