// Pellik beside SQLite (WAL, synchronous=OFF), LevelDB (sync off) and LMDB
// (no sync) on the same data: open and load every record, a single put per
// transaction, putAll of 1,000, random get, the history workload and an
// explicit compaction. The writing workloads run a second time with every
// engine syncing each write to the device ("_sync": Pellik's box option
// syncWrites, as the history box uses it, SQLite synchronous=FULL, LevelDB
// sync writes, LMDB with its syncs). Prints Google Benchmark's table, then
// ops/s per engine and Pellik's ratio to the best of the other three in the
// same mode. Own flag (before Google Benchmark's): --warm-heap (see main).
#include <benchmark/benchmark.h>
#include <leveldb/db.h>
#include <leveldb/write_batch.h>
#include <lmdb.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "pellik/pellik.h"

#include "bench_size.h"

namespace {

namespace fs = std::filesystem;
using quorvane::benchIterations;
using quorvane::benchSize;
using quorvane::minTime;
using Bytes = std::vector<std::uint8_t>;

// Made on the first call and the same path from then on. The process id keeps two runs apart, for
// example /tmp/pellik-bench-4242, and TMPDIR decides which file system is measured. What an
// earlier process with the same id left there is removed first.
std::string benchRoot() {
  static const std::string root = [] {
    const char* tmp = std::getenv("TMPDIR");
    fs::path p = fs::path(tmp != nullptr ? tmp : "/tmp") / ("pellik-bench-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
  }();
  return root;
}

// Google Benchmark may call a workload several times while it looks for an iteration count, and
// the plain and syncing modes use the same directory name. Emptying it here makes each call start
// without old records.
std::string freshDir(const std::string& name) {
  const std::string dir = benchRoot() + "/" + name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Incompressible-looking bytes, cheap to make (no engine compresses anyway).
Bytes valueOf(size_t size, std::uint64_t seed) {
  Bytes v(size);
  // A xorshift generator: a state of zero would stay zero for good, so the 1 is added to keep seed
  // 0 off it. Seed 0 starts at 1, the three shifts turn that into 0x2001, 0x2041 and 0x40822041,
  // and the first byte is 0x41. The same seed gives the same bytes, so the engines store equal
  // data.
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (auto& b : v) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    b = static_cast<std::uint8_t>(x);
  }
  return v;
}

// The common face of the four engines. Keys are integers, values bytes.
class Engine {
 public:
  // `sync`: every committed write reaches the device before it returns.
  explicit Engine(bool sync) : sync_(sync) {}
  virtual ~Engine() = default;
  virtual const char* name() const = 0;
  // open comes before the calls that read or write, and close before the directory is removed.
  // openAndLoad stands apart: it opens its own handle on the directory, so the engine that filled
  // it must be closed by then.
  virtual void open(const std::string& dir) = 0;
  virtual void close() = 0;
  virtual void put(std::int64_t key, const Bytes& value) = 0;
  // The entries go in as one batch; a key that already exists is overwritten, which the compaction
  // workload relies on.
  virtual void putAll(const std::vector<std::pair<std::int64_t, Bytes>>& entries) = 0;
  // Returns the value's size, or -1 when absent.
  virtual long get(std::int64_t key) = 0;
  virtual void remove(const std::vector<std::int64_t>& keys) = 0;
  // Opens `dir`, reads every record into memory, closes; returns how many.
  virtual size_t openAndLoad(const std::string& dir) = 0;
  virtual void compact() = 0;
  // The history store's small text-keyed records.
  virtual void putMeta(const std::string& key, const Bytes& value) = 0;
  // Like get, returns the size of the value or -1 when the key is absent.
  virtual long getMeta(const std::string& key) = 0;
  // One capture as the history store writes it, as one transaction: the
  // last id handed out, the new entry and the order list, then the delete
  // of the entry the depth trims.
  virtual void capture(const Bytes& nextId, std::int64_t id, const Bytes& entry, const Bytes& order,
                       std::int64_t trimmed) = 0;

 protected:
  // Fixed at construction and read when the engine opens or writes, so the two modes of a workload
  // need two engine objects.
  bool sync_;
};

// ---- Pellik ----------------------------------------------------------------

class PellikEngine final : public Engine {
 public:
  using Engine::Engine;
  const char* name() const override { return "Pellik"; }
  void open(const std::string& dir) override {
    engine_ = std::make_unique<pellik::Pellik>();
    engine_->init(dir);
    // The sync mode is an option of the box, so the writing methods below need not mention it,
    // except where capture puts a sync off.
    box_ = engine_->openBox("bench", nullptr, pellik::BoxOptions{.syncWrites = sync_});
  }
  // The box is closed and let go before the engine it was opened from. The null test lets close
  // run on an engine that was never opened.
  void close() override {
    if (box_) box_->close();
    box_.reset();
    engine_.reset();
  }
  void put(std::int64_t key, const Bytes& value) override { box_->put(key, pellik::Value::bytes(value)); }
  // The entries are turned into the box's own key and value types here, so this conversion is part
  // of the measured putAll.
  void putAll(const std::vector<std::pair<std::int64_t, Bytes>>& entries) override {
    std::vector<std::pair<pellik::Key, pellik::Value>> batch;
    batch.reserve(entries.size());
    for (const auto& [k, v] : entries) batch.emplace_back(k, pellik::Value::bytes(v));
    box_->putAll(std::move(batch));
  }
  long get(std::int64_t key) override {
    const pellik::Value v = box_->get(key);
    return v.isNull() ? -1 : static_cast<long>(v.asBytes().size());
  }
  void remove(const std::vector<std::int64_t>& keys) override {
    box_->deleteAll(std::vector<pellik::Key>(keys.begin(), keys.end()));
  }
  // Works on an engine of its own, with default box options. The count is the box's length once
  // openBox has returned.
  size_t openAndLoad(const std::string& dir) override {
    pellik::Pellik engine;
    engine.init(dir);
    auto box = engine.openBox("bench");
    const size_t n = static_cast<size_t>(box->length());
    box->close();
    return n;
  }
  void compact() override { box_->compact(); }
  // A box takes integer and text keys side by side, so these records share the box with the
  // entries and need no second one.
  void putMeta(const std::string& key, const Bytes& value) override { box_->put(key, pellik::Value::bytes(value)); }
  long getMeta(const std::string& key) override {
    const pellik::Value v = box_->get(key);
    return v.isNull() ? -1 : static_cast<long>(v.asBytes().size());
  }
  // As the history box does it: three appends, synced once after the last.
  void capture(const Bytes& nextId, std::int64_t id, const Bytes& entry, const Bytes& order,
               std::int64_t trimmed) override {
    box_->put("__next_id__", pellik::Value::bytes(nextId), pellik::WriteSync::WithNextWrite);
    std::vector<std::pair<pellik::Key, pellik::Value>> puts;
    puts.emplace_back(id, pellik::Value::bytes(entry));
    puts.emplace_back("__order__", pellik::Value::bytes(order));
    box_->putAll(std::move(puts), pellik::WriteSync::WithNextWrite);
    // Must stay last: the two writes above leave their sync to a following write, and this one,
    // without that argument, is what they wait for.
    box_->deleteAll({trimmed});
  }
  pellik::Box& box() { return *box_; }

 private:
  std::unique_ptr<pellik::Pellik> engine_;
  std::shared_ptr<pellik::Box> box_;
};

// ---- SQLite ----------------------------------------------------------------

class SqliteEngine final : public Engine {
 public:
  using Engine::Engine;
  const char* name() const override { return "SQLite"; }
  void open(const std::string& dir) override {
    db_ = openDb(dir);
    // Overrides the synchronous=OFF that openDb has just set, so creating the tables is not synced
    // but the writes that follow are. The statements are prepared last because they name tables
    // that must exist.
    if (sync_) exec(db_, "PRAGMA synchronous=FULL");
    prepare();
  }
  void close() override {
    // sqlite3_close refuses to close a connection that still has statements, so they are finalized
    // first. Finalizing null does nothing, and the pointers are cleared so that a second close
    // finds nothing to free.
    for (sqlite3_stmt* s : {put_, get_, del_, putMeta_, getMeta_}) sqlite3_finalize(s);
    put_ = get_ = del_ = putMeta_ = getMeta_ = nullptr;
    if (db_ != nullptr) sqlite3_close(db_);
    db_ = nullptr;
  }
  // No BEGIN here: SQLite then wraps the single statement in its own transaction, which is what a
  // single put is meant to cost.
  void put(std::int64_t key, const Bytes& value) override {
    bindPut(key, value);
    step(put_);
  }
  void putAll(const std::vector<std::pair<std::int64_t, Bytes>>& entries) override {
    // Without the explicit transaction each insert would commit by itself, 1,000 commits for a
    // batch of 1,000.
    exec(db_, "BEGIN");
    for (const auto& [k, v] : entries) {
      bindPut(k, v);
      step(put_);
    }
    exec(db_, "COMMIT");
  }
  long get(std::int64_t key) override {
    sqlite3_bind_int64(get_, 1, key);
    long size = -1;
    // The size has to be read before the reset, which gives up the current row. The reset also
    // ends the read and makes the statement ready for the next bind.
    if (sqlite3_step(get_) == SQLITE_ROW) size = sqlite3_column_bytes(get_, 0);
    sqlite3_reset(get_);
    return size;
  }
  void remove(const std::vector<std::int64_t>& keys) override {
    exec(db_, "BEGIN");
    for (auto k : keys) {
      sqlite3_bind_int64(del_, 1, k);
      step(del_);
    }
    exec(db_, "COMMIT");
  }
  // Uses a second connection, opened and closed within the call, so the time covers opening the
  // file as well as the scan.
  size_t openAndLoad(const std::string& dir) override {
    sqlite3* db = openDb(dir);
    sqlite3_stmt* scan = nullptr;
    // k is an INTEGER PRIMARY KEY and so the table's own row order; the ORDER BY needs no sort.
    sqlite3_prepare_v2(db, "SELECT k, v FROM kv ORDER BY k", -1, &scan, nullptr);
    std::vector<std::pair<std::int64_t, std::string>> records;
    while (sqlite3_step(scan) == SQLITE_ROW) {
      records.emplace_back(sqlite3_column_int64(scan, 0),
                           std::string(static_cast<const char*>(sqlite3_column_blob(scan, 1)),
                                       static_cast<size_t>(sqlite3_column_bytes(scan, 1))));
    }
    sqlite3_finalize(scan);
    sqlite3_close(db);
    return records.size();
  }
  void compact() override { exec(db_, "VACUUM"); }
  void putMeta(const std::string& key, const Bytes& value) override {
    // SQLITE_TRANSIENT makes SQLite copy the key, so the binding that outlives this call does not
    // point into the caller's string, which capture passes as a temporary.
    sqlite3_bind_text(putMeta_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(putMeta_, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    step(putMeta_);
  }
  long getMeta(const std::string& key) override {
    sqlite3_bind_text(getMeta_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    long size = -1;
    if (sqlite3_step(getMeta_) == SQLITE_ROW) size = sqlite3_column_bytes(getMeta_, 0);
    sqlite3_reset(getMeta_);
    return size;
  }
  void capture(const Bytes& nextId, std::int64_t id, const Bytes& entry, const Bytes& order,
               std::int64_t trimmed) override {
    // The four changes share one commit, so in the syncing mode a capture pays for one sync and
    // not for four.
    exec(db_, "BEGIN");
    putMeta("__next_id__", nextId);
    bindPut(id, entry);
    step(put_);
    putMeta("__order__", order);
    sqlite3_bind_int64(del_, 1, trimmed);
    step(del_);
    exec(db_, "COMMIT");
  }

 private:
  static void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::string message = err != nullptr ? err : "?";
      // SQLite allocated the message, so it is freed with SQLite's own function, after the copy
      // and before the throw.
      sqlite3_free(err);
      throw std::runtime_error(std::string(sql) + ": " + message);
    }
  }
  // Serves a new directory and a filled one alike, as the tables are created just where they are
  // missing. The synchronous setting belongs to the connection and not to the file, so it has to
  // be set on each open.
  static sqlite3* openDb(const std::string& dir) {
    sqlite3* db = nullptr;
    if (sqlite3_open((dir + "/bench.sqlite").c_str(), &db) != SQLITE_OK) throw std::runtime_error("sqlite open");
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=OFF");
    exec(db, "CREATE TABLE IF NOT EXISTS kv(k INTEGER PRIMARY KEY, v BLOB)");
    exec(db, "CREATE TABLE IF NOT EXISTS meta(k TEXT PRIMARY KEY, v BLOB)");
    return db;
  }
  // The statements are compiled once per open and reused, so the workloads measure running them
  // and not parsing SQL. OR REPLACE lets a put overwrite an existing key instead of failing on it.
  void prepare() {
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv(k, v) VALUES(?, ?)", -1, &put_, nullptr);
    sqlite3_prepare_v2(db_, "SELECT v FROM kv WHERE k = ?", -1, &get_, nullptr);
    sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE k = ?", -1, &del_, nullptr);
    sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO meta(k, v) VALUES(?, ?)", -1, &putMeta_, nullptr);
    sqlite3_prepare_v2(db_, "SELECT v FROM meta WHERE k = ?", -1, &getMeta_, nullptr);
  }
  void bindPut(std::int64_t key, const Bytes& value) {
    sqlite3_bind_int64(put_, 1, key);
    // SQLITE_STATIC means no copy: value must stay alive and unchanged until put_ has been
    // stepped. The callers step straight after binding, and each later put binds anew.
    sqlite3_bind_blob(put_, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  }
  // For statements that return no rows: anything but SQLITE_DONE throws. The reset lets the same
  // statement be bound and run again. The two SELECTs do not come through here, since a found row
  // gives SQLITE_ROW.
  static void step(sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error("sqlite step");
    sqlite3_reset(s);
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt *put_ = nullptr, *get_ = nullptr, *del_ = nullptr, *putMeta_ = nullptr, *getMeta_ = nullptr;
};

// ---- LevelDB ---------------------------------------------------------------

std::string levelKey(std::int64_t key) {
  // Big-endian with a tag byte, so that keys sort numerically.
  std::string k(9, '\0');
  // Entry keys start with 'i' and the text keys with 's', so the two kinds cannot collide in
  // LevelDB's single key space.
  k[0] = 'i';
  // The lowest byte goes last: key 258 is 0x0102, so i = 0 writes 0x02 to k[8] and i = 1 writes
  // 0x01 to k[7]. LevelDB compares keys byte by byte from the front; with the lowest byte first,
  // 256 would sort before 1.
  for (int i = 0; i < 8; ++i)
    k[static_cast<size_t>(8 - i)] = static_cast<char>((static_cast<std::uint64_t>(key) >> (8 * i)) & 0xff);
  return k;
}

class LevelDbEngine final : public Engine {
 public:
  using Engine::Engine;
  const char* name() const override { return "LevelDB"; }
  void open(const std::string& dir) override { db_.reset(openDb(dir)); }
  void close() override { db_.reset(); }
  void put(std::int64_t key, const Bytes& value) override {
    check(db_->Put(writeOptions(), levelKey(key), slice(value)));
  }
  void putAll(const std::vector<std::pair<std::int64_t, Bytes>>& entries) override {
    // A WriteBatch is applied as a whole and copies what is put into it, so the temporary keys may
    // go at the end of each statement. The one Write also means one sync for the batch.
    leveldb::WriteBatch batch;
    for (const auto& [k, v] : entries) batch.Put(levelKey(k), slice(v));
    check(db_->Write(writeOptions(), &batch));
  }
  long get(std::int64_t key) override {
    std::string value;
    const auto s = db_->Get(leveldb::ReadOptions(), levelKey(key), &value);
    // A failed read and a missing key both come back as -1.
    return s.ok() ? static_cast<long>(value.size()) : -1;
  }
  void remove(const std::vector<std::int64_t>& keys) override {
    leveldb::WriteBatch batch;
    for (auto k : keys) batch.Delete(levelKey(k));
    check(db_->Write(writeOptions(), &batch));
  }
  size_t openAndLoad(const std::string& dir) override {
    std::unique_ptr<leveldb::DB> db(openDb(dir));
    std::vector<std::pair<std::string, std::string>> records;
    // Declared after db and so destroyed before it, as LevelDB requires of its iterators. The scan
    // runs over the whole key space, text keys included; the count matches the entries because the
    // load workload stores no text keys.
    std::unique_ptr<leveldb::Iterator> it(db->NewIterator(leveldb::ReadOptions()));
    for (it->SeekToFirst(); it->Valid(); it->Next()) records.emplace_back(it->key().ToString(), it->value().ToString());
    return records.size();
  }
  // Two null bounds stand for the whole key range.
  void compact() override { db_->CompactRange(nullptr, nullptr); }
  void putMeta(const std::string& key, const Bytes& value) override {
    check(db_->Put(writeOptions(), "s" + key, slice(value)));
  }
  long getMeta(const std::string& key) override {
    std::string value;
    const auto s = db_->Get(leveldb::ReadOptions(), "s" + key, &value);
    return s.ok() ? static_cast<long>(value.size()) : -1;
  }
  void capture(const Bytes& nextId, std::int64_t id, const Bytes& entry, const Bytes& order,
               std::int64_t trimmed) override {
    // Puts and delete travel in one batch, which makes the capture one atomic write with one sync
    // at most.
    leveldb::WriteBatch batch;
    batch.Put("s__next_id__", slice(nextId));
    batch.Put(levelKey(id), slice(entry));
    batch.Put("s__order__", slice(order));
    batch.Delete(levelKey(trimmed));
    check(db_->Write(writeOptions(), &batch));
  }

 private:
  // LevelDB takes the sync mode with each write and not at open, so the writing methods must pass
  // these options; default ones would leave the write unsynced.
  leveldb::WriteOptions writeOptions() const {
    leveldb::WriteOptions options;
    options.sync = sync_;
    return options;
  }
  static leveldb::Slice slice(const Bytes& v) { return {reinterpret_cast<const char*>(v.data()), v.size()}; }
  static void check(const leveldb::Status& s) {
    if (!s.ok()) throw std::runtime_error(s.ToString());
  }
  // The caller owns the returned pointer; both callers hand it straight to a unique_ptr.
  static leveldb::DB* openDb(const std::string& dir) {
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB* db = nullptr;
    check(leveldb::DB::Open(options, dir + "/leveldb", &db));
    return db;
  }
  std::unique_ptr<leveldb::DB> db_;
};

// ---- LMDB ------------------------------------------------------------------

class LmdbEngine final : public Engine {
 public:
  using Engine::Engine;
  const char* name() const override { return "LMDB"; }
  void open(const std::string& dir) override {
    dir_ = dir;
    openEnv(dir, &env_, &dbi_, &meta_, sync_);
    check(mdb_txn_begin(env_, nullptr, MDB_RDONLY, &reader_));
    // The read transaction is made once and then parked. Reset lets go of its snapshot but keeps
    // the handle for mdb_txn_renew; left active, it would hold on to old pages and keep writers
    // from reusing them.
    mdb_txn_reset(reader_);
  }
  void close() override {
    // Aborting is how a parked read transaction is freed, and it must happen before the
    // environment is closed.
    if (reader_ != nullptr) mdb_txn_abort(reader_);
    reader_ = nullptr;
    if (env_ != nullptr) mdb_env_close(env_);
    env_ = nullptr;
  }
  void put(std::int64_t key, const Bytes& value) override {
    MDB_txn* txn = nullptr;
    check(mdb_txn_begin(env_, nullptr, 0, &txn));
    putIn(txn, dbi_, key, value);
    check(mdb_txn_commit(txn));
  }
  void putAll(const std::vector<std::pair<std::int64_t, Bytes>>& entries) override {
    MDB_txn* txn = nullptr;
    check(mdb_txn_begin(env_, nullptr, 0, &txn));
    for (const auto& [k, v] : entries) putIn(txn, dbi_, k, v);
    check(mdb_txn_commit(txn));
  }
  long get(std::int64_t key) override {
    // Renewing takes a new snapshot, so the read sees what was committed up to now. It has to be
    // paired with the reset below, or the next renew fails.
    check(mdb_txn_renew(reader_));
    size_t k = static_cast<size_t>(key);
    MDB_val mk{sizeof k, &k}, mv{};
    // mv points into the memory map and holds just while the transaction is active, so the size is
    // taken before the reset. A result other than 0 becomes -1.
    const long size = mdb_get(reader_, dbi_, &mk, &mv) == 0 ? static_cast<long>(mv.mv_size) : -1;
    mdb_txn_reset(reader_);
    return size;
  }
  void remove(const std::vector<std::int64_t>& keys) override {
    MDB_txn* txn = nullptr;
    check(mdb_txn_begin(env_, nullptr, 0, &txn));
    for (auto key : keys) {
      size_t k = static_cast<size_t>(key);
      MDB_val mk{sizeof k, &k};
      mdb_del(txn, dbi_, &mk, nullptr);
    }
    check(mdb_txn_commit(txn));
  }
  size_t openAndLoad(const std::string& dir) override {
    MDB_env* env = nullptr;
    MDB_dbi dbi = 0, meta = 0;
    // LMDB must not have one environment open twice in a process, so the engine that filled the
    // directory has to be closed first.
    openEnv(dir, &env, &dbi, &meta, false);
    MDB_txn* txn = nullptr;
    check(mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn));
    MDB_cursor* cursor = nullptr;
    check(mdb_cursor_open(txn, dbi, &cursor));
    MDB_val k{}, v{};
    std::vector<std::pair<size_t, std::string>> records;
    for (int rc = mdb_cursor_get(cursor, &k, &v, MDB_FIRST); rc == 0; rc = mdb_cursor_get(cursor, &k, &v, MDB_NEXT)) {
      // The key is copied out byte by byte because LMDB does not promise that the data it points
      // to is aligned. Key and value are both copied, as their memory belongs to the transaction
      // that ends below.
      size_t key;
      std::memcpy(&key, k.mv_data, sizeof key);
      records.emplace_back(key, std::string(static_cast<const char*>(v.mv_data), v.mv_size));
    }
    mdb_cursor_close(cursor);
    // Nothing was written, so aborting is the plain way to end this transaction; the cursor is
    // closed before it.
    mdb_txn_abort(txn);
    mdb_env_close(env);
    return records.size();
  }
  void compact() override {
    // LMDB reclaims pages in place; a compacted file is a compacting copy.
    const std::string copy = dir_ + "/compacted";
    // The copy needs an existing, empty directory, and the round before has left its files there.
    // The environment itself is not changed by the copy.
    fs::remove_all(copy);
    fs::create_directories(copy);
    check(mdb_env_copy2(env_, copy.c_str(), MDB_CP_COMPACT));
  }
  void putMeta(const std::string& key, const Bytes& value) override {
    MDB_txn* txn = nullptr;
    check(mdb_txn_begin(env_, nullptr, 0, &txn));
    // MDB_val has no const form. mdb_put with these flags just reads through the pointers, so
    // casting const away changes nothing in the caller's data.
    MDB_val mk{key.size(), const_cast<char*>(key.data())};
    MDB_val mv{value.size(), const_cast<std::uint8_t*>(value.data())};
    check(mdb_put(txn, meta_, &mk, &mv, 0));
    check(mdb_txn_commit(txn));
  }
  long getMeta(const std::string& key) override {
    check(mdb_txn_renew(reader_));
    MDB_val mk{key.size(), const_cast<char*>(key.data())}, mv{};
    const long size = mdb_get(reader_, meta_, &mk, &mv) == 0 ? static_cast<long>(mv.mv_size) : -1;
    mdb_txn_reset(reader_);
    return size;
  }
  void capture(const Bytes& nextId, std::int64_t id, const Bytes& entry, const Bytes& order,
               std::int64_t trimmed) override {
    MDB_txn* txn = nullptr;
    // One write transaction holds the three puts and the delete, so they become visible together,
    // and the syncing mode syncs once, at the commit.
    check(mdb_txn_begin(env_, nullptr, 0, &txn));
    putMetaIn(txn, "__next_id__", nextId);
    putIn(txn, dbi_, id, entry);
    putMetaIn(txn, "__order__", order);
    size_t k = static_cast<size_t>(trimmed);
    MDB_val mk{sizeof k, &k};
    mdb_del(txn, dbi_, &mk, nullptr);
    check(mdb_txn_commit(txn));
  }

 private:
  void putMetaIn(MDB_txn* txn, const std::string& key, const Bytes& value) {
    MDB_val mk{key.size(), const_cast<char*>(key.data())};
    MDB_val mv{value.size(), const_cast<std::uint8_t*>(value.data())};
    check(mdb_put(txn, meta_, &mk, &mv, 0));
  }
  static void check(int rc) {
    if (rc != 0) throw std::runtime_error(mdb_strerror(rc));
  }
  // Opens or creates the environment with its two named databases. The map size and the number of
  // databases must be set between create and open.
  static void openEnv(const std::string& dir, MDB_env** env, MDB_dbi* dbi, MDB_dbi* meta, bool sync) {
    check(mdb_env_create(env));
    // The map size is the upper limit for the database, here 8 GiB; a write that needs more fails
    // with MDB_MAP_FULL. It reserves address space and not memory.
    mdb_env_set_mapsize(*env, size_t{8} << 30);
    mdb_env_set_maxdbs(*env, 4);
    // With flags 0 LMDB syncs at each commit; the two flags together leave out the sync of the
    // data and of the meta page.
    check(mdb_env_open(*env, dir.c_str(), sync ? 0 : MDB_NOSYNC | MDB_NOMETASYNC, 0600));
    MDB_txn* txn = nullptr;
    check(mdb_txn_begin(*env, nullptr, 0, &txn));
    // MDB_INTEGERKEY compares keys as native integers, so they must be of one size: the callers
    // turn the 64-bit key into a size_t before they pass it. The text keys of the other database
    // compare as bytes.
    check(mdb_dbi_open(txn, "kv", MDB_CREATE | MDB_INTEGERKEY, dbi));
    check(mdb_dbi_open(txn, "meta", MDB_CREATE, meta));
    // The database handles become usable in later transactions through this commit; after an abort
    // they would be lost.
    check(mdb_txn_commit(txn));
  }
  static void putIn(MDB_txn* txn, MDB_dbi dbi, std::int64_t key, const Bytes& value) {
    size_t k = static_cast<size_t>(key);
    MDB_val mk{sizeof k, &k};
    MDB_val mv{value.size(), const_cast<std::uint8_t*>(value.data())};
    check(mdb_put(txn, dbi, &mk, &mv, 0));
  }
  // Kept from open because compact writes its copy below the same directory.
  std::string dir_;
  MDB_env* env_ = nullptr;
  MDB_dbi dbi_ = 0, meta_ = 0;
  // The parked read transaction that get and getMeta share; outside those calls it is in the reset
  // state.
  MDB_txn* reader_ = nullptr;
};

// Numbers 0 to 3 pick the engines, and a larger one falls through to LMDB, so a new engine needs
// its own case as well as a higher kEngines.
std::unique_ptr<Engine> makeEngine(int which, bool sync = false) {
  switch (which) {
    case 0: return std::make_unique<PellikEngine>(sync);
    case 1: return std::make_unique<SqliteEngine>(sync);
    case 2: return std::make_unique<LevelDbEngine>(sync);
    default: return std::make_unique<LmdbEngine>(sync);
  }
}
constexpr int kEngines = 4;

void fill(Engine& e, std::int64_t count, size_t valueSize) {
  std::vector<std::pair<std::int64_t, Bytes>> batch;
  for (std::int64_t k = 0; k < count; ++k) {
    batch.emplace_back(k, valueOf(valueSize, static_cast<std::uint64_t>(k)));
    // Writes full batches of 1,000 and then the rest: a count of 2,500 gives 1,000, 1,000 and 500.
    // A count of 0 writes nothing. The key is the seed, so the records differ from one another.
    if (batch.size() == 1000 || k + 1 == count) {
      e.putAll(batch);
      batch.clear();
    }
  }
}

// ---- workloads ---------------------------------------------------------------

void OpenAndLoad(benchmark::State& state, int which, std::int64_t records, size_t valueSize) {
  auto engine = makeEngine(which);
  const std::string dir =
      freshDir(std::string("load-") + engine->name() + "-" + std::to_string(records) + "-" + std::to_string(valueSize));
  engine->open(dir);
  fill(*engine, records, valueSize);
  // Closed before the timing starts, so that the measured opens find the finished files and no
  // second handle on them.
  engine->close();
  size_t loaded = 0;
  for (auto _ : state) loaded = engine->openAndLoad(dir);
  if (loaded != static_cast<size_t>(records)) state.SkipWithError("wrong record count");
  // Counts records and not opens: 10 iterations over 10,000 records are 100,000 items.
  state.SetItemsProcessed(state.iterations() * records);
  fs::remove_all(dir);
}

void SinglePut(benchmark::State& state, int which, bool sync) {
  auto engine = makeEngine(which, sync);
  const std::string dir = freshDir(std::string("put-") + engine->name());
  engine->open(dir);
  const Bytes value = valueOf(100, 1);
  std::int64_t next = 0;
  // Keys only go up, so each put adds a record at the end of the key range and the store grows
  // through the run.
  for (auto _ : state) engine->put(next++, value);
  state.SetItemsProcessed(state.iterations());
  engine->close();
  fs::remove_all(dir);
}

void PutAll1000(benchmark::State& state, int which, bool sync) {
  auto engine = makeEngine(which, sync);
  const std::string dir = freshDir(std::string("putall-") + engine->name());
  engine->open(dir);
  std::vector<std::pair<std::int64_t, Bytes>> batch;
  std::int64_t next = 0;
  for (auto _ : state) {
    // Building the batch is left out of the time. The keys run on from batch to batch, so putAll
    // adds new records and overwrites none.
    state.PauseTiming();
    batch.clear();
    for (int i = 0; i < 1000; ++i) batch.emplace_back(next++, valueOf(100, static_cast<std::uint64_t>(i)));
    state.ResumeTiming();
    engine->putAll(batch);
  }
  // One item is one putAll of 1,000 records, so 500 ops/s in the summary stands for 500,000
  // records a second.
  state.SetItemsProcessed(state.iterations());
  engine->close();
  fs::remove_all(dir);
}

void RandomGet(benchmark::State& state, int which) {
  auto engine = makeEngine(which);
  const std::string dir = freshDir(std::string("get-") + engine->name());
  engine->open(dir);
  const std::int64_t kRecords = benchSize(100000);
  fill(*engine, kRecords, 100);
  // The fixed seed has each engine look up the same sequence of keys. The remainder keeps them
  // within the filled range, so the lookups find a record.
  std::mt19937_64 rng(9);
  long total = 0;
  for (auto _ : state) total += engine->get(static_cast<std::int64_t>(rng() % kRecords));
  // Uses the sum, so that the compiler cannot drop the lookups as work without a result.
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations());
  engine->close();
  fs::remove_all(dir);
}

Bytes orderBytes(const std::vector<std::int64_t>& ids) {
  // Eight bytes per id in the machine's own byte order: 10,000 ids make 80,000 bytes, which each
  // capture writes anew.
  Bytes b(ids.size() * 8);
  std::memcpy(b.data(), ids.data(), b.size());
  return b;
}

// One clipboard capture as the history store saves it, over 10,000 entries:
// the next id read, then one transaction of the next id, the entry, the
// order list of 10,000 ids and the trimmed entry's delete.
void HistoryCapture(benchmark::State& state, int which, bool sync) {
  auto engine = makeEngine(which, sync);
  const std::string dir = freshDir(std::string("history-") + engine->name());
  engine->open(dir);
  const std::int64_t kDepth = benchSize(10000);
  fill(*engine, kDepth, 300);
  std::vector<std::int64_t> order;
  // Newest first, so the oldest id is at the back, where the trim takes it.
  for (std::int64_t id = kDepth - 1; id >= 0; --id) order.push_back(id);
  engine->putMeta("__next_id__", valueOf(8, 0));
  std::int64_t nextId = kDepth;
  engine->putMeta("__schema_version__", valueOf(8, 4));
  const Bytes entry = valueOf(300, 3);
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine->getMeta("__next_id__"));
    // With a depth of 10,000 the first round drops id 0 from the back and puts 10000 in front; the
    // next drops 1 and adds 10001. The list keeps its length, so later captures write as much as
    // the first. Shifting the list and packing it are timed too, alike for the four engines.
    const std::int64_t trimmed = order.back();
    order.pop_back();
    order.insert(order.begin(), nextId);
    engine->capture(valueOf(8, static_cast<std::uint64_t>(nextId)), nextId, entry, orderBytes(order), trimmed);
    ++nextId;
  }
  state.SetItemsProcessed(state.iterations());
  engine->close();
  fs::remove_all(dir);
}

void ExplicitCompaction(benchmark::State& state, int which) {
  auto engine = makeEngine(which);
  const std::string dir = freshDir(std::string("compact-") + engine->name());
  engine->open(dir);
  const std::int64_t kRecords = benchSize(20000);
  fill(*engine, kRecords, 100);
  std::int64_t round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh share of dead records for each compaction: every fourth
    // record rewritten.
    std::vector<std::pair<std::int64_t, Bytes>> batch;
    // Round 0 rewrites keys 0, 4, 8, round 1 rewrites 1, 5, 9, and round 4 is back at 0. Of 20,000
    // records that is 5,000 a round, in five batches.
    for (std::int64_t k = round % 4; k < kRecords; k += 4) {
      batch.emplace_back(k, valueOf(100, static_cast<std::uint64_t>(k + round)));
      if (batch.size() == 1000) {
        engine->putAll(batch);
        batch.clear();
      }
    }
    // Writes what is left when the number of rewritten records is no multiple of 1,000, as with a
    // small record count.
    if (!batch.empty()) engine->putAll(batch);
    ++round;
    state.ResumeTiming();
    engine->compact();
  }
  state.SetItemsProcessed(state.iterations());
  engine->close();
  fs::remove_all(dir);
}

// Collects ops/s per benchmark for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::map<std::string, double>> rates;  // workload -> engine -> ops/s
  // Workloads in the order they were first reported; the map beside it sorts by name, which would
  // mix up the printed table.
  std::vector<std::string> workloads;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      // The name is cut at its slashes: "put_sync/SQLite/min_time:0.300/real_time" gives the
      // workload "put_sync" and the engine "SQLite", and the settings the library appended are
      // dropped.
      std::string workload = name.substr(0, slash);
      std::string engine = name.substr(slash + 1);
      const size_t extra = engine.find('/');
      if (extra != std::string::npos) engine = engine.substr(0, extra);
      const auto it = run.counters.find("items_per_second");
      // A run that reports no rate is left out, and the table then shows 0 for it.
      if (it == run.counters.end()) continue;
      if (rates.find(workload) == rates.end()) workloads.push_back(workload);
      rates[workload][engine] = it->second.value;
    }
  }

  void printSummary() const {
    const char* engines[] = {"Pellik", "SQLite", "LevelDB", "LMDB"};
    std::printf("\n%-28s %14s %14s %14s %14s %8s\n", "workload (ops/s)", engines[0], engines[1], engines[2], engines[3],
                "ratio");
    for (const auto& w : workloads) {
      const auto& r = rates.at(w);
      double best = 0;
      // Starts at 1 to leave Pellik out of the best. With Pellik at 300 ops/s and the fastest
      // other at 200 the ratio is 1.50; when Pellik or the others have no figure it prints 0.00.
      for (int i = 1; i < 4; ++i) {
        const auto it = r.find(engines[i]);
        if (it != r.end()) best = std::max(best, it->second);
      }
      std::printf("%-28s", w.c_str());
      for (const char* e : engines) {
        const auto it = r.find(e);
        std::printf(" %14.0f", it != r.end() ? it->second : 0.0);
      }
      const auto p = r.find("Pellik");
      std::printf(" %8.2f\n", p != r.end() && best > 0 ? p->second / best : 0.0);
    }
    std::printf(
        "ratio = Pellik / best of SQLite, LevelDB, LMDB in the same mode; open-and-load counts records "
        "loaded per second; _sync: every engine syncs each write to the device.\n");
  }
};

void registerAll() {
  for (int e = 0; e < kEngines; ++e) {
    // The engine is made just to ask its name and is never opened, so this touches no files.
    const std::string engine = makeEngine(e)->name();
    for (const auto& [records, size] :
         std::vector<std::pair<std::int64_t, size_t>>{{10000, 100}, {10000, 1000}, {100000, 100}, {100000, 1000}}) {
      // The benchmark's name keeps the nominal count even where benchSize returns another, so the
      // workload names stay the same between runs of different size.
      const std::int64_t count = benchSize(records);
      const std::string name =
          "open_and_load_" + std::to_string(records / 1000) + "k_" + (size == 100 ? "100B" : "1KB") + "/" + engine;
      minTime(benchmark::RegisterBenchmark(name.c_str(), OpenAndLoad, e, count, size), 0.3)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
  for (int e = 0; e < kEngines; ++e) {
    const std::string engine = makeEngine(e)->name();
    // The mode becomes part of the workload name, "put/SQLite" beside "put_sync/SQLite", so the
    // summary gives each mode its own row and its own ratio. Wall time is used because waiting for
    // the device costs hardly any processor time.
    for (const bool sync : {false, true}) {
      const std::string mode = sync ? "_sync/" : "/";
      minTime(benchmark::RegisterBenchmark(("put" + mode + engine).c_str(), SinglePut, e, sync), 0.3)->UseRealTime();
      minTime(benchmark::RegisterBenchmark(("putAll_1000" + mode + engine).c_str(), PutAll1000, e, sync), 0.3)
          ->UseRealTime()
          ->Unit(benchmark::kMicrosecond);
      minTime(benchmark::RegisterBenchmark(("history_capture" + mode + engine).c_str(), HistoryCapture, e, sync), 0.5)
          ->UseRealTime()
          ->Unit(benchmark::kMicrosecond);
    }
    minTime(benchmark::RegisterBenchmark(("get/" + engine).c_str(), RandomGet, e), 0.3)->UseRealTime();
    // Runs a set number of compactions instead of a minimum time: the rewriting between them is
    // paused out, so it would not count towards such a time however long it took.
    benchmark::RegisterBenchmark(("explicit_compaction/" + engine).c_str(), ExplicitCompaction, e)
        ->Iterations(benchIterations(8))
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // --warm-heap: every engine runs on a heap that keeps what it frees, as a
  // long-running program's does. By default glibc gives memory freed at a
  // close back to the system as soon as a free leaves more than 128 KiB at
  // the top of the heap (which happens or not depending on which small
  // chunks lie in between), and each open-and-load iteration then pays the
  // page faults of fresh memory, as the program's one load in a fresh
  // process does. The default run is the figure to quote; the flag shows how
  // much of it is those faults.
  bool warmHeap = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--warm-heap") == 0) {
      warmHeap = true;
      // Closes the gap the flag leaves, so Google Benchmark does not get to see it: three
      // arguments with the flag in the middle become two.
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  }
  if (warmHeap) {
    // Both settings come before the first engine is made. The top of the heap is given back only
    // beyond 1 GiB, and blocks below 32 MiB come from the heap instead of a mapping of their own,
    // which would be unmapped on free. Setting them also stops glibc from adjusting these
    // thresholds itself.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
  }
  registerAll();
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printSummary();
  std::printf("heap: %s\n",
              warmHeap ? "warm (--warm-heap: glibc trims nothing and maps nothing below 32 MiB)" : "glibc defaults");
  // The workloads remove their own directories as they finish; this takes away the root that held
  // them.
  fs::remove_all(benchRoot());
  benchmark::Shutdown();
  return 0;
}
