/*
 * Builds a fixed clipboard history for tests, writes the pictures it names to disk, and works out
 * the tile measurements for a page of a given width. makeEntryFixture draws the pictures first,
 * then lists nine entries and appends those of helpEntries. Times count back from the caller's
 * `now`, so the same arguments give the same entries, apart from the language of the help texts.
 */
#include "screens/history/testing/entry_fixture.h"

#include "i18n/language_settings.h"
#include "screens/common/screen_theme.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace quorvane::testing {
namespace {

// The gradient covers the whole image, because a new QImage starts uninitialised, and a
// translucent white circle goes on top. Both radii come from the height, which keeps it round: at
// 1200x800 the centre is (840, 280) and the radius 144.
void savePicture(const QString& path, QSize size, QColor from, QColor to) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, size.width(), size.height());
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  painter.fillRect(image.rect(), gradient);
  painter.setBrush(QColor(255, 255, 255, 180));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.35), size.height() * 0.18, size.height() * 0.18);
  painter.end();
  // The suffix of the path picks the format, PNG or JPEG here.
  image.save(path);
}

}  // namespace

// Ids run -1, -2, -3, clear of the fixture's positive ones, and all three share one timestamp. The
// loop bound has to match the length of `tips`.
QList<ClipboardEntry> helpEntries(const QDateTime& now) {
  const std::shared_ptr<const AppTexts> texts = currentAppTexts();
  const QString tips[] = {texts->tips().tipCopy(), texts->tips().tipSearch(), texts->tips().tipDrop()};
  QList<ClipboardEntry> help;
  for (int i = 0; i < 3; ++i) {
    help << ClipboardEntry(
        {.id = -(i + 1), .text = tips[i], .appName = texts->tips().tipsLabel(), .timestamp = now.toUTC()});
  }
  return help;
}

EntryFixture makeEntryFixture(const QString& imagesFolder, const QString& filesFolder, const QDateTime& now) {
  QDir().mkpath(imagesFolder);
  QDir().mkpath(filesFolder);
  savePicture(imagesFolder + "/Quorvane_shot.png", {1200, 800}, QColor(0x1e, 0x88, 0xe5), QColor(0x8e, 0x24, 0xaa));
  savePicture(filesFolder + "/holiday.jpg", {640, 480}, QColor(0xff, 0xa7, 0x26), QColor(0x43, 0xa0, 0x47));
  // The photo and this folder are created; the other three paths in the files entry below are only
  // named.
  QDir().mkpath(filesFolder + "/Projects");

  const auto ago = [&](int minutes) { return now.addSecs(-60LL * minutes); };
  QList<ClipboardEntry> list;
  // Ids fall by one per entry in list order, from 20 down to 12.
  qint64 id = 20;
  list << ClipboardEntry({.id = id--, .text = "Meeting moved to 3 pm", .appName = "Thunderbird", .timestamp = ago(0)});
  list << ClipboardEntry({.id = id--,
                          .text = "for (const auto& entry : history) {\n    if (entry.isFavorite())\n"
                                  "        keep(entry);\n    else\n        trim(entry);\n}\n",
                          .appName = "code",
                          .isFavorite = true,
                          .timestamp = ago(3)});
  list << ClipboardEntry({.id = id--,
                          .text = "https://www.debian.org/releases/bookworm/",
                          .appName = "firefox-esr",
                          .timestamp = ago(45)});
  list << ClipboardEntry(
      {.id = id--, .imageFile = QString("Quorvane_shot.png"), .appName = "Gimp-2.10", .timestamp = ago(90)});
  list << ClipboardEntry({.id = id--,
                          .files = {{filesFolder + "/holiday.jpg", false},
                                    {filesFolder + "/Projects", true},
                                    {filesFolder + "/Report.final.PDF", false},
                                    {filesFolder + "/notes.txt", false},
                                    {filesFolder + "/archive.tar.gz", false}},
                          .appName = "org.gnome.Nautilus",
                          .timestamp = ago(60 * 26)});
  // repeated() binds to the second string only, so the first sentence appears once and the Latin
  // one four times.
  list << ClipboardEntry(
      {.id = id--,
       .text = "The quick brown fox jumps over the lazy dog. " +
               QString("Lorem ipsum dolor sit amet, "
                       "consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore "
                       "magna aliqua. ")
                   .repeated(4),
       .appName = "libreoffice-writer",
       .isFavorite = true,
       .timestamp = ago(60 * 24 * 9)});
  list << ClipboardEntry({.id = id--, .text = "ok", .appName = "", .timestamp = ago(60 * 24 * 40)});
  list << ClipboardEntry({.id = id--,
                          .text = QString::fromUtf8("Привет! مرحبا 你好 こんにちは 😀 — a very-long-application-name"),
                          .appName = "a-very-long-application-name-that-does-not-fit-in-one-line-at-all",
                          .timestamp = ago(60 * 24 * 400)});
  list << ClipboardEntry(
      {.id = id--, .files = {{filesFolder + "/Projects", true}}, .appName = "Thunar", .timestamp = ago(60 * 24 * 3)});
  EntryFixture fixture;
  // The current entry is the first, id 20. With the help entries added after the nine, the list
  // holds twelve.
  fixture.currentId = list.first().id();
  list << helpEntries(now);
  fixture.entries = list;
  return fixture;
}

EntryTileContext pageContext(const QWidget* widget, int width, const QDateTime& now) {
  const TextStyle body = bodyTextStyleOf(widget);
  EntryTileContext context;
  context.now = now;
  context.bodyFontSize = body.pixelSize();
  context.tileTextWidth = int(std::lround(4 * body.pixelSize() * body.lineHeight));
  // Integer division drops a partial column, and the minimum of 1 keeps a narrow page usable. With
  // a 15 px body and a line height of 1.4 the text width is 84, so a width of 400 gives 360 / 92 =
  // 3 columns, and a width of 100 gives 0, raised to 1.
  context.fileColumns = std::max(1, (width - 40) / (context.tileTextWidth + 8));
  context.secondaryColour = withAlpha(secondaryTextColorOf(themeColorsOf(widget)), 0.6);
  context.dark = themeColorsOf(widget).dark;
  return context;
}

}  // namespace quorvane::testing
