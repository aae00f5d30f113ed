#pragma once

// One tile of the history list, drawn by the list's delegate: a card with
// the entry's preview, a header row (source-app icon, relative time,
// favourite star) and a body row (source-app chip and, on hover, the copy,
// share and clear-or-delete actions). Help entries (id < 0) take no actions.

#include "app/theme.h"
#include "history/clipboard_entry.h"
#include "i18n/app_texts.h"
#include "screens/common/icons.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPainter;

namespace quorvane {

class PreviewImageCache;

// Page-level values every tile gets.
struct EntryTileContext {
  QDateTime now;              // refreshed every 30 s by the page
  bool listChanging = false;  // hover actions hidden while set
  int tileTextWidth = 80;     // "w" of the history screen
  int fileColumns = 1;
  qreal bodyFontSize = 14;
  QColor secondaryColour;
  std::optional<qint64> currentId;  // the clipboard state's historyId
  bool appFilterSet = false, typeFilterSet = false;
  QString imagesFolder;  // to resolve ClipboardEntry::imageFile
  bool dark = false;
};

// What a tile looks like in its present state; worked out apart from the
// painting so that it can be checked state by state.
struct EntryTileLook {
  QColor fill;
  QColor outline;
  qreal outlineWidth = 1;
  bool shadow = false;  // elevation while hover is allowed
  qreal opacity = 1;    // 0.5 while dragged out
  // Header: the source app's icon, or while the list changes the kind chip.
  bool kindChip = false;
  IconGlyph kindGlyph = IconGlyph::KindText;
  QColor kindColour;
  bool showStar = false;
  IconGlyph star = IconGlyph::FavouriteOff;
  QColor starColour;
  QString starTooltip;
  // Body.
  QString chipLabel;
  bool chipOutline = false;
  bool showActions = false;
  IconGlyph clearOrDelete = IconGlyph::Delete;
  QString clearOrDeleteTooltip;
};

struct EntryTileState {
  bool hovered = false;
  bool draggingOut = false;
};

// An entry counts as cut when its text is exactly the capture limit long.
inline constexpr qsizetype kCapturedTextLimit = 1'048'576;
bool isCutEntry(const ClipboardEntry& entry);
IconGlyph kindGlyphOf(const ClipboardEntry& entry);

EntryTileLook entryTileLook(const ClipboardEntry& entry, const EntryTileContext& context, const EntryTileState& state,
                            const ColorScheme& scheme, const AppTexts& texts);

// Where the parts of a tile are. `row` is the full row: the card leaves 8
// pixels left, right and below. Mirrored for right-to-left.
struct EntryTileGeometry {
  QRect card;
  QRect preview;
  QRect source;  // the app icon, or the kind chip
  QRect time;
  QRect star;
  QRect chip;
  QRect copy, share, clearOrDelete;
};

inline constexpr int kTileCardInset = 8;
inline constexpr int kTileRowsRoom = 38;    // above and below the preview
inline constexpr int kTileButtonSize = 28;  // a compact icon button
inline constexpr int kTileIconSize = 16;
inline constexpr int kTileCornerRadius = 12;

// The full height of a row: the card (the preview's box of tileTextWidth and
// room for the two rows) and the space below it.
int entryTileHeight(const EntryTileContext& context);
EntryTileGeometry entryTileGeometry(const QRect& row, Qt::LayoutDirection direction);

// The values a tile shows that come from its entry alone, kept per entry and
// worked out again only when the entry's text, app name or image changes.
struct EntryTilePreview {
  QString previewText;
  QString imagePath;  // empty without an image
  QString appName;    // empty when the entry has none
};
EntryTilePreview entryTilePreview(const ClipboardEntry& entry, const QString& imagesFolder);

// What painting needs besides the entry.
struct EntryTilePaintInputs {
  const EntryTileContext* context = nullptr;
  const EntryTileLook* look = nullptr;
  const EntryTilePreview* preview = nullptr;
  const AppTexts* texts = nullptr;
  const ColorScheme* scheme = nullptr;
  std::optional<QIcon> appIcon;
  PreviewImageCache* images = nullptr;
  // How far each file picture has faded in, 0..1.
  std::function<qreal(const QString& path)> pictureOpacity;
  QFont font;              // the body font at the context's size
  qreal lineHeight = 1.4;  // of the body text style
  qreal pixelRatio = 1;
  Qt::LayoutDirection direction = Qt::LeftToRight;
};

class HistoryEntryTile {
 public:
  static void paint(QPainter& painter, const QRect& row, const ClipboardEntry& entry,
                    const EntryTilePaintInputs& inputs);
};

}  // namespace quorvane
