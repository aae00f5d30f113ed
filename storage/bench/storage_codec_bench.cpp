// Throughput of the storage engine's byte-level work, each beside the
// figure it is measured against: CRC-32 (the engine's, zlib's and a plain byte table),
// encoding and decoding a history-shaped record, AES-256-CBC per frame
// size; and memcpy of the same bytes as the physical limit. Ends with a
// table in MB/s (10^6 bytes per second).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crc32.h"
#include "pellik/adapter_registry.h"
#include "pellik/aes_box_cipher.h"
#include "pellik/builtin_types.h"
#include "pellik/byte_reader.h"
#include "pellik/byte_writer.h"

#include <zlib.h>
#include "frame.h"
#include "value_codec.h"

namespace {

using namespace pellik;

// --- CRC-32 -----------------------------------------------------------------

// The textbook one-byte-at-a-time table CRC, for comparison with zlib.
std::uint32_t tableCrc32(const std::uint8_t* data, std::size_t n, std::uint32_t seed = 0) {
    // Built on the first call and shared by later ones, so timed calls pay only for the lookups.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // Eight steps of the reflected CRC-32 polynomial, lowest bit first. For i = 128, seven
            // shifts bring c to 1, and the eighth step gives 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Undoes the final inversion of an earlier result, so passing that result as `seed` continues
    // its CRC over more data. Empty input returns the seed unchanged.
    std::uint32_t c = seed ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Gives the same bytes on each run: 7, 138, 13 and so on. The factor is odd, so the pattern
// repeats only after 256 bytes. It serves as both payload and AES key.
std::vector<std::uint8_t> filler(std::size_t n) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return v;
}

// The engine's CRC: a slicing table for short runs, carry-less multiplication
// for long ones where the processor has it, zlib otherwise.
void Crc32Engine(benchmark::State& state) {
    // range(0) is the size given by Arg at registration. The data is made before the loop and so
    // is not timed.
    const auto data = filler(static_cast<std::size_t>(state.range(0)));
    // DoNotOptimize keeps the compiler from dropping a result that nobody reads.
    for (auto _ : state) benchmark::DoNotOptimize(crc32(data));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Compares zlib's result with the engine's before timing. After SkipWithError the loop body does
// not run, and ThroughputTable leaves the failed run out.
void Crc32Zlib(benchmark::State& state) {
    const auto data = filler(static_cast<std::size_t>(state.range(0)));
    if (static_cast<std::uint32_t>(::crc32_z(0, data.data(), data.size())) != crc32(data))
        state.SkipWithError("CRCs differ");
    for (auto _ : state) benchmark::DoNotOptimize(::crc32_z(0, data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The same check against the engine guards the table CRC, so a speed is shown only for a matching
// checksum.
void Crc32Table(benchmark::State& state) {
    const auto data = filler(static_cast<std::size_t>(state.range(0)));
    if (tableCrc32(data.data(), data.size()) != crc32(data)) state.SkipWithError("CRCs differ");
    for (auto _ : state) benchmark::DoNotOptimize(tableCrc32(data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Memcpy(benchmark::State& state) {
    const auto data = filler(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> out(data.size());
    for (auto _ : state) {
        std::memcpy(out.data(), data.data(), data.size());
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler assume the copied bytes are read, so it cannot remove the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// --- A history-shaped record --------------------------------------------------

struct Entry {
    std::int64_t id;
    std::string text;
    std::vector<std::string> files;
    std::int64_t hash;
    std::string appName;
    bool isFavorite;
    std::int64_t timestampMicros;
    friend bool operator==(const Entry&, const Entry&) = default;
};

// Laid out like the history's entry records: a field count, then numbered
// tagged fields.
class EntryAdapter final : public TypeAdapter<Entry> {
public:
    // EntryAdapter is the sole adapter that registry() registers, so the number has nothing to
    // collide with there.
    int typeId() const override { return 0; }
    // Reads number and value pairs in whatever order they come. Fields that are absent keep the
    // zero or empty value from Entry{}.
    Entry read(ByteReader& r) const override {
        Entry e{};
        const int fields = r.readByte();
        for (int i = 0; i < fields; ++i) {
            const int field = r.readByte();
            // The value is read before its number is looked at, so an unknown field is consumed
            // too and the reader stands at the next pair.
            const Value v = r.read();
            switch (field) {
                case 0: e.id = v.asInt(); break;
                case 1: e.text = v.asString(); break;
                case 4: e.files = v.asStrings(); break;
                // write() wraps the hash in a BigInt, so it has to be unwrapped here; a number
                // beyond 64 bits would be clamped to the nearest limit.
                case 5: e.hash = v.objectAs<BigInt>()->toInt64Saturated(); break;
                case 6: e.appName = v.asString(); break;
                case 7: e.isFavorite = v.asBool(); break;
                case 8: e.timestampMicros = v.objectAs<DateTime>()->microsecondsSinceEpoch(); break;
                default: break;
            }
        }
        return e;
    }
    void write(ByteWriter& w, const Entry& e) const override {
        // The count must equal the length of `fields` and the loop bound below, because read()
        // takes exactly that many pairs.
        w.writeByte(9);
        // The index is the field number that read() switches on. Numbers 2 and 3 are written as
        // empty values, which read() consumes and ignores.
        const Value fields[9] = {Value(e.id),
                                 Value(e.text),
                                 Value(),
                                 Value(),
                                 Value::stringList(e.files),
                                 Value::of(BigInt(e.hash)),
                                 Value(e.appName),
                                 Value(e.isFavorite),
                                 Value::of(DateTime(e.timestampMicros, true))};
        for (int i = 0; i < 9; ++i) {
            w.writeByte(static_cast<std::uint8_t>(i));
            w.writeValue(fields[i]);
        }
    }
};

// Made on first use and kept until the process ends, so the pointers handed to readers and writers
// stay valid.
const AdapterRegistry& registry() {
    static const auto* r = [] {
        auto* made = new AdapterRegistry();
        made->registerAdapter(std::make_shared<EntryAdapter>());
        return made;
    }();
    return *r;
}

// Builds a record with exactly 1024 bytes of text: 23 copies of the 45-byte sentence make 1035
// bytes, and resize cuts off the last 11.
Value sampleEntry() {
    std::string text;
    while (text.size() < 1024) text += "The quick brown fox jumps over the lazy dog. ";
    text.resize(1024);
    return Value::of(Entry{4711, text, {}, -6148914691236517206, "Firefox", false, 1767175200123000});
}

void EncodeEntry(benchmark::State& state) {
    const Value entry = sampleEntry();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A fresh writer for each iteration, so the cost of growing its buffer is part of the
        // figure.
        ByteWriter w(&registry());
        w.writeValue(entry);
        bytes = w.position();
        benchmark::DoNotOptimize(w.bytes().data());
    }
    // Each iteration encodes the same entry, so the size of the last one stands for all of them.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["record_bytes"] = static_cast<double>(bytes);
}

void DecodeEntry(benchmark::State& state) {
    // Encoded once outside the loop; the timed part is the reader and the rebuilding of the Entry
    // through the adapter.
    const Bytes encoded = encodeValue(sampleEntry(), &registry());
    for (auto _ : state) {
        ByteReader r(encoded, &registry());
        benchmark::DoNotOptimize(r.read());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}

// Copies the same encoded bytes that DecodeEntry reads, which makes the two rates directly
// comparable.
void MemcpyEntry(benchmark::State& state) {
    const Bytes encoded = encodeValue(sampleEntry(), &registry());
    std::vector<std::uint8_t> out(encoded.size());
    for (auto _ : state) {
        std::memcpy(out.data(), encoded.data(), encoded.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}

// The record as a whole frame: key, value, CRC, written and scanned back.
void WriteEntryFrame(benchmark::State& state) {
    // The frame is built once, so the loop times writing it and not the making of the sample.
    // Throughput counts the length that writeFrame returns.
    const Frame frame = Frame::put(4711, sampleEntry());
    std::size_t bytes = 0;
    for (auto _ : state) {
        ByteWriter w(&registry());
        bytes = writeFrame(w, frame);
        benchmark::DoNotOptimize(w.bytes().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Takes each frame and lets it go, so the scan is timed without the cost of storing frames.
struct CountingSink : FrameSink {
    std::size_t frames = 0;
    void add(Frame) override { ++frames; }
};

void ScanEntryFrame(benchmark::State& state) {
    ByteWriter w(&registry());
    writeFrame(w, Frame::put(4711, sampleEntry()));
    // A copy of the written bytes that serves as a file holding a single frame.
    const Bytes file(w.bytes().begin(), w.bytes().end());
    for (auto _ : state) {
        CountingSink sink;
        benchmark::DoNotOptimize(scanFrames(file, sink, &registry()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

// --- AES-256-CBC ----------------------------------------------------------------

const AesBoxCipher& cipher() {
    // Encryption and decryption share this one cipher, so AesDecrypt can read what it encrypted,
    // and the key setup stays out of the timed loops.
    static const auto* c = new AesBoxCipher(filler(32));
    return *c;
}

void AesEncrypt(benchmark::State& state) {
    const auto plain = filler(static_cast<std::size_t>(state.range(0)));
    // Sized for the longest possible result and reused, so the loop does not time an allocation of
    // the output.
    std::vector<std::uint8_t> out(BoxCipher::maxEncryptedLength(plain.size()));
    for (auto _ : state) benchmark::DoNotOptimize(cipher().encrypt(plain, out));
    // Counts plaintext bytes, not the longer encrypted output, so the rate compares with memcpy of
    // the same size.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The same with the IV handed in, to show what drawing it from the secure
// generator costs per frame.
void AesEncryptGivenIv(benchmark::State& state) {
    // The callback fills the IV in place with one fixed byte. Being static, the cipher is made
    // once even though the library calls this function repeatedly.
    static const AesBoxCipher fixed(filler(32),
                                    [](std::span<std::uint8_t> iv) { std::memset(iv.data(), 0x24, iv.size()); });
    const auto plain = filler(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> out(BoxCipher::maxEncryptedLength(plain.size()));
    for (auto _ : state) benchmark::DoNotOptimize(fixed.encrypt(plain, out));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void AesDecrypt(benchmark::State& state) {
    const auto plain = filler(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> encrypted(BoxCipher::maxEncryptedLength(plain.size()));
    // encrypt returns the real length, which may be below the maximum; decrypt must get exactly
    // those bytes.
    encrypted.resize(cipher().encrypt(plain, encrypted));
    std::vector<std::uint8_t> out(encrypted.size());
    for (auto _ : state) benchmark::DoNotOptimize(cipher().decrypt(encrypted, out));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Names follow "group/contender", and the library appends "/64" and so on for each Arg. ReportRuns
// splits at the slashes, so a name must hold exactly one of its own.
BENCHMARK(Crc32Engine)->Name("crc32/engine")->Arg(64)->Arg(1024)->Arg(65536)->Arg(1 << 20);
BENCHMARK(Crc32Zlib)->Name("crc32/zlib")->Arg(64)->Arg(1024)->Arg(65536)->Arg(1 << 20);
BENCHMARK(Crc32Table)->Name("crc32/byte table")->Arg(64)->Arg(1024)->Arg(65536)->Arg(1 << 20);
BENCHMARK(Memcpy)->Name("crc32/memcpy")->Arg(64)->Arg(1024)->Arg(65536)->Arg(1 << 20);
BENCHMARK(EncodeEntry)->Name("entry/encode");
BENCHMARK(DecodeEntry)->Name("entry/decode");
BENCHMARK(WriteEntryFrame)->Name("entry/write frame");
BENCHMARK(ScanEntryFrame)->Name("entry/scan frame");
BENCHMARK(MemcpyEntry)->Name("entry/memcpy");
BENCHMARK(AesEncrypt)->Name("aes-256-cbc/encrypt")->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(AesEncryptGivenIv)->Name("aes-256-cbc/encrypt, IV given")->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(AesDecrypt)->Name("aes-256-cbc/decrypt")->Arg(64)->Arg(1024)->Arg(65536);
// Memcpy is registered a second time under this group so that the AES rows get a memcpy column as
// well.
BENCHMARK(Memcpy)->Name("aes-256-cbc/memcpy")->Arg(64)->Arg(1024)->Arg(65536);

// Prints Google Benchmark's own report, then the same runs as one table in
// MB/s: a row per group and size, a column per contender.
class ThroughputTable : public benchmark::ConsoleReporter {
public:
    ThroughputTable() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // Leaves out failed runs and the aggregates (mean, median) that repetitions add, so
            // cells hold measured runs only.
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            // The library derives this counter from SetBytesProcessed; a benchmark that does not
            // call it gets no cell.
            const auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end()) continue;
            // "group/contender/size" or "group/contender"
            const std::string name = run.benchmark_name();
            // "crc32/zlib/1024" has slashes at 5 and 10, which gives "crc32", "zlib" and "1024".
            // For "entry/encode" the second search finds nothing, substr stops at the end of the
            // string, and the size becomes "record".
            const auto first = name.find('/');
            const auto second = name.find('/', first + 1);
            const std::string group = name.substr(0, first);
            const std::string contender = name.substr(first + 1, second - first - 1);
            const std::string size = second == std::string::npos ? "record" : name.substr(second + 1);
            auto& row = rows_[{group, size}];
            row.push_back({contender, it->second.value / 1e6});
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nThroughput in MB/s (10^6 bytes per second)\n");
        for (const auto& [key, cells] : rows_) {
            std::printf("%-12s %-8s", key.first.c_str(), label(key.second).c_str());
            for (const auto& [contender, mbps] : cells) {
                std::printf("  %s %10.1f", contender.c_str(), mbps);
            }
            std::printf("\n");
        }
    }

private:
    // Shifts drop the remainder: 65536 becomes "64 KB", while 1536 would show as "1 KB".
    static std::string label(const std::string& size) {
        if (size == "record") return size;
        const long n = std::stol(size);
        if (n >= (1 << 20)) return std::to_string(n >> 20) + " MB";
        if (n >= 1024) return std::to_string(n >> 10) + " KB";
        return std::to_string(n) + " B";
    }

    // Orders by group, then by size as a number; as text, "1024" would come before "64".
    struct SizeOrder {
        bool operator()(const std::pair<std::string, std::string>& a,
                        const std::pair<std::string, std::string>& b) const {
            if (a.first != b.first) return a.first < b.first;
            // "record" counts as 0. Other sizes must begin with a digit, because std::stol throws
            // on text it cannot parse.
            const auto num = [](const std::string& s) { return s == "record" ? 0L : std::stol(s); };
            return num(a.second) < num(b.second);
        }
    };
    // Cells stay in the order the runs were reported, so columns follow the order of registration.
    std::map<std::pair<std::string, std::string>, std::vector<std::pair<std::string, double>>, SizeOrder> rows_;
};

}  // namespace

// A main of its own, instead of the library's, to pass in the custom reporter. Initialize removes
// the flags it knows from argv, so what remains is an unknown argument and ends the program with
// 1.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ThroughputTable reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
