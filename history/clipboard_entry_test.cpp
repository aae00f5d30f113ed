#include "history/clipboard_entry.h"
#include "history/content_hash.h"
#include "history/entry_utilities.h"
#include "history/preview_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace quorvane {
namespace {

const QDateTime kTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);

ClipboardEntry sample() {
  return ClipboardEntry({.id = 7,
                         .text = QStringLiteral("hello"),
                         .html = QStringLiteral("<b>hello</b>"),
                         .hash = 42,
                         .appName = QStringLiteral("Editor"),
                         .timestamp = kTime});
}

TEST(ClipboardEntryRecord, TextFormShowsOnlyTheId) {
  EXPECT_EQ(sample().toString(), QStringLiteral("ClipboardEntry(id: 7)"));
  EXPECT_EQ(toString(ClipboardEntryType::files), QStringLiteral("ClipboardEntryType.files"));
  EXPECT_EQ((ClipboardEntryFile{QStringLiteral("/tmp/a"), true}).toString(),
            QStringLiteral("ClipboardEntryFile(path: /tmp/a, isDirectory: true)"));
}

TEST(ClipboardEntryRecord, MapFormHasExactlyTheFieldNames) {
  const QVariantMap map = sample().toMap();
  EXPECT_EQ(map.keys(),
            (QStringList{"appName", "files", "hash", "html", "id", "imageFile", "isFavorite", "text", "timestamp"}));
  EXPECT_TRUE(map.value("imageFile").isNull());
  EXPECT_EQ(map.value("text").toString(), QStringLiteral("hello"));
}

TEST(ClipboardEntryRecord, CopyTellsLeavingOutFromClearing) {
  const ClipboardEntry entry = sample();
  const ClipboardEntry kept = entry.copyWith({.isFavorite = true});
  EXPECT_EQ(kept.html(), entry.html());
  EXPECT_TRUE(kept.isFavorite());
  EXPECT_NE(kept, entry);

  const ClipboardEntry cleared = entry.copyWith({.html = std::optional<QString>()});
  EXPECT_FALSE(cleared.html().has_value());
  EXPECT_EQ(cleared.text(), entry.text());
  EXPECT_EQ(entry.copyWith({}), entry);
  EXPECT_EQ(qHash(entry.copyWith({})), qHash(entry));
}

// The three texts lie one after the other in the entry's block: each must
// read back as given, whatever the others hold, also after a copy that
// changes one of them.
TEST(ClipboardEntryRecord, EveryTextReadsBackAsGiven) {
  const struct {
    const char* name;
    std::optional<QString> value;
  } cases[] = {
      {"absent", std::nullopt},
      {"empty", QString()},
      {"ASCII", QStringLiteral("hello")},
      {"beyond ASCII", QStringLiteral("grüße 😀 Ωmega")},
      {"a NUL inside", QString::fromUtf8("a\0b", 3)},
      {"a byte-order mark first", QStringLiteral("\uFEFFmarked")},
  };
  for (const auto& c : cases) {
    for (int field = 0; field < 3; ++field) {
      SCOPED_TRACE(testing::Message() << c.name << " in field " << field);
      ClipboardEntryFields f{.id = 3,
                             .text = QStringLiteral("t"),
                             .html = QStringLiteral("<i>h</i>"),
                             .imageFile = QStringLiteral("i.png"),
                             .appName = QStringLiteral("App"),
                             .timestamp = kTime};
      std::optional<QString>* slot[] = {&f.text, &f.html, &f.imageFile};
      *slot[field] = c.value;
      const ClipboardEntry entry(f);
      EXPECT_EQ(entry.text(), f.text);
      EXPECT_EQ(entry.html(), f.html);
      EXPECT_EQ(entry.imageFile(), f.imageFile);
      EXPECT_EQ(entry.hasText(), f.text.has_value());
      EXPECT_EQ(entry.hasHtml(), f.html.has_value());
      EXPECT_EQ(entry.hasImageFile(), f.imageFile.has_value());
      EXPECT_EQ(QByteArrayView(entry.textUtf8().data(), entry.textUtf8().size()), f.text.value_or(QString()).toUtf8());
      EXPECT_EQ(entry.fields(), f);
      EXPECT_EQ(entry, ClipboardEntry(f));
      EXPECT_EQ(qHash(entry), qHash(ClipboardEntry(f)));

      // The other texts move in the block when this one changes.
      const std::optional<QString> other = QStringLiteral("changed ü");
      const ClipboardEntry changed = entry.copyWith(field == 0   ? ClipboardEntryChanges{.text = other}
                                                    : field == 1 ? ClipboardEntryChanges{.html = other}
                                                                 : ClipboardEntryChanges{.imageFile = other});
      *slot[field] = other;
      EXPECT_EQ(changed.fields(), f);
      EXPECT_NE(changed, entry);
    }
  }
}

// Entries decoded one after another share chunks; each must keep its own
// bytes whatever becomes of its neighbours, and outlive the thread that
// decoded it. Freed memory read or a chunk never freed shows under the
// sanitizers of the test build.
TEST(ClipboardEntryRecord, DecodedEntriesKeepTheirBytesWhicheverGoFirst) {
  // Short and long texts (a very long one has a block of its own), with and
  // without the other texts.
  const auto fieldsOf = [](int i) {
    ClipboardEntryFields f{
        .id = i + 1, .hash = i * 31, .appName = QStringLiteral("App %1").arg(i % 3), .timestamp = kTime};
    const int length = i % 500 == 0 ? 300'000 : i % 50 == 0 ? 6000 : i % 7 == 0 ? 0 : 20 + i % 300;
    if (i % 11 != 0) f.text = QString(length, QChar(u'a' + i % 26)) + QStringLiteral(" #%1 ü").arg(i);
    if (i % 5 == 0) f.html = QStringLiteral("<b>%1</b>").arg(i);
    if (i % 13 == 0) f.imageFile = QStringLiteral("%1.png").arg(i);
    return f;
  };
  const auto decode = [](const ClipboardEntryFields& f) {
    const QByteArray text = f.text.value_or(QString()).toUtf8(), html = f.html.value_or(QString()).toUtf8(),
                     image = f.imageFile.value_or(QString()).toUtf8(), app = f.appName.toUtf8();
    const auto view = [](const std::optional<QString>& field, const QByteArray& bytes) {
      return field ? std::optional<QByteArrayView>(bytes) : std::nullopt;
    };
    return ClipboardEntry::fromUtf8({.id = f.id,
                                     .text = view(f.text, text),
                                     .html = view(f.html, html),
                                     .imageFile = view(f.imageFile, image),
                                     .hash = f.hash,
                                     .appName = app,
                                     .timestampMs = f.timestamp.toMSecsSinceEpoch(),
                                     .timestampIsUtc = true});
  };
  constexpr int kCount = 2000;
  std::vector<ClipboardEntry> decoded;
  std::thread loader([&] {
    decoded.reserve(kCount);
    for (int i = 0; i < kCount; ++i) decoded.push_back(decode(fieldsOf(i)));
  });
  loader.join();
  // Decoded on this thread too: it carves from a chunk of its own.
  std::vector<ClipboardEntry> here;
  for (int i = kCount; i < kCount + 300; ++i) here.push_back(decode(fieldsOf(i)));

  // Every third goes, then a changed copy of every fifth replaces it, then
  // the rest go in an order unlike the decoding one.
  std::vector<std::optional<ClipboardEntry>> kept(decoded.begin(), decoded.end());
  decoded.clear();
  for (int i = 0; i < kCount; i += 3) kept[i].reset();
  for (int i = 0; i < kCount; i += 5) {
    if (kept[i]) kept[i] = kept[i]->copyWith({.isFavorite = true});
  }
  const auto check = [&](int i, const ClipboardEntry& entry) {
    ClipboardEntryFields expected = fieldsOf(i);
    expected.isFavorite = i % 5 == 0 && i < kCount;
    ASSERT_EQ(entry.fields(), expected) << "entry " << i;
  };
  for (int i = 0; i < kCount; ++i) {
    if (kept[i]) check(i, *kept[i]);
  }
  for (int step : {7, 2, 1}) {
    for (int i = kCount - 1; i >= 0; --i) {
      if (i % step == 0) kept[i].reset();
    }
    for (int i = 0; i < kCount; ++i) {
      if (kept[i]) check(i, *kept[i]);
    }
  }
  for (int i = 0; i < int(here.size()); ++i) check(kCount + i, here[size_t(i)]);
}

// The bytes at memory that was let go of, which the address sanitizer of
// the test build would otherwise report as read after use.
__attribute__((no_sanitize("address"))) QByteArray bytesLeftAt(const char* at, qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) bytes[i] = at[i];
  return bytes;
}

// An entry that goes leaves nothing of its texts in the chunk it was carved
// from: the neighbours decoded beside it may keep that chunk for the rest of
// the session, and a history holds passwords.
TEST(ClipboardEntryRecord, AnEntryThatGoesLeavesNoTextInItsChunk) {
  const QByteArray text = "correct horse battery staple", html = "<b>correct horse</b>", image = "staple.png";
  std::optional<ClipboardEntry> kept, gone;
  // A thread of its own carves both from one fresh chunk, which the kept
  // entry holds on to.
  std::thread([&] {
    kept = ClipboardEntry::fromUtf8({.id = 1, .text = QByteArrayView("kept"), .appName = "App"});
    gone = ClipboardEntry::fromUtf8({.id = 2, .text = text, .html = html, .imageFile = image, .appName = "App"});
  }).join();
  const struct {
    const char* name;
    QUtf8StringView stored;
    QByteArray given;
  } texts[] = {
      {"text", gone->textUtf8(), text}, {"html", gone->htmlUtf8(), html}, {"image", gone->imageFileUtf8(), image}};
  for (const auto& t : texts) {
    ASSERT_EQ(QByteArrayView(t.stored.data(), t.stored.size()), t.given) << t.name;
  }
  gone.reset();
  for (const auto& t : texts) {
    EXPECT_NE(bytesLeftAt(t.stored.data(), t.stored.size()), t.given) << t.name << " left in the chunk";
  }
  EXPECT_EQ(kept->textUtf8(), QUtf8StringView("kept"));
}

// The moment of a copy is kept as the box keeps it: in UTC or in local time.
TEST(ClipboardEntryRecord, TimestampKeepsItsMomentAndZone) {
  const qint64 ms = 1'767'000'000'123;
  const struct {
    const char* name;
    QDateTime given;
    bool valid;
    Qt::TimeSpec spec;
  } cases[] = {
      {"none", QDateTime(), false, Qt::LocalTime},
      {"UTC", QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), true, Qt::UTC},
      {"local time", QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime), true, Qt::LocalTime},
      {"another offset, as a reload reads it", QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, 3600), true,
       Qt::LocalTime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ClipboardEntry entry({.id = 1, .timestamp = c.given});
    EXPECT_EQ(entry.timestamp().isValid(), c.valid);
    EXPECT_EQ(entry.timestamp(), c.given);
    if (c.valid) {
      EXPECT_EQ(entry.timestamp().timeSpec(), c.spec);
    }
    EXPECT_EQ(entry.copyWith({.isFavorite = true}).timestamp(), c.given);
  }
  const ClipboardEntry utc({.id = 1, .timestamp = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)});
  EXPECT_EQ(utc, utc.copyWith({.timestamp = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime)})) << "the same moment";
  EXPECT_NE(utc, utc.copyWith({.timestamp = QDateTime::fromMSecsSinceEpoch(ms + 1, Qt::UTC)}));
  EXPECT_NE(utc, utc.copyWith({.timestamp = QDateTime()}));
}

TEST(ClipboardEntryRecord, TypeFollowsFilesThenImageThenText) {
  const ClipboardEntry text = sample();
  const ClipboardEntry image = text.copyWith({.imageFile = QStringLiteral("a.png")});
  const ClipboardEntry files = image.copyWith({.files = QList<ClipboardEntryFile>{{"/a", false}}});
  EXPECT_EQ(text.type(), ClipboardEntryType::text);
  EXPECT_EQ(image.type(), ClipboardEntryType::image);
  EXPECT_EQ(files.type(), ClipboardEntryType::files);
  EXPECT_TRUE(isTextEntry(text));
  EXPECT_FALSE(isTextEntry(image));
  EXPECT_EQ(displayText(ClipboardEntry({.id = 1, .timestamp = kTime})), QStringLiteral("-"));
}

TEST(EntryUtilities, TextLengthCountsUtf16Units) {
  const struct {
    std::optional<QString> text;
    qsizetype length;
  } cases[] = {
      {std::nullopt, 0},          {QString(), 0}, {QStringLiteral("abc"), 3}, {QStringLiteral("grüße"), 5},
      {QStringLiteral("€ 😀"), 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textLength(ClipboardEntry({.id = 1, .text = c.text, .timestamp = kTime})), c.length)
        << c.text.value_or("(none)").toStdString();
  }
}

TEST(EntryUtilities, FileNamesAndExtensions) {
  const ClipboardEntry entry(
      {.id = 1,
       .files = {{"/home/u/Report.Final.PDF", false}, {"/home/u/photos/", true}, {"plain", false}},
       .timestamp = kTime});
  EXPECT_EQ(fileNames(entry), (QStringList{"Report.Final.PDF", "photos", "plain"}));
  EXPECT_EQ(extensionOf(QStringLiteral("Report.Final.PDF")), QStringLiteral("final.pdf"));
  EXPECT_EQ(extensionOf(QStringLiteral("Makefile")), QString());
}

// The text a tile previews and a copy notification shows. A cut that lands
// between the halves of a surrogate pair would leave a lone high surrogate,
// which renders as a replacement box and is not valid UTF-16.
TEST(EntryUtilities, PreviewText) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one pair
  const QString pairAt511 = QString(511, 'a') + emoji + "tail";
  const QString pairAt510 = QString(510, 'a') + emoji + "tail";
  const struct {
    const char* name;
    std::optional<QString> text;
    QString preview;
  } cases[] = {
      {"no text", std::nullopt, "-"},
      {"empty text stays empty", QString(), ""},
      {"only white space", QString(" \n\t "), ""},
      {"trimmed, runs made one space", QString("  one \n\n two\t\tthree  "), "one two three"},
      {"other white space counts too",
       QString::fromUtf8("a\xC2\xA0\xE2\x80\x83"
                         "b"),
       "a b"},
      {"cut at 512 after trimming", "   " + QString(600, 'z'), QString(512, 'z')},
      {"a pair across the cut is left out whole", pairAt511, QString(511, 'a')},
      {"a pair before the cut is kept", pairAt510, QString(510, 'a') + emoji},
      {"white space runs are made one after the cut", QString(300, 'x') + QString(300, ' ') + "y",
       QString(300, 'x') + " "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(previewText(c.text), c.preview);
    // An entry's preview is made from the first bytes of its text only.
    EXPECT_EQ(previewText(ClipboardEntry({.id = 1, .text = c.text, .timestamp = kTime})), c.preview);
  }
  // Where those first bytes end: the white space at the text's end, and a
  // cut after characters of three and four bytes.
  const struct {
    const char* name;
    QString text;
    QString preview;
  } longCases[] = {
      {"white space after the first bytes still trimmed", "abc" + QString(2000, ' '), "abc"},
      {"white space before them skipped", QString(2000, ' ') + "x", "x"},
      {"other white space at both ends", QString::fromUtf8("\xE3\x80\x80x\xE2\x80\xA8\xC2\x85"), "x"},
      {"three-byte characters", QString(600, QChar(0x20AC)), QString(512, QChar(0x20AC))},
      {"pairs up to the cut", QString(300, ' ') + emoji.repeated(300), emoji.repeated(256)},
      {"a pair across the cut after three-byte characters",
       QString(511, QChar(0x20AC)) + emoji + QString(100, QChar(0x20AC)), QString(511, QChar(0x20AC))},
  };
  for (const auto& c : longCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(previewText(c.text), c.preview);
    EXPECT_EQ(previewText(ClipboardEntry({.id = 1, .text = c.text, .timestamp = kTime})), c.preview);
  }
  EXPECT_EQ(leftWithoutSplittingPair(emoji, 1), QString());
  EXPECT_EQ(leftWithoutSplittingPair(emoji, 2), emoji);
  EXPECT_EQ(leftWithoutSplittingPair("abc", 10), "abc");
}

// The one table of byte sizes: the log, the clipboard state's text form and
// the image captions all print sizes through byteSizeText.
TEST(EntryUtilities, ByteSizes) {
  const struct {
    qint64 size;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1 KB"},
      {1535, "1 KB"},
      {1536, "2 KB"},
      {1'047'552, "1023 KB"},
      {1'048'063, "1023 KB"},
      {1'048'064, "1024 KB"},
      {1'048'575, "1024 KB"},
      {1'048'576, "1.0 MB"},
      {1'572'864, "1.5 MB"},
      {1'073'741'823, "1024.0 MB"},
      {1'073'741'824, "1.0 GB"},
      {5'905'580'032LL, "5.5 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(byteSizeText(c.size), QString::fromUtf8(c.text)) << c.size;
}

// Pinned XXH3-64 values (seed 0): a change of variant, seed or text encoding
// would make every stored hash stale and duplicate the whole history.
TEST(ContentHash, Xxh3Vectors) {
  const struct {
    QByteArray input;
    quint64 hash;
  } cases[] = {
      {"", 0x2d06800538d394c2ULL},       {"a", 0xe6c632b61e964e1fULL},
      {"abc", 0x78af5f94892f3950ULL},    {"Hello, world!", 0xf3c34bf11915e869ULL},
      {"clip 3", 0xd52ab17091119123ULL},  // top bit set: negative as a signed value
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<quint64>(contentHash(c.input)), c.hash) << c.input.constData();
  }
  EXPECT_LT(contentHash("clip 3"), 0);
}

TEST(ContentHash, ChoosesFilesThenImageThenText) {
  const QStringList uris{"file:///tmp/a.txt", "file:///tmp/b"};
  EXPECT_EQ(clipContentHash(uris, "img", QStringLiteral("t")), static_cast<qint64>(0x3aca66182c9c4d3cULL));
  EXPECT_EQ(clipContentHash({}, "img", QStringLiteral("one")), clipContentHash({}, "img", QStringLiteral("two")));
  EXPECT_EQ(clipContentHash({}, {}, QStringLiteral("Hello, world!")), static_cast<qint64>(0xf3c34bf11915e869ULL));
  EXPECT_EQ(clipContentHash({}, {}, std::nullopt), contentHash(""));
  // Text is hashed as UTF-8.
  EXPECT_EQ(clipContentHash({}, {}, QStringLiteral("é")), contentHash("\xc3\xa9"));
}

TEST(ContentHash, LongTextIsHashedAsStored) {
  const QString longText(kMaxEntryTextLength + 1, u'x');
  const CappedClipText capped = capClipText(longText, QStringLiteral("<p>x</p>"));
  ASSERT_TRUE(capped.text);
  EXPECT_EQ(capped.text->size(), kMaxEntryTextLength);
  EXPECT_FALSE(capped.html);
  // Copying the stored text back must hash to the value the entry was stored with.
  const PreparedClip first = prepareClip({}, {}, longText, std::nullopt);
  const PreparedClip again = prepareClip({}, {}, first.text, std::nullopt);
  EXPECT_EQ(first.text, again.text);
  EXPECT_EQ(first.hash, again.hash);
  EXPECT_EQ(first.hash, contentHash(capped.text->toUtf8()));

  const QString exact(kMaxEntryTextLength, u'x');
  const CappedClipText kept = capClipText(exact, QStringLiteral("<p>x</p>"));
  EXPECT_EQ(kept.text, exact);
  EXPECT_TRUE(kept.html);

  // A cut that would split a surrogate pair keeps the stored text valid.
  QString emoji(kMaxEntryTextLength - 1, u'x');
  emoji += QString::fromUtf8("\xf0\x9f\x98\x80");
  const CappedClipText cutPair = capClipText(emoji, std::nullopt);
  EXPECT_EQ(cutPair.text->size(), kMaxEntryTextLength - 1);
  EXPECT_EQ(QString::fromUtf8(cutPair.text->toUtf8()), *cutPair.text);
}

}  // namespace
}  // namespace quorvane
