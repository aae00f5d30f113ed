/*
 * Drives the inspector through a real engine on a test folder, with a recording service in the
 * place of a tool's connection. The tests open, change and close boxes, then compare the events
 * drained by takeEvents and the parsed answers from call with the JSON they expect. Events pile up
 * in the service until they are drained, so a step that forgets to drain sees them again in the
 * next comparison. Two tests at the end do without the fixture: one needs the engine destroyed
 * midway, the other needs no engine.
 */
#include "inspector/inspector.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"
#include "pellik/debugger_service.h"
#include "pellik/pellik.h"
#include "storage/testing/box_testing.h"
#include "storage/testing/recording_notices.h"
#include "value_codec.h"

namespace pellik {
namespace {

using namespace pellik::testing;
using nlohmann::json;

// An application record, stored through an adapter of its own.
struct Note {
    std::string text;
    bool operator==(const Note&) const = default;
};

class NoteAdapter final : public TypeAdapter<Note> {
public:
    // 37 is 0x25, the first byte of each encoded Note expected in the tests below.
    int typeId() const override { return 5; }  // internal id 37
    Note read(ByteReader& reader) const override { return Note{reader.readString()}; }
    // For "hi" this gives a four-byte length and two letters, which is the byte count of 6 in the
    // expected encodings.
    void write(ByteWriter& writer, const Note& note) const override { writer.writeString(note.text); }
};

struct Event {
    std::string kind;
    // Kept parsed rather than as text, so that comparing events ignores spacing and the order of
    // members.
    json data;
    bool operator==(const Event&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Event;
// without it a failed comparison would not show the JSON in readable form.
void PrintTo(const Event& e, std::ostream* os) { *os << e.kind << " " << e.data.dump(); }

json bytesJson(const Bytes& bytes) { return json(bytes); }

class InspectorTest : public ::testing::Test {
public:
    void SetUp() override {
        engine_.init(folder_.root());
        engine_.registerAdapter(std::make_shared<NoteAdapter>());
        // Set before a box is opened, so the first box registers the extensions on this service
        // and its event lands here.
        engine_.setDebuggerService(service_);
    }

    // The events posted since the last call.
    std::vector<Event> takeEvents() {
        std::vector<Event> events;
        for (const auto& e : service_.events()) events.push_back({e.kind, json::parse(e.data)});
        service_.clearEvents();
        return events;
    }

    json call(const std::string& method, const std::optional<std::string>& args = std::nullopt) {
        // Parsing throws on an answer that is not JSON, so a malformed answer fails the test that
        // asked for it.
        return json::parse(service_.call(method, args));
    }
    json frames(const std::string& name) { return call(kGetBoxFramesExtension, json{{"name", name}}.dump()); }

    static Event registered(const std::string& name) { return {kBoxRegisteredEvent, {{"name", name}}}; }
    static Event unregistered(const std::string& name) { return {kBoxUnregisteredEvent, {{"name", name}}}; }
    // The expected value comes from the same encoder the inspector uses. Comparing with it checks
    // which events are posted and their shape, but not the encoding itself; the tests with hex
    // literals do that.
    Event change(const std::string& box, json key, const Value& value, bool deleted) {
        return {kBoxEventEvent,
                {{"box", box},
                 {"frame",
                  {{"key", key},
                   {"value", bytesJson(encodeValueForInspector(value, &engine_))},
                   {"lazy", false},
                   {"deleted", deleted}}}}};
    }

    // Members are destroyed in reverse order, so the engine goes first and can still post events,
    // send notices and reach its files while it closes.
    TestFolder folder_;
    RecordingDebuggerService service_;  // outlives the engine
    RecordingNotices notices_;
    Pellik engine_{FileEnv::posix(), notices_};
};

TEST_F(InspectorTest, EventsOnOpenChangeAndClose) {
    auto notes = engine_.openBox("Notes");
    auto other = engine_.openBox("other");
    engine_.openBox("NOTES");  // open already: not registered again
    EXPECT_EQ(takeEvents(), (std::vector<Event>{registered("notes"), registered("other")}));
    // Each extension is registered once, not once a box.
    EXPECT_EQ(
        service_.registrations(),
        (std::map<std::string, int>{{kGetBoxFramesExtension, 1}, {kListBoxesExtension, 1}, {kLoadValueExtension, 1}}));

    // Changes are posted only once a tool has listed the boxes.
    notes->put(1, "before");
    // The put of key 1 above took place without a subscription, so it is not delivered later
    // either.
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(call(kListBoxesExtension), (json{{"result", {"notes", "other"}}}));
    EXPECT_TRUE(engine_.inspector().isSubscribed("notes"));

    // Four calls follow but three events are expected, since deleting an absent key changes
    // nothing. The removal of key 1 carries "before", the value it had.
    notes->put("k", "one");
    notes->remove(1);
    other->put(2, Value::of(Note{"hi"}));
    notes->deleteAll({"absent"});
    EXPECT_EQ(takeEvents(), (std::vector<Event>{change("notes", "k", "one", false), change("notes", 1, "before", true),
                                                change("other", 2, Value::of(Note{"hi"}), false)}));

    // Listing again subscribes nobody twice.
    call(kListBoxesExtension);
    notes->put("k", "two");
    EXPECT_EQ(takeEvents(), (std::vector<Event>{change("notes", "k", "two", false)}));

    notes->close();
    // The second close finds nothing registered under the name, so a single event is expected.
    notes->close();
    EXPECT_EQ(takeEvents(), (std::vector<Event>{unregistered("notes")}));
    EXPECT_FALSE(engine_.inspector().isSubscribed("notes"));
    EXPECT_EQ(call(kListBoxesExtension), (json{{"result", {"other"}}}));

    // Reopened, the box is registered again and silent until listed again.
    auto again = engine_.openBox("notes");
    // Closing dropped the subscription along with the box, so this put goes unreported although
    // the earlier box of that name was being watched.
    again->put("k", "three");
    EXPECT_EQ(takeEvents(), (std::vector<Event>{registered("notes")}));
}

TEST_F(InspectorTest, BoxFramesComeInKeyOrderWithEncodedValues) {
    auto box = engine_.openBox("mixed");
    // The records go in out of order on purpose. Integers come before strings, 2 before 10 shows
    // that integers sort by value and not as text, and "A" before "b" follows their byte values.
    box->putAll({{"b", 1}, {10, Value::of(Note{"hi"})}, {"A", nullptr}, {2, Value::intList({7})}});
    box->put(5, "gone");
    // A removed record leaves no frame behind, so four frames are expected from five keys, and
    // none is marked deleted.
    box->remove(5);

    // Asked with a capital although the box was opened as "mixed", to cover the folding of names
    // in requests.
    const json result = frames("Mixed")["result"];
    ASSERT_EQ(result.size(), 4u);
    std::vector<json> keys;
    for (const auto& f : result) keys.push_back(f["key"]);
    EXPECT_EQ(keys, (std::vector<json>{2, 10, "A", "b"}));
    for (const auto& f : result) {
        EXPECT_EQ(f["lazy"], false);
        EXPECT_EQ(f["deleted"], false);
    }
    // Literal bytes are used so that a change to the encoder shows up here; an expectation built
    // by the encoder would change along with it.
    EXPECT_EQ(result[0]["value"], bytesJson(hex("06 01000000 0000000000001c40")));
    // An adapter value carries its flag byte and byte count for the tool.
    EXPECT_EQ(result[1]["value"], bytesJson(hex("25 00 06000000 02000000 6869")));
    EXPECT_EQ(result[2]["value"], bytesJson(hex("00")));
    EXPECT_EQ(result[3]["value"], bytesJson(hex("01 000000000000f03f")));

    // A box that is not registered and a registered one without records get the same empty list,
    // so a tool cannot tell them apart by this answer.
    EXPECT_EQ(frames("unknown"), (json{{"result", json::array()}}));
    auto empty = engine_.openBox("empty");
    EXPECT_EQ(frames("empty"), (json{{"result", json::array()}}));
}

TEST_F(InspectorTest, LoadValueAnswersTheEncodedValue) {
    auto box = engine_.openBox("values");
    box->putAll({{1, "one"}, {"note", Value::of(Note{"hi"})}, {"nothing", nullptr}});
    struct Case {
        const char* what;
        json args;
        json result;
    };
    // The stored null and the absent key are the pair to keep distinct: the first answers the list
    // [0], the second a plain JSON null.
    const std::vector<Case> cases = {
        {"integer key", {{"name", "values"}, {"key", 1}}, bytesJson(hex("04 03000000 6f6e65"))},
        {"string key, name in capitals",
         {{"name", "VALUES"}, {"key", "note"}},
         bytesJson(hex("25 00 06000000 02000000 6869"))},
        {"stored null", {{"name", "values"}, {"key", "nothing"}}, bytesJson(hex("00"))},
        {"absent key", {{"name", "values"}, {"key", 2}}, nullptr},
        {"box not registered", {{"name", "elsewhere"}, {"key", 1}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(call(kLoadValueExtension, c.args.dump()), (json{{"result", c.result}}));
    }
}

TEST_F(InspectorTest, FailingRequestsAnswerAnError) {
    // The returned handle is dropped at once, yet the box is still listed at the end of this test,
    // because the inspector holds a shared pointer to it.
    engine_.openBox("values")->put(1, "one");
    struct Case {
        const char* what;
        std::string method;
        std::optional<std::string> args;
        std::string error;
    };
    // Each case passes the checks ahead of the one it targets. With only a name given, for
    // instance, the request gets through the name check and fails on the key. The unknown method
    // is answered by the recording service and does not reach the inspector.
    const std::vector<Case> cases = {
        {"args that are not JSON", kGetBoxFramesExtension, "{\"name\": ", "The request's args are not valid JSON."},
        {"no args", kGetBoxFramesExtension, std::nullopt, "The request needs the box name as \"name\"."},
        {"args not an object", kLoadValueExtension, "[1]", "The request needs the box name as \"name\"."},
        {"name not a text", kGetBoxFramesExtension, R"({"name": 3})", "The request needs the box name as \"name\"."},
        {"no key", kLoadValueExtension, R"({"name": "values"})", "The request needs the record's key as \"key\"."},
        {"key a fraction", kLoadValueExtension, R"({"name": "values", "key": 1.5})",
         "A key is an integer or a string."},
        {"unknown method", "ext.pellik_ce.dropBox", std::nullopt, "Unknown method: ext.pellik_ce.dropBox"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(json::parse(service_.call(c.method, c.args)), (json{{"error", c.error}}));
    }
    // The inspector still answers afterwards.
    EXPECT_EQ(call(kListBoxesExtension), (json{{"result", {"values"}}}));
}

TEST_F(InspectorTest, DeletingAnOpenBoxUnregistersItSoTheReopenedBoxIsShown) {
    struct Case {
        const char* what;
        // The fixture is passed in because one way of deleting goes through its engine and the
        // other needs only the box.
        std::function<void(InspectorTest&, const std::shared_ptr<Box>&)> remove;
    };
    const std::vector<Case> cases = {
        {"through the engine", [](InspectorTest& t, const auto&) { t.engine_.deleteBoxFiles("Notes"); }},
        {"through the box", [](InspectorTest&, const auto& box) { box->deleteFromDisk(); }},
    };
    // The second round opens the files the first one left, which can still hold keys 2 and 3. The
    // count of one frame further down therefore also shows that deleting really removed the old
    // records.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto old = engine_.openBox("notes");
        old->put(1, "old");
        call(kListBoxesExtension);
        // Drops the events of opening and writing, so that the next comparison sees just what the
        // deletion posts.
        takeEvents();

        c.remove(*this, old);
        EXPECT_EQ(takeEvents(), (std::vector<Event>{unregistered("notes")}));
        EXPECT_FALSE(engine_.inspector().isRegistered("notes"));
        auto fresh = engine_.openBox("notes");
        EXPECT_EQ(takeEvents(), (std::vector<Event>{registered("notes")}));
        // The deleted handle no longer speaks for the name.
        old->close();
        EXPECT_TRUE(takeEvents().empty());
        EXPECT_TRUE(engine_.inspector().isRegistered("notes"));
        fresh->put(2, "new");
        EXPECT_EQ(frames("notes")["result"].size(), 1u);
        EXPECT_EQ(frames("notes")["result"][0]["key"], 2);
        // The subscription went away with the deleted box, so the put of key 2 was not posted.
        // After this listing the put of key 3 is, which is why a single event is expected.
        call(kListBoxesExtension);
        fresh->put(3, "newer");
        EXPECT_EQ(takeEvents(), (std::vector<Event>{change("notes", 3, "newer", false)}));
        fresh->close();
        takeEvents();
    }
}

TEST_F(InspectorTest, FailedOpenPostsNothing) {
    {
        // Another engine writes a record this one has no adapter for.
        Pellik writer;
        // Both engines use the same folder. The writer lives in an inner block so that it is
        // destroyed before the other engine opens the box, and it was not given service_, so its
        // own events do not turn up in takeEvents.
        writer.init(folder_.root());
        writer.registerAdapter(std::make_shared<NoteAdapter>());
        // Its type id is registered with the writer alone, which is what makes the box unreadable
        // for engine_.
        struct Other : TypeAdapter<int> {
            int typeId() const override { return 9; }
            int read(ByteReader& r) const override { return r.readByte(); }
            void write(ByteWriter& w, const int& v) const override { w.writeByte(static_cast<std::uint8_t>(v)); }
        };
        writer.registerAdapter(std::make_shared<Other>());
        writer.openBox("foreign")->put(1, Value::of(7));
    }
    // registerBox runs at the end of a successful open, so an open that throws on the record
    // leaves no event and no entry.
    EXPECT_THROW(engine_.openBox("foreign"), StorageError);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_FALSE(engine_.inspector().isRegistered("foreign"));
}

TEST_F(InspectorTest, RecordValuesNeverReachTheLog) {
    const std::string secret = "hunter2-password";
    // Discards the notices sent so far, so that the check at the end covers this test's own steps.
    notices_.take();
    {
        auto box = engine_.openBox("vault");
        call(kListBoxesExtension);
        box->put("login", secret);
        // The secret serves as a key here as well as a value, since a notice about a record could
        // leak either.
        box->put(secret, Value::of(Note{secret}));
        frames("vault");
        call(kLoadValueExtension, json{{"name", "vault"}, {"key", "login"}}.dump());
        // A request quoting the secret in broken JSON is refused without
        // repeating it.
        const std::string refused = service_.call(kGetBoxFramesExtension, "{\"name\": \"" + secret);
        EXPECT_EQ(refused.find(secret), std::string::npos);
        box->remove("login");
        box->close();
    }
    // Taken after the block has ended, so notices sent while the box closes are searched too.
    const std::string out = notices_.take();
    EXPECT_EQ(out.find(secret), std::string::npos) << out;
    // Looks for a part of the secret as well, which would catch a notice that cut the value short.
    EXPECT_EQ(out.find("hunter2"), std::string::npos) << out;
}

TEST(InspectorLifetime, ExtensionsOutlivingTheEngineAnswerAnError) {
    TestFolder folder;
    // Declared outside the engine's block so that it outlives the engine and still holds the
    // handlers when they are called below.
    RecordingDebuggerService service;
    {
        Pellik engine;
        engine.init(folder.root());
        engine.setDebuggerService(service);
        engine.openBox("notes");
    }
    // The engine closed its box on the way out.
    ASSERT_FALSE(service.events().empty());
    EXPECT_EQ(service.events().back().kind, kBoxUnregisteredEvent);
    // The handler is still found, but its flag has gone with the inspector, so guarded answers
    // before any box is touched.
    EXPECT_EQ(json::parse(service.call(kListBoxesExtension)),
              (json{{"error", "The storage engine is no longer running."}}));
}

TEST(InspectorFrameForms, MapFormsAsJson) {
    const InspectorFrame frame{Key("k"), {4, 0, 0, 0, 0}, false, true};
    EXPECT_EQ(json::parse(frame.toJson()),
              (json{{"key", "k"}, {"value", {4, 0, 0, 0, 0}}, {"lazy", false}, {"deleted", true}}));
    // Lazy and deleted are left out here and must appear as false. The key 3 must come out as a
    // number, where "k" above is a string.
    const InspectorBoxEvent event{"notes", InspectorFrame{Key(3), {0}}};
    EXPECT_EQ(json::parse(event.toJson()),
              (json{{"box", "notes"}, {"frame", {{"key", 3}, {"value", {0}}, {"lazy", false}, {"deleted", false}}}}));
}

}  // namespace
}  // namespace pellik
