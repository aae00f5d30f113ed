#include "box_load.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pellik/adapter_registry.h"
#include "pellik/aes_box_cipher.h"
#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"
#include "pellik/file_env.h"
#include "pellik/storage_error.h"
#include "storage/testing/box_testing.h"
#include "storage/testing/no_new_threads.h"

namespace pellik {
namespace {

using namespace pellik::testing;

// A large record of the application's kind whose adapter counts its reads
// and refuses bytes that start with kUnreadable, as an adapter refuses
// bytes it cannot accept.
struct Blob {
    Bytes bytes;
    friend bool operator==(const Blob&, const Blob&) = default;
};

constexpr std::uint8_t kUnreadable = 0xEE;

// Its reads may run on the load's decode workers, at the same time.
class BlobAdapter final : public TypeAdapter<Blob> {
public:
    explicit BlobAdapter(std::atomic<int>* reads) : reads_(reads) {}
    int typeId() const override { return 40; }
    Blob read(ByteReader& reader) const override {
        ++*reads_;
        Blob blob{reader.readByteList()};
        if (!blob.bytes.empty() && blob.bytes[0] == kUnreadable) throw StorageError("This blob cannot be read.");
        return blob;
    }
    void write(ByteWriter& writer, const Blob& blob) const override { writer.writeByteList(blob.bytes); }

private:
    std::atomic<int>* reads_;
};

// A record no read accepts, refused with a message of its own.
struct Refused {
    friend bool operator==(const Refused&, const Refused&) = default;
};

class RefusingAdapter final : public TypeAdapter<Refused> {
public:
    int typeId() const override { return 41; }
    Refused read(ByteReader& reader) const override {
        reader.readByte();
        throw StorageError("This record is refused.");
    }
    void write(ByteWriter& writer, const Refused&) const override { writer.writeByte(0); }
};

// Counts the bytes a load reads from its file; a read reaching `failAt`
// fails as a failing disk makes it fail.
class CountingFile final : public File {
public:
    explicit CountingFile(std::unique_ptr<File> file) : file_(std::move(file)) {}
    std::uint64_t bytesRead = 0;
    std::uint64_t failAt = UINT64_MAX;

    const std::string& path() const override { return file_->path(); }
    size_t readSome(std::uint64_t offset, std::span<std::uint8_t> out) override {
        if (offset + out.size() > failAt) throw FileError("read", file_->path(), EIO);
        const size_t got = file_->readSome(offset, out);
        bytesRead += got;
        return got;
    }
    size_t writeSome(std::uint64_t offset, std::span<const std::uint8_t> data) override {
        return file_->writeSome(offset, data);
    }
    std::uint64_t size() override { return file_->size(); }
    void truncate(std::uint64_t length) override { file_->truncate(length); }
    void sync() override { file_->sync(); }
    void syncData() override { file_->syncData(); }
    bool tryLockExclusive() override { return file_->tryLockExclusive(); }
    bool isAt(const std::string& path) override { return file_->isAt(path); }

private:
    std::unique_ptr<File> file_;
};

// A large value (well over what a load decodes at once in any case), told
// apart by `seed`; unreadable when `seed` is kUnreadable.
Value blob(std::uint8_t seed) {
    Bytes bytes(20 << 10);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i / 64);
    bytes[0] = seed;
    return Value::of(Blob{std::move(bytes)});
}

std::shared_ptr<AesBoxCipher> testCipher() {
    std::vector<std::uint8_t> key(32);
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(7 + i * 11);
    return std::make_shared<AesBoxCipher>(key);
}

// Runs `run` for every way a box loads: plain and encrypted, with the load's
// threads and without; `setting` names the way for a trace.
template <typename Run>
void forEachLoadSetting(Run run) {
    const auto cipher = testCipher();
    for (const bool threads : {true, false}) {
        for (const BoxCipher* c :
             {static_cast<const BoxCipher*>(nullptr), static_cast<const BoxCipher*>(cipher.get())}) {
            run(c, threads, std::string(c ? ", encrypted" : ", plain") + (threads ? "" : ", no thread"));
        }
    }
}

struct Step {
    Key key;
    // Null for a deletion.
    Value value;
};

class BoxLoadTest : public ::testing::Test {
protected:
    static constexpr int kPaddingRecords = 9;
    static Key padding(int i) { return Key("padding " + std::to_string(i)); }

    BoxLoadTest() {
        registry_.registerAdapter(std::make_shared<BlobAdapter>(&reads_));
        registry_.registerAdapter(std::make_shared<RefusingAdapter>());
    }

    // Writes `steps` as the frames of a box file; returns the length of each.
    // With `padded`, records of their own last make the file too large to be
    // read in one go and take the reads far past the others, so that a frame
    // read again is read from the file again.
    std::vector<std::size_t> write(const std::vector<Step>& steps, const BoxCipher* cipher, bool padded = false) {
        ByteWriter writer(&registry_);
        std::vector<std::size_t> lengths;
        for (const Step& step : steps) {
            const Frame frame = step.value.isNull() ? Frame::deletion(step.key) : Frame::put(step.key, step.value);
            lengths.push_back(writeFrame(writer, frame, cipher));
        }
        for (int i = 0; padded && i < kPaddingRecords; ++i) {
            writeFrame(writer, Frame::put(padding(i), Value::bytes(Bytes(kLoadWholeFileBytes / 8, 1))), cipher);
        }
        size_ = writer.position();
        writeFile(path_, writer.bytes());
        return lengths;
    }

    // Loads the file written last (the adapter's reads and the file's bytes
    // read counted afresh).
    // Without `threads`, no thread can be started meanwhile.
    LoadedBox load(KeyIndex& index, const BoxCipher* cipher, std::uint64_t failAt = UINT64_MAX, bool threads = true) {
        reads_ = 0;
        file_ = std::make_unique<CountingFile>(FileEnv::posix().open(path_, OpenMode::ReadOnly));
        file_->failAt = failAt;
        std::optional<testing::NoNewThreads> noThreads;
        if (!threads) noThreads.emplace();
        return loadBoxFile(*file_, size_, index, registry_, cipher);
    }

    // The records `index` holds apart from the padding.
    static std::int64_t unpaddedLength(const KeyIndex& index) {
        std::int64_t n = index.length();
        for (int i = 0; i < kPaddingRecords; ++i) n -= index.find(padding(i)) != nullptr ? 1 : 0;
        return n;
    }

    TestFolder folder_;
    const std::string path_ = folder_.path("b.pellik");
    AdapterRegistry registry_;
    std::atomic<int> reads_ = 0;
    std::size_t size_ = 0;
    std::unique_ptr<CountingFile> file_;
};

// A large value is read from the file and decoded once, while its frame is
// at hand, unless its record is met again in the file: then only its last
// value is decoded, read back once the file has been replayed, and the dead
// copies in between never are. Alike when the load can have no thread to
// read ahead.
TEST_F(BoxLoadTest, ALargeValueIsReadOnceUnlessItsRecordIsRewritten) {
    struct Case {
        std::string name;
        std::vector<Step> steps;
        // The adapter reads, and which frames are read a second time.
        int reads;
        std::vector<size_t> readAgain;
        std::vector<std::pair<Key, Value>> live;
    };
    std::vector<Step> rewritten;
    for (std::uint8_t r = 1; r <= 12; ++r) rewritten.push_back({"order", blob(r)});
    rewritten.push_back({1, "small"});
    const std::vector<Case> cases = {
        {"records written once",
         {{1, blob(1)}, {2, "small"}, {3, blob(3)}, {"s", blob(4)}},
         3,
         {},
         {{1, blob(1)}, {2, Value("small")}, {3, blob(3)}, {"s", blob(4)}}},
        {"a record rewritten often: its first and last value",
         rewritten,
         2,
         {11},
         {{1, Value("small")}, {"order", blob(12)}}},
        {"a large value replacing a small one waits", {{1, "small"}, {1, blob(2)}}, 1, {1}, {{1, blob(2)}}},
        {"a large value decoded at once and deleted later",
         {{1, blob(1)}, {2, blob(2)}, {1, nullptr}},
         2,
         {},
         {{2, blob(2)}}},
        {"a large value decoded at once and replaced by a small one",
         {{1, blob(1)}, {1, "small"}},
         1,
         {},
         {{1, Value("small")}}},
    };
    forEachLoadSetting([&](const BoxCipher* c, bool threads, const std::string& setting) {
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name + setting);
            const auto lengths = write(test.steps, c, true);
            KeyIndex index;
            const LoadedBox loaded = load(index, c, UINT64_MAX, threads);
            EXPECT_EQ(loaded.damagedAt, -1);
            EXPECT_EQ(reads_, test.reads);
            std::uint64_t expectedBytes = size_;
            for (const size_t frame : test.readAgain) expectedBytes += lengths[frame];
            EXPECT_EQ(file_->bytesRead, expectedBytes);
            for (int i = 0; i < kPaddingRecords; ++i) {
                EXPECT_TRUE(index.find(padding(i)) != nullptr);
                index.insertFrame(Frame::deletion(padding(i)), false);
            }
            ASSERT_EQ(index.length(), static_cast<std::int64_t>(test.live.size()));
            for (const auto& [key, value] : test.live) {
                const Frame* frame = index.find(key);
                ASSERT_NE(frame, nullptr) << key.toString();
                EXPECT_FALSE(frame->lazy);
                EXPECT_TRUE(frame->value == value) << key.toString();
            }
        }
    });
}

// A large value that cannot be read fails the load when its record is still
// live at the end, wherever it was decoded, and fails nothing when a later
// frame displaced it: a dead frame is never the reason a box cannot open.
// Alike in a file read in one go and in one read a stretch at a time.
TEST_F(BoxLoadTest, AnUnreadableLargeValueFailsTheLoadOnlyWhileItIsLive) {
    struct Case {
        std::string name;
        std::vector<Step> steps;
        bool fails;
        std::vector<std::pair<Key, Value>> live;
    };
    const Value bad = blob(kUnreadable);
    const std::vector<Case> cases = {
        {"the only value of its record", {{1, blob(1)}, {2, bad}}, true, {}},
        {"the last value of a rewritten record", {{2, blob(1)}, {2, blob(2)}, {2, bad}}, true, {}},
        {"replaced later", {{2, bad}, {1, blob(1)}, {2, blob(2)}}, false, {{1, blob(1)}, {2, blob(2)}}},
        {"replaced later by a small value", {{2, bad}, {2, "small"}}, false, {{2, Value("small")}}},
        {"deleted later", {{2, bad}, {1, blob(1)}, {2, nullptr}}, false, {{1, blob(1)}}},
        {"between two good values", {{2, blob(1)}, {2, bad}, {2, blob(3)}}, false, {{2, blob(3)}}},
        {"deleted, then put again", {{2, bad}, {2, nullptr}, {2, blob(4)}}, false, {{2, blob(4)}}},
    };
    const auto cipher = testCipher();
    for (const bool padded : {false, true}) {
        for (const BoxCipher* c :
             {static_cast<const BoxCipher*>(nullptr), static_cast<const BoxCipher*>(cipher.get())}) {
            for (const Case& test : cases) {
                SCOPED_TRACE(test.name + (c ? ", encrypted" : ", plain") + (padded ? ", large file" : ""));
                write(test.steps, c, padded);
                KeyIndex index;
                if (test.fails) {
                    try {
                        load(index, c);
                        ADD_FAILURE() << "loaded";
                    } catch (const StorageError& e) {
                        EXPECT_STREQ(e.what(), "PellikError: This blob cannot be read.");
                    }
                    continue;
                }
                EXPECT_EQ(load(index, c).damagedAt, -1);
                ASSERT_EQ(unpaddedLength(index), static_cast<std::int64_t>(test.live.size()));
                for (const auto& [key, value] : test.live) {
                    const Frame* frame = index.find(key);
                    ASSERT_NE(frame, nullptr) << key.toString();
                    EXPECT_TRUE(frame->value == value) << key.toString();
                }
            }
        }
    }
}

// A read that fails fails the load with the system's error, wherever in
// the file it fails: a load that has read half the file must not open a box
// holding half its records.
TEST_F(BoxLoadTest, AReadThatFailsFailsTheLoad) {
    std::vector<Step> steps;
    for (int i = 0; i < 200; ++i)
        steps.push_back({i, i % 10 == 0 ? blob(static_cast<std::uint8_t>(i)) : Value("small")});
    const auto cipher = testCipher();
    const struct {
        const char* name;
        bool padded, threads;
    } modes[] = {{"read in one go", false, true}, {"large", true, true}, {"large, no thread", true, false}};
    for (const auto& mode : modes) {
        for (const BoxCipher* c :
             {static_cast<const BoxCipher*>(nullptr), static_cast<const BoxCipher*>(cipher.get())}) {
            write(steps, c, mode.padded);
            for (const std::uint64_t failAt : {std::uint64_t{1}, std::uint64_t{size_ / 2}, std::uint64_t{size_ - 1}}) {
                SCOPED_TRACE(std::string(mode.name) + (c ? ", encrypted" : ", plain") + ", failing at " +
                             std::to_string(failAt));
                KeyIndex index;
                try {
                    load(index, c, failAt, mode.threads);
                    ADD_FAILURE() << "loaded";
                } catch (const FileError& e) {
                    EXPECT_EQ(e.code(), EIO);
                }
            }
        }
    }
}

// In a file read a stretch at a time, and decoded on other threads ahead of
// the replay, what goes wrong is met in file order as a load through one
// window meets it: the first failure or damage ends the load, and nothing
// after it is raised, not even what was read, checked or decoded already.
TEST_F(BoxLoadTest, WhatGoesWrongInALargeFileIsMetInFileOrder) {
    // Small records over several stretches, then the padding.
    constexpr int kRecords = 6000;
    constexpr int kFirst = 1500, kSecond = 5000;
    const Value unreadable = Value::of(Blob{Bytes(100, kUnreadable)});
    const Value refused = Value::of(Refused{});
    enum class Wrong { Unreadable, Refused, Damaged, FailingRead };
    struct Case {
        std::string name;
        Wrong first, second;
        // The message the load fails with; empty when it loads, cut at the
        // first frame.
        std::string fails;
    };
    const std::vector<Case> cases = {
        {"a value that cannot be read, then another", Wrong::Unreadable, Wrong::Refused,
         "PellikError: This blob cannot be read."},
        {"a value that cannot be read, then a read that fails", Wrong::Unreadable, Wrong::FailingRead,
         "PellikError: This blob cannot be read."},
        {"damage, then a value that cannot be read", Wrong::Damaged, Wrong::Refused, ""},
        {"damage, then a read that fails", Wrong::Damaged, Wrong::FailingRead, ""},
        {"damage, then more damage", Wrong::Damaged, Wrong::Damaged, ""},
    };
    forEachLoadSetting([&](const BoxCipher* c, bool threads, const std::string& setting) {
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name + setting);
            std::vector<Step> steps;
            for (int i = 0; i < kRecords; ++i) {
                const Wrong wrong = i == kFirst ? test.first : test.second;
                const bool at = i == kFirst || i == kSecond;
                steps.push_back({i, at && wrong == Wrong::Unreadable ? unreadable
                                    : at && wrong == Wrong::Refused  ? refused
                                                                     : Value(std::string(400, 'a' + i % 26))});
            }
            const auto lengths = write(steps, c, true);
            std::vector<std::uint64_t> offsets{0};
            for (const size_t length : lengths) offsets.push_back(offsets.back() + length);
            ASSERT_GT(offsets[kSecond] - offsets[kFirst], 2 * kLoadWindowBytes);
            auto bytes = readFile(path_);
            std::uint64_t failAt = UINT64_MAX;
            for (const int i : {kFirst, kSecond}) {
                const Wrong wrong = i == kFirst ? test.first : test.second;
                if (wrong == Wrong::Damaged) bytes[offsets[i] + lengths[i] / 2] ^= 0x20;
                if (wrong == Wrong::FailingRead) failAt = offsets[i];
            }
            writeFile(path_, bytes);
            KeyIndex index;
            if (!test.fails.empty()) {
                try {
                    load(index, c, failAt, threads);
                    ADD_FAILURE() << "loaded";
                } catch (const StorageError& e) {
                    EXPECT_EQ(e.what(), test.fails);
                }
            } else {
                EXPECT_EQ(load(index, c, failAt, threads).damagedAt, static_cast<std::int64_t>(offsets[kFirst]));
            }
            // The records before the first frame that went wrong, and
            // none after it.
            EXPECT_EQ(index.length(), kFirst);
            EXPECT_NE(index.find(kFirst - 1), nullptr);
            EXPECT_EQ(index.find(kFirst + 1), nullptr);
        }
    });
}

}  // namespace
}  // namespace pellik
