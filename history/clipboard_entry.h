// The clipboard history's record types: one entry of the history, one copied
// file inside an entry, and the kind of an entry.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <QByteArrayView>
#include <QUtf8StringView>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace quorvane {

// One item of a file-list entry: a file-system path and whether it names a
// folder. Immutable value.
struct ClipboardEntryFile {
  QString path;
  bool isDirectory = false;

  bool operator==(const ClipboardEntryFile&) const = default;

  // Map form: keys "path" and "isDirectory".
  QVariantMap toMap() const;
  // "ClipboardEntryFile(path: <path>, isDirectory: <true|false>)".
  QString toString() const;
};

size_t qHash(const ClipboardEntryFile& file, size_t seed = 0) noexcept;

// The kind of an entry. The member order is stored (the type filter keeps the
// index), so it must not change.
enum class ClipboardEntryType { text = 0, image = 1, files = 2 };

// "ClipboardEntryType.text", "ClipboardEntryType.image", "ClipboardEntryType.files".
QString toString(ClipboardEntryType type);

// The fields of an entry, in their stored order. Used to build an entry with
// designated initialisers: ClipboardEntry({.id = 1, .text = u"a"_s, .timestamp = now}).
struct ClipboardEntryFields {
  qint64 id = 0;
  std::optional<QString> text;
  std::optional<QString> html;
  // Base name of the saved image inside the images folder; never a path.
  std::optional<QString> imageFile;
  QList<ClipboardEntryFile> files;
  qint64 hash = 0;
  QString appName;
  bool isFavorite = false;
  QDateTime timestamp;

  bool operator==(const ClipboardEntryFields&) const = default;
};

// The changes of a copy. A field left out keeps its value. For the three
// optional texts, `std::optional<QString>{}` given explicitly (i.e. the outer
// optional set, the inner empty) clears the field.
struct ClipboardEntryChanges {
  std::optional<qint64> id;
  std::optional<std::optional<QString>> text;
  std::optional<std::optional<QString>> html;
  std::optional<std::optional<QString>> imageFile;
  std::optional<QList<ClipboardEntryFile>> files;
  std::optional<qint64> hash;
  std::optional<QString> appName;
  std::optional<bool> isFavorite;
  std::optional<QDateTime> timestamp;
};

// An entry's fields with its texts as UTF-8, as the stored form holds them:
// an entry read from a box is made from its bytes without a QString per text.
// Every text must be valid UTF-8.
struct ClipboardEntryUtf8Fields {
  qint64 id = 0;
  std::optional<QByteArrayView> text;
  std::optional<QByteArrayView> html;
  std::optional<QByteArrayView> imageFile;
  QList<ClipboardEntryFile> files;
  qint64 hash = 0;
  QByteArrayView appName;
  bool isFavorite = false;
  // The stored date-time: milliseconds since the epoch, in UTC or local time.
  qint64 timestampMs = 0;
  bool timestampIsUtc = false;
};

// One entry of the clipboard history. Immutable: changes are made by copies.
// An entry is one block, shared between its copies (a list of 10,000 entries
// copies as cheaply as a list of pointers): the fields, then its text, html
// and image file name as UTF-8. A history holds every text of its entries, so
// the texts are kept in the compact form and made QStrings only where one is
// asked for: text(), html() and imageFile() decode on every call, for the few
// entries a screen shows; passes over the whole history read the UTF-8
// (textUtf8()). The source-application names are held once each, whatever
// the number of entries that name them.
class ClipboardEntry {
 public:
  explicit ClipboardEntry(const ClipboardEntryFields& fields);
  // An entry as it is decoded from a box. Entries decoded one after another
  // on a thread (a history load) are laid out together in shared regions
  // (entry_regions.h): a pass over a loaded history reads its blocks in
  // order, and a load makes no allocation per entry. The pages of entries
  // deleted or trimmed go back to the system, and a region with them when
  // the last of its entries goes.
  static ClipboardEntry fromUtf8(const ClipboardEntryUtf8Fields& fields);
  // The same, with the text and the html checked as they are copied into
  // the block, in one pass over their bytes (copyEntryUtf8 in
  // entry_utf8.h): none when either is not strict UTF-8, and then nothing
  // of them is kept. The image file name and the application name must be
  // valid UTF-8 already.
  static std::optional<ClipboardEntry> fromUtf8CheckingTexts(const ClipboardEntryUtf8Fields& fields);

  ClipboardEntry(const ClipboardEntry& other) noexcept : d_(other.d_) {
    d_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  ClipboardEntry(ClipboardEntry&& other) noexcept : d_(std::exchange(other.d_, nullptr)) {}
  ClipboardEntry& operator=(const ClipboardEntry& other) noexcept {
    ClipboardEntry(other).swap(*this);
    return *this;
  }
  ClipboardEntry& operator=(ClipboardEntry&& other) noexcept {
    ClipboardEntry(std::move(other)).swap(*this);
    return *this;
  }
  ~ClipboardEntry() {
    if (d_ && d_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(d_);
  }
  void swap(ClipboardEntry& other) noexcept { std::swap(d_, other.d_); }

  qint64 id() const { return d_->id; }
  bool hasText() const { return d_->textSize != kAbsent; }
  bool hasHtml() const { return d_->others & kHtml; }
  bool hasImageFile() const { return d_->others & kImageFile; }
  // The texts as stored, UTF-8; empty when the entry has none.
  QUtf8StringView textUtf8() const { return {d_->bytes(), sizeOf(d_->textSize)}; }
  QUtf8StringView htmlUtf8() const {
    if (!d_->others) return {};
    return {d_->otherBytes(), d_->otherSize(0)};
  }
  QUtf8StringView imageFileUtf8() const {
    if (!d_->others) return {};
    return {d_->otherBytes() + d_->otherSize(0), d_->otherSize(1)};
  }
  // The same texts made QStrings, on every call.
  std::optional<QString> text() const;
  std::optional<QString> html() const;
  // Base name of the saved image inside the images folder; never a path.
  std::optional<QString> imageFile() const;
  const QList<ClipboardEntryFile>& files() const { return d_->files ? *d_->files : noFiles(); }
  qint64 hash() const { return d_->hash; }
  const QString& appName() const { return *d_->appName; }
  bool isFavorite() const { return d_->isFavorite; }
  // Made on every call: a local time costs a time-zone conversion, which a
  // history load does not make for 10,000 entries.
  QDateTime timestamp() const;
  ClipboardEntryFields fields() const;
  // Where the entry's block lies, for a pass over many entries to fetch the
  // next ones ahead.
  const void* block() const { return d_; }

  // An entry decoded from a box keeps room in its block for the storage
  // engine's holder of it (pellik::Boxed, see HasBoxRoom in pellik/object.h),
  // so that a decoded entry takes one allocation: the room is given once,
  // to the first holder made, and lives as long as the block.
  static constexpr std::size_t kBoxRoomBytes = 32;
  void* takeBoxRoom(std::size_t bytes) const noexcept {
    if (!d_->boxRoom || bytes > kBoxRoomBytes || d_->boxRoomTaken.exchange(true, std::memory_order_relaxed))
      return nullptr;
    return d_->boxRoomAt();
  }
  bool isBoxRoom(const void* at) const noexcept { return d_->boxRoom && at == d_->boxRoomAt(); }

  // The UTF-8 of the lower-case text a search matches against
  // (searchTextOf in history_filter.h), made on first use and kept with the
  // entry: it can never be handed to another entry, and goes with the entry.
  // UTF-8 halves what a search pass reads, and a UTF-8 query matches a UTF-8
  // text exactly where the texts match. A text that is its own lower-case
  // form is not copied: the bytes are the entry's, so a copy of the array is
  // good only while the entry lives. Event loop only.
  const QByteArray& searchText() const;
  // Whether searchText() was made already.
  bool hasSearchText() const { return d_->searchText != nullptr; }

  // files when the file list is not empty, else image when an image file is
  // set, else text.
  ClipboardEntryType type() const;

  ClipboardEntry copyWith(const ClipboardEntryChanges& changes) const;

  // Map form: keys "id", "text", "html", "imageFile", "files", "hash",
  // "appName", "isFavorite", "timestamp"; absent texts are null variants.
  QVariantMap toMap() const;
  // "ClipboardEntry(id: N)": no other field, so that no clipboard content
  // reaches a log line through an entry.
  QString toString() const;

  bool operator==(const ClipboardEntry& other) const;
  friend size_t qHash(const ClipboardEntry& entry, size_t seed) noexcept;

 private:
  // A text's size when the entry does not have the text.
  static constexpr std::uint32_t kAbsent = 0xFFFF'FFFF;
  static qsizetype sizeOf(std::uint32_t size) { return size == kAbsent ? 0 : qsizetype(size); }
  static const QList<ClipboardEntryFile>& noFiles();
  // What the timestamp is: a date-time of another kind is kept as the local
  // time of its moment, as a reload from the box would give it.
  enum class TimeKind : std::uint8_t { invalid, local, utc };

  // Which of the html and the image file name an entry has.
  static constexpr std::uint8_t kHtml = 1, kImageFile = 2;

  // The block: these fields, then the bytes of the text; then, only in an
  // entry that has an html or an image file name (few have), the sizes of
  // the two (32 bits each, 0 for one it does not have) and their bytes. A
  // decoded entry's block starts with the room for its holder
  // (kBoxRoomBytes), before these fields.
  struct Record {
    std::atomic<std::uint32_t> refs{1};
    std::uint32_t textSize = kAbsent;
    qint64 id = 0;
    qint64 hash = 0;
    qint64 timestampMs = 0;
    const QString* appName = nullptr;                  // held by the table of names, never freed
    const QList<ClipboardEntryFile>* files = nullptr;  // null: no files
    mutable const QByteArray* searchText = nullptr;    // null: not made yet
    bool isFavorite = false;
    TimeKind timeKind = TimeKind::invalid;
    std::uint8_t others = 0;  // kHtml, kImageFile
    // Carved from the regions of decoded entries (entry_regions.h), not an
    // allocation of its own.
    bool carved = false;
    // The block starts with the room for the entry's holder.
    bool boxRoom = false;
    mutable std::atomic<bool> boxRoomTaken{false};

    char* boxRoomAt() const { return reinterpret_cast<char*>(const_cast<Record*>(this)) - kBoxRoomBytes; }
    // Where the block starts, and its size in bytes.
    void* blockStart() { return boxRoom ? boxRoomAt() : static_cast<void*>(this); }
    std::size_t blockBytes() const {
      return ((boxRoom ? kBoxRoomBytes : 0) + sizeof(Record) + byteSize() + 7) & ~std::size_t(7);
    }

    const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
    // Size 0 of the html, 1 of the image file name; only when `others` is set.
    qsizetype otherSize(int which) const {
      std::uint32_t size;
      std::memcpy(&size, bytes() + sizeOf(textSize) + which * sizeof size, sizeof size);
      return qsizetype(size);
    }
    const char* otherBytes() const { return bytes() + sizeOf(textSize) + 2 * sizeof(std::uint32_t); }
    // The bytes after these fields.
    std::size_t byteSize() const {
      return std::size_t(sizeOf(textSize)) +
             (others ? 2 * sizeof(std::uint32_t) + std::size_t(otherSize(0) + otherSize(1)) : 0);
    }
  };

  struct Parts;
  // `decoded`: the entry is decoded from a box; its block may come from the
  // regions shared by entries decoded one after another (see fromUtf8), and
  // keeps room for its holder. `checkTexts`: the text and the html are
  // checked as they are copied in; null when either is no UTF-8.
  static Record* make(const Parts& parts, bool decoded = false, bool checkTexts = false);
  static Record* make(const ClipboardEntryFields& fields);
  explicit ClipboardEntry(Record* record) : d_(record) {}
  static void destroy(Record* record) noexcept;

  Record* d_;
};

size_t qHash(const ClipboardEntry& entry, size_t seed = 0) noexcept;

// An entry's UTF-8 made a QString as it was given: a byte-order mark at the
// start is a character of the text, not a mark to drop (QString::fromUtf8
// drops it).
QString decodeEntryUtf8(QByteArrayView utf8);

}  // namespace quorvane

Q_DECLARE_TYPEINFO(quorvane::ClipboardEntry, Q_RELOCATABLE_TYPE);
