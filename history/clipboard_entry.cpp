/*
 * Builds, copies, compares and frees the blocks that history entries share. QString fields and
 * stored UTF-8 are both reduced to Parts, a set of borrowed views, which one make function lays
 * out in a new block; copyWith takes the same path, starting from views into the old block.
 * Application names first go through a process-wide table, so a record holds just a pointer to its
 * name. The size arithmetic in make and in Record must agree, because destroy works out from the
 * record alone what to wipe and give back.
 */
#include "history/clipboard_entry.h"

#include "history/entry_regions.h"
#include "history/entry_utf8.h"

#include <QHashFunctions>
#include <QStringDecoder>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorvane {

namespace {

QVariant optionalText(const std::optional<QString>& text) { return text ? QVariant(*text) : QVariant(); }

}  // namespace

QVariantMap ClipboardEntryFile::toMap() const {
  return {{QStringLiteral("path"), path}, {QStringLiteral("isDirectory"), isDirectory}};
}

QString ClipboardEntryFile::toString() const {
  return QStringLiteral("ClipboardEntryFile(path: %1, isDirectory: %2)")
      .arg(path, isDirectory ? QStringLiteral("true") : QStringLiteral("false"));
}

size_t qHash(const ClipboardEntryFile& file, size_t seed) noexcept {
  return qHashMulti(seed, file.path, file.isDirectory);
}

QString toString(ClipboardEntryType type) {
  switch (type) {
    case ClipboardEntryType::text: return QStringLiteral("ClipboardEntryType.text");
    case ClipboardEntryType::image: return QStringLiteral("ClipboardEntryType.image");
    case ClipboardEntryType::files: return QStringLiteral("ClipboardEntryType.files");
  }
  return QStringLiteral("ClipboardEntryType.text");
}

namespace {

// The source-application names of every entry, each held once. A history
// names a few applications, so the table only grows by a few names over a
// run; an entry points at its name for as long as the program runs.
class AppNames {
 public:
  static AppNames& instance() {
    static AppNames* names = new AppNames;  // outlives every entry
    return *names;
  }

  // Names are keyed by their UTF-8 bytes, so the same bytes give the same pointer on every thread;
  // ClipboardEntry::operator== relies on this when it compares names by address.
  const QString* find(QByteArrayView utf8) {
    const std::string_view key(utf8.data(), size_t(utf8.size()));
    // A history load meets the same few names over and over: the last ones
    // found are asked first, without the lock.
    struct Recent {
      std::string utf8;
      const QString* name = nullptr;
    };
    // Slots are refilled in turn, not by last use: a fifth distinct name overwrites the first. The
    // pointers stay good without the lock because the table never drops a name.
    thread_local std::array<Recent, 4> recent;
    thread_local std::size_t next = 0;
    for (const Recent& r : recent) {
      // An unused slot has an empty key, so without the null test an empty name would match it and
      // return null.
      if (r.name && r.utf8 == key) return r.name;
    }
    const QString* held = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (const auto it = names_.find(key); it != names_.end()) {
        held = it->second.get();
      } else {
        auto name = std::make_unique<const QString>(decodeEntryUtf8(utf8));
        held = name.get();
        names_.emplace(std::string(key), std::move(name));
      }
    }
    recent[next] = {std::string(key), held};
    next = (next + 1) % recent.size();
    return held;
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>()(key); }
  };
  std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<const QString>, Hash, std::equal_to<>> names_;
};

// The flag decides, not the view: an absent text and an empty one both come as an empty view.
std::optional<QString> decoded(bool present, QUtf8StringView utf8) {
  if (!present) return std::nullopt;
  return decodeEntryUtf8(QByteArrayView(utf8.data(), utf8.size()));
}

QByteArrayView bytesOf(QUtf8StringView utf8) { return QByteArrayView(utf8.data(), utf8.size()); }

// The UTF-8 of an optional text, kept alive for as long as a record is made from it.
struct Utf8Text {
  explicit Utf8Text(const std::optional<QString>& text) {
    if (text) bytes = text->toUtf8();
  }
  // Takes the text the constructor got: bytes is empty for an absent and for an empty text, and
  // only the optional tells them apart.
  std::optional<QByteArrayView> view(const std::optional<QString>& text) const {
    return text ? std::optional<QByteArrayView>(QByteArrayView(bytes.constData(), bytes.size())) : std::nullopt;
  }
  QByteArray bytes;
};

}  // namespace

// What make needs for one record. The texts and the file list are borrowed, so their owners must
// live until make returns; the name pointer comes from AppNames and has no such limit.
struct ClipboardEntry::Parts {
  qint64 id = 0;
  std::optional<QByteArrayView> text;
  std::optional<QByteArrayView> html;
  std::optional<QByteArrayView> imageFile;
  const QList<ClipboardEntryFile>* files = nullptr;
  qint64 hash = 0;
  const QString* appName = nullptr;
  bool isFavorite = false;
  qint64 timestampMs = 0;
  TimeKind timeKind = TimeKind::invalid;

  static Parts of(const ClipboardEntryUtf8Fields& f) {
    return {.id = f.id,
            .text = f.text,
            .html = f.html,
            .imageFile = f.imageFile,
            .files = &f.files,
            .hash = f.hash,
            .appName = AppNames::instance().find(f.appName),
            .isFavorite = f.isFavorite,
            .timestampMs = f.timestampMs,
            .timeKind = f.timestampIsUtc ? TimeKind::utc : TimeKind::local};
  }

  void setTimestamp(const QDateTime& t) {
    // Any valid time that is not UTC becomes local. An invalid one gets 0 milliseconds, so that
    // two invalid times compare equal in operator==.
    timeKind = !t.isValid() ? TimeKind::invalid : t.timeSpec() == Qt::UTC ? TimeKind::utc : TimeKind::local;
    timestampMs = t.isValid() ? t.toMSecsSinceEpoch() : 0;
  }
};

QString decodeEntryUtf8(QByteArrayView utf8) {
  // Only a text that begins with the mark needs the decoder; for the others the plain call gives
  // the same result.
  if (!utf8.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(utf8);
  QStringDecoder decoder(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(utf8);
}

ClipboardEntry::Record* ClipboardEntry::make(const Parts& p, bool decoded, bool checkTexts) {
  const auto sizeOfText = [](const std::optional<QByteArrayView>& text) -> std::uint32_t {
    if (!text) return kAbsent;
    // QStrings and stored strings both stay below 2 GiB.
    Q_ASSERT(text->size() < qsizetype(kAbsent));
    return std::uint32_t(text->size());
  };
  // An absent text keeps kAbsent as its size, which is how hasText tells it from an empty one. The
  // html and image file name store 0 instead, since the bits in others record whether they are
  // there.
  const std::uint32_t textSize = sizeOfText(p.text), htmlSize = std::uint32_t(sizeOf(sizeOfText(p.html))),
                      imageFileSize = std::uint32_t(sizeOf(sizeOfText(p.imageFile)));
  const std::uint8_t others = (p.html ? kHtml : 0) | (p.imageFile ? kImageFile : 0);
  const size_t bytes =
      size_t(sizeOf(textSize)) + (others ? 2 * sizeof(std::uint32_t) + size_t(htmlSize) + size_t(imageFileSize) : 0);
  static_assert(alignof(Record) == 8 && sizeof(Record) == 64 && kBoxRoomBytes % 8 == 0);
  const size_t room = decoded ? kBoxRoomBytes : 0;
  // Rounded up to 8 bytes exactly as Record::blockBytes does, since destroy releases a carved
  // block by that figure. A decoded entry with a text of 5 bytes and nothing else takes 32 + 64 +
  // 5 = 101, so 104.
  const size_t blockBytes = (room + sizeof(Record) + bytes + 7) & ~size_t(7);
  void* block = decoded && blockBytes <= EntryRegions::kLargestCarved ? EntryRegions::carve(blockBytes) : nullptr;
  const bool carved = block != nullptr;
  // Reached for entries not decoded from a box, for blocks too large to carve, and when carve
  // gives none.
  if (!block) block = ::operator new(room + sizeof(Record) + bytes);
  Record* r = new (static_cast<char*>(block) + room) Record;
  r->carved = carved;
  r->boxRoom = decoded;
  r->textSize = textSize;
  r->others = others;
  r->id = p.id;
  r->hash = p.hash;
  r->timestampMs = p.timestampMs;
  r->timeKind = p.timeKind;
  // Never left null, because appName() dereferences it unchecked.
  r->appName = p.appName ? p.appName : AppNames::instance().find({});
  // An empty list stays null: type() takes a non-null pointer to mean that there are files.
  if (p.files && !p.files->isEmpty()) r->files = new QList<ClipboardEntryFile>(*p.files);
  r->isFavorite = p.isFavorite;
  char* out = r->bytes();
  const auto put = [&](const void* from, size_t n) {
    // An empty view may hold a null pointer, which memcpy must not be given even for 0 bytes.
    if (n == 0) return;
    std::memcpy(out, from, n);
    out += n;
  };
  // A text the caller has not checked yet: copied and checked in one pass.
  const auto putText = [&](QByteArrayView text) {
    if (!checkTexts) {
      put(text.data(), size_t(text.size()));
      return true;
    }
    const bool valid = copyEntryUtf8(out, text.data(), size_t(text.size()));
    // Moves on by the full size even when the check failed, so that the wipe below covers whatever
    // was copied of the bad text.
    out += text.size();
    return valid;
  };
  bool valid = true;
  if (p.text) valid = putText(*p.text);
  if (others && valid) {
    put(&htmlSize, sizeof htmlSize);
    put(&imageFileSize, sizeof imageFileSize);
    if (p.html) valid = putText(*p.html);
    if (p.imageFile && valid) put(p.imageFile->data(), size_t(imageFileSize));
  }
  if (valid) return r;
  // What was copied of a record that is no entry goes at once, wiped like
  // the texts of an entry that goes.
  explicit_bzero(r->bytes(), size_t(out - r->bytes()));
  delete r->files;
  r->~Record();
  if (carved) {
    EntryRegions::release(block, blockBytes);
  } else {
    ::operator delete(block);
  }
  return nullptr;
}

ClipboardEntry::Record* ClipboardEntry::make(const ClipboardEntryFields& f) {
  // These own the bytes that the views in p point to, so they must outlive the call to make at the
  // end.
  const Utf8Text text(f.text), html(f.html), imageFile(f.imageFile);
  const QByteArray appName = f.appName.toUtf8();
  Parts p{.id = f.id,
          .text = text.view(f.text),
          .html = html.view(f.html),
          .imageFile = imageFile.view(f.imageFile),
          .files = &f.files,
          .hash = f.hash,
          .appName = AppNames::instance().find(appName),
          .isFavorite = f.isFavorite};
  p.setTimestamp(f.timestamp);
  return make(p);
}

ClipboardEntry::ClipboardEntry(const ClipboardEntryFields& fields) : d_(make(fields)) {}

ClipboardEntry ClipboardEntry::fromUtf8(const ClipboardEntryUtf8Fields& f) {
  // Without checkTexts make does not return null, so the result needs no test here.
  return ClipboardEntry(make(Parts::of(f), true));
}

std::optional<ClipboardEntry> ClipboardEntry::fromUtf8CheckingTexts(const ClipboardEntryUtf8Fields& f) {
  Record* record = make(Parts::of(f), true, true);
  if (!record) return std::nullopt;
  return ClipboardEntry(record);
}

void ClipboardEntry::destroy(Record* record) noexcept {
  delete record->files;
  delete record->searchText;
  void* const block = record->blockStart();
  if (!record->carved) {
    record->~Record();
    ::operator delete(block);
    return;
  }
  // A carved block's pages go back to the system only when no neighbour
  // decoded beside it lies on them any more, which may not happen for the
  // rest of the session: its texts, perhaps a password, are wiped now.
  const std::size_t blockBytes = record->blockBytes();
  explicit_bzero(record->bytes(), record->byteSize());
  record->~Record();
  EntryRegions::release(block, blockBytes);
}

const QList<ClipboardEntryFile>& ClipboardEntry::noFiles() {
  static const QList<ClipboardEntryFile> none;
  return none;
}

QDateTime ClipboardEntry::timestamp() const {
  switch (d_->timeKind) {
    case TimeKind::invalid: return QDateTime();
    case TimeKind::utc: return QDateTime::fromMSecsSinceEpoch(d_->timestampMs, Qt::UTC);
    case TimeKind::local: break;
  }
  return QDateTime::fromMSecsSinceEpoch(d_->timestampMs, Qt::LocalTime);
}

std::optional<QString> ClipboardEntry::text() const { return decoded(hasText(), textUtf8()); }
std::optional<QString> ClipboardEntry::html() const { return decoded(hasHtml(), htmlUtf8()); }
std::optional<QString> ClipboardEntry::imageFile() const { return decoded(hasImageFile(), imageFileUtf8()); }

ClipboardEntryFields ClipboardEntry::fields() const {
  return {.id = id(),
          .text = text(),
          .html = html(),
          .imageFile = imageFile(),
          .files = files(),
          .hash = hash(),
          .appName = appName(),
          .isFavorite = isFavorite(),
          .timestamp = timestamp()};
}

ClipboardEntryType ClipboardEntry::type() const {
  if (d_->files) return ClipboardEntryType::files;
  if (hasImageFile()) return ClipboardEntryType::image;
  return ClipboardEntryType::text;
}

ClipboardEntry ClipboardEntry::copyWith(const ClipboardEntryChanges& c) const {
  const auto kept = [](bool present, QUtf8StringView utf8) {
    return present ? std::optional<QByteArrayView>(bytesOf(utf8)) : std::nullopt;
  };
  // The kept texts are views into this entry's block, copied straight across without decoding. The
  // hash is carried over too, even when a text changes, unless the changes name a new one.
  Parts p{.id = c.id.value_or(id()),
          .text = kept(hasText(), textUtf8()),
          .html = kept(hasHtml(), htmlUtf8()),
          .imageFile = kept(hasImageFile(), imageFileUtf8()),
          .files = c.files ? &*c.files : d_->files,
          .hash = c.hash.value_or(hash()),
          .appName = d_->appName,
          .isFavorite = c.isFavorite.value_or(isFavorite()),
          .timestampMs = d_->timestampMs,
          .timeKind = d_->timeKind};
  if (c.timestamp) p.setTimestamp(*c.timestamp);
  // A text left out and one to be cleared both give empty bytes here; the outer optional tells
  // them apart below. Left out, p.text still views the old text; set with an empty inner value,
  // view returns none and the copy has no text.
  const Utf8Text text(c.text.value_or(std::nullopt)), html(c.html.value_or(std::nullopt)),
      imageFile(c.imageFile.value_or(std::nullopt));
  if (c.text) p.text = text.view(*c.text);
  if (c.html) p.html = html.view(*c.html);
  if (c.imageFile) p.imageFile = imageFile.view(*c.imageFile);
  QByteArray appName;
  if (c.appName) {
    appName = c.appName->toUtf8();
    p.appName = AppNames::instance().find(appName);
  }
  // The copy is not a decoded entry: it gets its own allocation, no room for a holder, and no
  // search text until one is asked for.
  return ClipboardEntry(make(p));
}

bool ClipboardEntry::operator==(const ClipboardEntry& other) const {
  if (d_ == other.d_) return true;
  const Record& a = *d_;
  const Record& b = *other.d_;
  // The sizes come first, so that memcmp runs over equal lengths. textSize also separates an
  // absent text from an empty one, which add the same 0 bytes. The compared bytes include the
  // sizes of the html and the image file name, so "ab" with "c" does not equal "a" with "bc".
  return a.id == b.id && a.textSize == b.textSize && a.others == b.others && a.byteSize() == b.byteSize() &&
         a.hash == b.hash && a.isFavorite == b.isFavorite && a.appName == b.appName && files() == other.files() &&
         // Equal moments, as QDateTime compares them.
         (a.timeKind == TimeKind::invalid) == (b.timeKind == TimeKind::invalid) && a.timestampMs == b.timestampMs &&
         std::memcmp(a.bytes(), b.bytes(), a.byteSize()) == 0;
}

QVariantMap ClipboardEntry::toMap() const {
  QVariantList fileMaps;
  fileMaps.reserve(files().size());
  for (const auto& file : files()) fileMaps.append(file.toMap());
  return {
      {QStringLiteral("id"), id()},
      {QStringLiteral("text"), optionalText(text())},
      {QStringLiteral("html"), optionalText(html())},
      {QStringLiteral("imageFile"), optionalText(imageFile())},
      {QStringLiteral("files"), fileMaps},
      {QStringLiteral("hash"), hash()},
      {QStringLiteral("appName"), appName()},
      {QStringLiteral("isFavorite"), isFavorite()},
      {QStringLiteral("timestamp"), timestamp()},
  };
}

QString ClipboardEntry::toString() const { return QStringLiteral("ClipboardEntry(id: %1)").arg(id()); }

size_t qHash(const ClipboardEntry& entry, size_t seed) noexcept {
  // The presence flags give an absent text and an empty one different input, as operator== treats
  // them as different.
  seed = qHashMulti(seed, entry.id(), bytesOf(entry.textUtf8()), entry.hasText(), bytesOf(entry.htmlUtf8()),
                    entry.hasHtml(), bytesOf(entry.imageFileUtf8()), entry.hasImageFile());
  seed = qHashRange(entry.files().begin(), entry.files().end(), seed);
  // The time kind is left out on purpose: a UTC and a local time of the same moment compare equal,
  // so they must hash alike.
  return qHashMulti(seed, entry.hash(), entry.appName(), entry.isFavorite(), entry.d_->timestampMs);
}

}  // namespace quorvane
