/*
 * Decides how the card of one history entry looks and where its parts lie, and draws it.
 * entryTileLook() turns the entry, the page's context and the pointer state into colours, glyphs
 * and tooltips, and entryTilePreview() collects the text and the picture path; neither draws.
 * HistoryEntryTile::paint() takes both results ready made, gets its boxes from entryTileGeometry()
 * and draws card, preview, header and body in that order. Nothing is kept between calls, so the
 * look and the preview passed in must belong to the entry being painted. A negative id marks a
 * help entry throughout.
 */
#include "screens/history/entry_tile.h"

#include "history/entry_utilities.h"
#include "history/preview_text.h"
#include "screens/common/screen_theme.h"
#include "screens/history/entry_time_ago.h"
#include "screens/previews/file_name_chips.h"
#include "screens/previews/image_entry_preview.h"
#include "screens/previews/text_entry_preview.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

// `over` laid over `base` at `alpha`, as one opaque colour.
QColor blend(const QColor& base, const QColor& over, qreal alpha) {
  // Alpha 0 gives `base` and 1 gives `over`. A channel of 1.0 under 0.2 at 0.14 becomes 1.0 - 0.14
  // * 0.8 = 0.888. Being opaque, the result hides the shadow painted beneath the card.
  return QColor::fromRgbF(base.redF() + alpha * (over.redF() - base.redF()),
                          base.greenF() + alpha * (over.greenF() - base.greenF()),
                          base.blueF() + alpha * (over.blueF() - base.blueF()), 1.0);
}

QFont scaledFont(QFont font, qreal factor) {
  // Asked of QFontInfo because QFont::pixelSize() is -1 for a font set in points. 14 pixels at
  // 0.86 give 12.04, so 12; the result never drops below 8.
  const int pixels = QFontInfo(font).pixelSize();
  font.setPixelSize(std::max(8, int(std::lround(pixels * factor))));
  return font;
}

// Up to `maxLines` lines of `text` at `width`, the last cut with an ellipsis.
QStringList wrapLines(const QString& text, const QFont& font, qreal width, int maxLines) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // A narrow chip can leave a width of zero or less, which must not reach the layout.
    line.setLineWidth(std::max<qreal>(1, width));
    // The last permitted line takes all the text that is left, not just its own part, so that the
    // ellipsis appears exactly when something does not fit. simplified() turns line breaks in that
    // rest into spaces.
    if (lines.size() == maxLines - 1) {
      lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

}  // namespace

// Judged by length alone: a text of exactly the limit counts as cut, a shorter one does not.
bool isCutEntry(const ClipboardEntry& entry) { return textLength(entry) == kCapturedTextLimit; }

IconGlyph kindGlyphOf(const ClipboardEntry& entry) {
  switch (entry.type()) {
    case ClipboardEntryType::files: return IconGlyph::KindFiles;
    case ClipboardEntryType::image: return IconGlyph::KindImage;
    case ClipboardEntryType::text: break;
  }
  return IconGlyph::KindText;
}

// Help comes before everything else: such an entry is never current and has neither star nor
// actions, whatever the state says.
EntryTileLook entryTileLook(const ClipboardEntry& entry, const EntryTileContext& context, const EntryTileState& state,
                            const ColorScheme& scheme, const AppTexts& texts) {
  const bool help = entry.id() < 0;
  const bool current = !help && context.currentId && *context.currentId == entry.id();
  EntryTileLook look;
  const QColor card = cardColorOf(scheme);
  // The highlight is mixed in more strongly on a dark card, 0.22 against 0.14.
  look.fill = current ? blend(card, currentEntryColorOf(scheme), scheme.dark ? 0.22 : 0.14) : card;
  if (current) {
    look.outline = primaryColorOf(scheme);
    look.outlineWidth = 2;
  } else {
    // Help entries keep the primary colour at the thin width, which sets them apart from the
    // current entry with its 2 pixels. A context without a valid secondary colour falls back to
    // the faded text colour.
    look.outline = help ? primaryColorOf(scheme)
                        : (context.secondaryColour.isValid() ? context.secondaryColour
                                                             : withAlpha(secondaryTextColorOf(scheme), 0.6));
    look.outlineWidth = 1;
  }
  look.shadow = !context.listChanging;
  look.opacity = state.draggingOut ? 0.5 : 1.0;

  look.kindChip = context.listChanging;
  look.kindColour = secondaryTextColorOf(scheme);
  // The order decides: help wins over cut, and cut over the plain kind, so a cut text shows the
  // Cut glyph and not the text one.
  if (help) {
    look.kindGlyph = IconGlyph::Help;
  } else if (isCutEntry(entry)) {
    look.kindGlyph = IconGlyph::Cut;
    look.kindColour = accentColorOf(scheme);
  } else {
    look.kindGlyph = kindGlyphOf(entry);
  }

  // A favourite keeps its star without hover. Unlike the actions, the star also stays while the
  // list changes.
  look.showStar = !help && (state.hovered || entry.isFavorite());
  look.star = entry.isFavorite() ? IconGlyph::Favourite : IconGlyph::FavouriteOff;
  look.starColour = entry.isFavorite() ? accentIconColorOf(scheme) : secondaryTextColorOf(scheme);
  look.starTooltip = entry.isFavorite() ? texts.history().removeFromFavorites() : texts.history().addToFavorites();

  look.chipLabel = entry.appName().isEmpty() ? texts.history().unknown() : entry.appName();
  look.chipOutline = context.appFilterSet;
  look.showActions = state.hovered && !context.listChanging && !help;
  // Glyph and tooltip must switch on the same condition, or the button would promise something
  // other than it shows.
  look.clearOrDelete = current ? IconGlyph::ClearClipboard : IconGlyph::Delete;
  look.clearOrDeleteTooltip = current ? texts.history().clear() : texts.history().delete_();
  return look;
}

// Keeps the preview as high as tileTextWidth: entryTileGeometry() takes the inset off below the
// card and one kTileRowsRoom at the top and at the bottom.
int entryTileHeight(const EntryTileContext& context) {
  return context.tileTextWidth + 2 * kTileRowsRoom + kTileCardInset;
}

// Lays everything out left to right and mirrors it at the end, so positions here are written for
// one direction.
EntryTileGeometry entryTileGeometry(const QRect& row, Qt::LayoutDirection direction) {
  EntryTileGeometry g;
  g.card =
      QRect(row.left() + kTileCardInset, row.top(), row.width() - 2 * kTileCardInset, row.height() - kTileCardInset);
  const QRect& c = g.card;
  g.preview = c.adjusted(12, kTileRowsRoom, -12, -kTileRowsRoom);
  const int headerTop = c.top() + (kTileRowsRoom - kTileButtonSize) / 2;
  // QRect's bottom() and right() name the last pixel inside, hence the + 1 wherever an outer edge
  // is meant: for a top of 0 and a height of 100, bottom() is 99.
  const int bodyTop = c.bottom() + 1 - kTileRowsRoom + (kTileRowsRoom - kTileButtonSize) / 2;
  const QSize button(kTileButtonSize, kTileButtonSize);
  g.source = QRect(QPoint(c.left() + 6, headerTop), button);
  g.star = QRect(QPoint(c.right() + 1 - 6 - kTileButtonSize, headerTop), button);
  // Takes what is left between source and star; in a very narrow row the width stops at 0 instead
  // of turning negative.
  g.time =
      QRect(g.source.right() + 3, headerTop, std::max(0, g.star.left() - 4 - (g.source.right() + 3)), kTileButtonSize);
  g.clearOrDelete = QRect(QPoint(c.right() + 1 - 6 - kTileButtonSize, bodyTop), button);
  // The actions are placed from the outer edge inwards, and the chip below gets the room that
  // remains beside them.
  g.share = g.clearOrDelete.translated(-kTileButtonSize, 0);
  g.copy = g.share.translated(-kTileButtonSize, 0);
  const int chipHeight = kTileRowsRoom - 4;
  g.chip =
      QRect(c.left() + 2, c.bottom() + 1 - 2 - chipHeight, std::max(0, g.copy.left() - 4 - (c.left() + 2)), chipHeight);
  // The card is left out because it sits evenly in the row. A button 30 wide at 360 in a row of
  // 400 moves to 400 - 360 - 30 = 10.
  if (direction == Qt::RightToLeft) {
    for (QRect* r : {&g.preview, &g.source, &g.time, &g.star, &g.chip, &g.copy, &g.share, &g.clearOrDelete}) {
      *r = QStyle::visualRect(direction, row, *r);
    }
  }
  return g;
}

EntryTilePreview entryTilePreview(const ClipboardEntry& entry, const QString& imagesFolder) {
  EntryTilePreview preview;
  preview.previewText = previewText(entry);
  // The path stays empty when the entry has no picture or the folder is not known; paint() then
  // uses the failed state and asks for no decode.
  if (!entry.imageFileUtf8().isEmpty() && !imagesFolder.isEmpty()) {
    preview.imagePath = imagesFolder + u'/' + *entry.imageFile();
  }
  preview.appName = entry.appName();
  return preview;
}

// Context, look, scheme, texts and preview must be set, as they are used without a check. The
// image cache, the app icon and the picture opacity may be missing.
void HistoryEntryTile::paint(QPainter& painter, const QRect& row, const ClipboardEntry& entry,
                             const EntryTilePaintInputs& in) {
  const EntryTileContext& context = *in.context;
  const EntryTileLook& look = *in.look;
  const ColorScheme& scheme = *in.scheme;
  const EntryTileGeometry g = entryTileGeometry(row, in.direction);
  painter.save();
  // Multiplied and not replaced, so a fade the caller has already set on the painter still
  // applies.
  painter.setOpacity(painter.opacity() * look.opacity);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  // Card.
  const QRectF card = QRectF(g.card).adjusted(0.5, 0.5, -0.5, -0.5);
  // Painted before the card, which then covers its inner part. 97 / 3 is a whole-number division
  // and gives an alpha of 32.
  if (look.shadow) paintSoftShadow(painter, card, kTileCornerRadius, 3, QColor(0, 0, 0, 97 / 3), QPointF(0, 1.5));
  painter.setBrush(look.fill);
  // A pen draws half its width to either side of the path. Moving the path in by that half keeps
  // the outline inside the card: 1 pixel for a width of 2.
  const qreal half = look.outlineWidth / 2;
  painter.setPen(QPen(look.outline, look.outlineWidth));
  painter.drawRoundedRect(QRectF(g.card).adjusted(half, half, -half, -half), kTileCornerRadius - half,
                          kTileCornerRadius - half);

  // Preview.
  switch (entry.type()) {
    case ClipboardEntryType::files: {
      // At least one file is shown even with no columns set. Five files in three columns give
      // shown = 3, and the 2 left over are passed on as a count.
      const int shown = std::min<int>(entry.files().size(), std::max(1, context.fileColumns));
      FilePreviewStyle style{in.font,      primaryColorOf(scheme), textColorOf(scheme),
                             look.fill,    accentColorOf(scheme),  in.texts->history().file(),
                             in.direction, in.pixelRatio};
      FilePictureSource pictures;
      if (in.images) {
        pictures.lookup = [images = in.images](const QString& path, QSize size) {
          return images->image(path, size, ImageFit::contain);
        };
      }
      if (in.pictureOpacity) pictures.opacity = in.pictureOpacity;
      FileNameChips::paint(painter, g.preview, entry.files(), shown, context.tileTextWidth,
                           int(entry.files().size()) - shown, context.listChanging, style, pictures);
      break;
    }
    case ClipboardEntryType::image: {
      const QSize decode = ImageEntryPreview::decodeSize(g.preview, in.pixelRatio);
      // Without a cache or a path the failed state goes to the same paint call, so the preview
      // area is still drawn.
      const PreviewImageCache::Lookup lookup = in.images && !in.preview->imagePath.isEmpty()
                                                   ? in.images->image(in.preview->imagePath, decode, ImageFit::cover)
                                                   : PreviewImageCache::Lookup{PreviewImageCache::State::failed, {}};
      ImageEntryPreview::paint(painter, g.preview, lookup, context.dark, context.listChanging, accentColorOf(scheme),
                               in.pixelRatio);
      break;
    }
    case ClipboardEntryType::text: {
      const bool help = entry.id() < 0;
      const TextPreviewStyle style{in.font, help ? helpTextColorOf(scheme) : textColorOf(scheme), accentColorOf(scheme),
                                   QFontInfo(in.font).pixelSize() * in.lineHeight};
      TextEntryPreview::paint(painter, g.preview, in.preview->previewText, style, in.direction);
      break;
    }
  }

  // Header: source, relative time, star.
  const auto iconBox = [](const QRect& button, int size) {
    // center() names a pixel, whose middle lies half a pixel further: for a box 31 wide from 0 it
    // is 15, and the true middle is 15.5.
    return QRectF(button.center().x() + 0.5 - size / 2.0, button.center().y() + 0.5 - size / 2.0, size, size);
  };
  // While the list changes the kind glyph wins even if there is an app icon. Standing in for a
  // missing icon, the same glyph is drawn fainter.
  if (!look.kindChip && in.appIcon) {
    const QRectF box = iconBox(g.source, 18);
    in.appIcon->paint(&painter, box.toRect(), Qt::AlignCenter);
  } else {
    paintIcon(painter, iconBox(g.source, kTileIconSize), look.kindGlyph,
              look.kindChip ? look.kindColour : withAlpha(look.kindColour, 0.7), in.direction);
  }
  const QFont small = scaledFont(in.font, 0.86);
  painter.setFont(small);
  painter.setPen(context.secondaryColour.isValid() ? context.secondaryColour : secondaryTextColorOf(scheme));
  const QString ago = formatTimeAgo(*in.texts, entry.timestamp(), context.now);
  // The geometry is mirrored already: these texts start at the window's
  // reading start and are laid out in their own direction.
  const Qt::Alignment start = (in.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
  // Shortened with the font it is drawn in; measuring with the larger in.font would cut it too
  // early.
  drawTextLine(painter, g.time, QFontMetricsF(small).elidedText(ago, Qt::ElideRight, g.time.width()), start,
               textDirectionOf(ago, in.direction));
  if (look.showStar) paintIcon(painter, iconBox(g.star, kTileIconSize), look.star, look.starColour, in.direction);

  // Body: the app chip, the actions.
  if (look.chipOutline) {
    painter.setPen(QPen(withAlpha(textColorOf(scheme), 0.12), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(g.chip).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
  const QRect label = g.chip.adjusted(16, 0, -16, 0);
  painter.setFont(in.font);
  painter.setPen(primaryColorOf(scheme));
  const QStringList lines = wrapLines(look.chipLabel, in.font, label.width(), 2);
  const qreal lineHeight = QFontMetricsF(in.font).lineSpacing();
  // Centres the block of lines: two lines of 15 in a height of 40 start 5 below the top.
  const qreal top = label.top() + (label.height() - lineHeight * lines.size()) / 2;
  // Direction is found for each line by itself, since a label may mix scripts, while the alignment
  // follows the window.
  for (int i = 0; i < lines.size(); ++i) {
    drawTextLine(painter, QRectF(label.left(), top + i * lineHeight, label.width(), lineHeight), lines[i], start,
                 textDirectionOf(lines[i], in.direction));
  }
  // Just the icons are drawn here, in the boxes entryTileGeometry() gives; no click is handled.
  if (look.showActions) {
    const QColor icon = secondaryTextColorOf(scheme);
    paintIcon(painter, iconBox(g.copy, kTileIconSize), IconGlyph::Copy, icon, in.direction);
    paintIcon(painter, iconBox(g.share, kTileIconSize), IconGlyph::Share, icon, in.direction);
    paintIcon(painter, iconBox(g.clearOrDelete, kTileIconSize), look.clearOrDelete, icon, in.direction);
  }
  painter.restore();
}

}  // namespace quorvane
