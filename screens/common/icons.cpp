/*
 * Draws the screens' icons from one table, indexed by the enum value, that names a font glyph or
 * an SVG drawing for each meaning. All drawing ends in paintIcon: iconPixmap points it at a
 * transparent pixmap, and the engine behind iconOf calls one or the other for the size and mode
 * asked of it. An engine keeps the colours and direction it was made with, so a change of theme or
 * direction needs a new icon. The resources and the font are loaded on first use, once.
 */
#include "screens/common/icons.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <array>

// The resources live in a static library: bring them in before first use.
static void initResources() {
  static const bool done = [] {
    // The macro cannot be used inside a namespace, so this function has to stay at global scope.
    Q_INIT_RESOURCE(screens);
    return true;
  }();
  (void)done;
}

namespace quorvane {
namespace {

// How a meaning is drawn. `designPoint` is the code point the design names
// for it (kept for reference: the design's own icon fonts are not on Linux);
// `codePoint` is the glyph of the same meaning in Debian's Material Icons
// font, or 0 when our own drawing `svg` stands in for it.
struct GlyphSpec {
  IconGlyph glyph;
  char32_t designPoint;
  // Looked at first: while it is not 0, paintIcon draws the font glyph and ignores `svg`.
  char32_t codePoint;
  const char* svg;
  // Back and ArrowLeft share code point 0xE5C4, but only Back sets this, so ArrowLeft keeps
  // pointing left in right-to-left layouts.
  bool mirrorsInRtl;
};

// The one mapping table of the screens' icons.
constexpr std::array<GlyphSpec, static_cast<size_t>(IconGlyph::Count_)> kGlyphs{{
    {IconGlyph::Drop, 0xE050, 0xF090 /* download */, nullptr, false},
    {IconGlyph::Close, 0xE16A, 0xE5CD /* close */, nullptr, false},
    {IconGlyph::ArrowUp, 0xE0A0, 0xE5D8 /* arrow_upward */, nullptr, false},
    {IconGlyph::Menu, 0xE3DC, 0xE5D2 /* menu */, nullptr, false},
    {IconGlyph::ClearClipboard, 0xE904, 0xE16C /* delete_sweep */, nullptr, false},
    {IconGlyph::Settings, 0xE57F, 0xE8B8 /* settings */, nullptr, false},
    {IconGlyph::About, 0xE30B, 0xE8FD /* help_outline */, nullptr, true},
    {IconGlyph::KeepOnTopOn, 0xF0403, 0xF10D /* push_pin */, nullptr, false},
    {IconGlyph::KeepOnTopOff, 0xF0931, 0, ":/quorvane/icons/keep_on_top_off.svg", false},
    {IconGlyph::Filters, 0xF1542, 0xEF4F /* filter_alt */, nullptr, false},
    {IconGlyph::Favourite, 0xE25B, 0xE87D /* favorite */, nullptr, false},
    {IconGlyph::FavouriteOff, 0xE25C, 0xE87E /* favorite_border */, nullptr, false},
    {IconGlyph::KindText, 0xE649, 0xF1C6 /* text_snippet */, nullptr, false},
    {IconGlyph::KindImage, 0xF120, 0xE3F4 /* image */, nullptr, false},
    {IconGlyph::KindFiles, 0xF0A11, 0xE173 /* file_copy */, nullptr, false},
    {IconGlyph::Help, 0xE33D, 0xE90F /* lightbulb_outline */, nullptr, false},
    {IconGlyph::Cut, 0xF02A0, 0xE14E /* content_cut */, nullptr, false},
    {IconGlyph::Copy, 0xE190, 0xE14D /* content_copy */, nullptr, false},
    {IconGlyph::Share, 0xF0497, 0xE80D /* share */, nullptr, false},
    {IconGlyph::Delete, 0xF0A7A, 0xE92E /* delete_outline */, nullptr, false},
    {IconGlyph::BrokenImage, 0xE0E1, 0xE3AD /* broken_image */, nullptr, false},
    {IconGlyph::Folder, 0xF091, 0xE2C7 /* folder */, nullptr, false},
    {IconGlyph::File, 0, 0xE24D /* insert_drive_file */, nullptr, false},
    {IconGlyph::Search, 0xE567, 0xE8B6 /* search */, nullptr, false},
    {IconGlyph::Notice, 0, 0xE88F /* info_outline */, nullptr, false},
    {IconGlyph::DropDown, 0, 0xE5C5 /* arrow_drop_down */, nullptr, false},
    {IconGlyph::Check, 0, 0xE5CA /* check */, nullptr, false},
    {IconGlyph::LogoFallback, 0, 0xE14F /* content_paste */, nullptr, false},
    {IconGlyph::Back, 0, 0xE5C4 /* arrow_back */, nullptr, true},
    {IconGlyph::Language, 0, 0xE894 /* language */, nullptr, false},
    {IconGlyph::Palette, 0, 0xE40A /* palette */, nullptr, false},
    {IconGlyph::ThemeLight, 0, 0xE518 /* light_mode */, nullptr, false},
    {IconGlyph::ThemeSystem, 0, 0xE1AB /* brightness_auto */, nullptr, false},
    {IconGlyph::ThemeDark, 0, 0xE51C /* dark_mode */, nullptr, false},
    {IconGlyph::ArrowLeft, 0, 0xE5C4 /* arrow_back */, nullptr, false},
    {IconGlyph::ArrowRight, 0, 0xE5C8 /* arrow_forward */, nullptr, false},
    {IconGlyph::SideLeft, 0, 0xE00D /* align_horizontal_left */, nullptr, false},
    {IconGlyph::SideRight, 0, 0xE010 /* align_horizontal_right */, nullptr, false},
    {IconGlyph::Animation, 0, 0xE71C /* animation */, nullptr, false},
    {IconGlyph::MouseEdge, 0, 0xE323 /* mouse */, nullptr, false},
    {IconGlyph::Notifications, 0, 0xE7F4 /* notifications */, nullptr, false},
    {IconGlyph::Sound, 0, 0xE050 /* volume_up */, nullptr, true},
    {IconGlyph::PlainText, 0, 0xE262 /* text_fields */, nullptr, false},
    {IconGlyph::IgnoreImages, 0, 0xF022 /* hide_image */, nullptr, false},
    {IconGlyph::IgnoreFiles, 0, 0xE24D /* insert_drive_file */, nullptr, false},
    {IconGlyph::HistoryLimit, 0, 0xE889 /* history */, nullptr, false},
    {IconGlyph::Keyboard, 0, 0xE312 /* keyboard */, nullptr, false},
    {IconGlyph::Lock, 0, 0xE897 /* lock */, nullptr, false},
    {IconGlyph::Autostart, 0, 0xE8AC /* power_settings_new */, nullptr, false},
    {IconGlyph::Feedback, 0, 0xE87F /* feedback */, nullptr, true},
    {IconGlyph::Homepage, 0, 0xE88A /* home */, nullptr, false},
    {IconGlyph::Info, 0, 0xE88E /* info */, nullptr, false},
    {IconGlyph::Translate, 0, 0xE8E2 /* translate */, nullptr, false},
    {IconGlyph::CheckBox, 0, 0xE834 /* check_box */, nullptr, false},
    {IconGlyph::CheckBoxBlank, 0, 0xE835 /* check_box_outline_blank */, nullptr, false},
    {IconGlyph::RadioOn, 0, 0xE837 /* radio_button_checked */, nullptr, false},
    {IconGlyph::RadioOff, 0, 0xE836 /* radio_button_unchecked */, nullptr, false},
    {IconGlyph::OpenExternal, 0, 0xE89E /* open_in_new */, nullptr, true},
    {IconGlyph::ChevronForward, 0, 0xE5CC /* chevron_right */, nullptr, true},
    {IconGlyph::Warning, 0, 0xE002 /* warning */, nullptr, false},
}};

// The array's size comes from Count_, so a forgotten row leaves a zeroed last row whose glyph
// reads as Drop. That differs from its index, and the build stops.
constexpr bool tableInOrder() {
  for (size_t i = 0; i < kGlyphs.size(); ++i) {
    if (static_cast<size_t>(kGlyphs[i].glyph) != i) return false;
  }
  return true;
}
static_assert(tableInOrder(), "kGlyphs lists every IconGlyph once, in the enum's order");

// A plain index without a search, which is valid because the table order is checked at compile
// time. Count_ must not be passed: it would read one past the end.
const GlyphSpec& specOf(IconGlyph glyph) { return kGlyphs[static_cast<size_t>(glyph)]; }

// Holds only the recipe, no cached pixmap, so each request is drawn afresh at its own size.
class GlyphIconEngine : public QIconEngine {
 public:
  GlyphIconEngine(IconGlyph glyph, QColor color, QColor disabled, Qt::LayoutDirection direction)
      : glyph_(glyph), color_(color), disabled_(disabled), direction_(direction) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    paintIcon(*painter, rect, glyph_, colorFor(mode), direction_);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  // The result is a square of the smaller side, not padded to `size`: 24 by 32 at scale 2 gives 48
  // by 48 pixels.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
    return iconPixmap(glyph_, qMin(size.width(), size.height()), colorFor(mode), scale, direction_);
  }
  // QIcon clones its engine when a shared icon is detached; the members are plain values, so the
  // copy constructor is enough.
  QIconEngine* clone() const override { return new GlyphIconEngine(*this); }

 private:
  // Active and Selected look the same as Normal; only Disabled changes the colour.
  QColor colorFor(QIcon::Mode mode) const {
    if (mode != QIcon::Disabled) return color_;
    if (disabled_.isValid()) return disabled_;
    QColor c = color_;
    // This replaces the colour's own alpha and does not multiply it: a colour at 0.5 ends at 0.38,
    // not 0.19.
    c.setAlphaF(0.38f);
    return c;
  }

  IconGlyph glyph_;
  QColor color_, disabled_;
  Qt::LayoutDirection direction_;
};

}  // namespace

// The outcome is kept for the life of the process, so a failed load gives an empty name from then
// on and is not retried.
QString iconFontFamily() {
  static const QString family = [] {
    initResources();
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/quorvane/fonts/MaterialIcons-Regular.ttf"));
    // addApplicationFont returns -1 on failure.
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? QString() : families.first();
  }();
  return family;
}

QFont iconFont(qreal pixelSize) {
  QFont font(iconFontFamily());
  // setPixelSize needs a value above 0, so tiny sizes are raised to 1; 23.6 becomes 24.
  font.setPixelSize(qMax(1, qRound(pixelSize)));
  // Without this, a code point the font lacks could be drawn with some other font's glyph.
  font.setStyleStrategy(QFont::NoFontMerging);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

char32_t iconCodePoint(IconGlyph glyph) { return specOf(glyph).codePoint; }

bool iconMirrorsInRtl(IconGlyph glyph) { return specOf(glyph).mirrorsInRtl; }

// Fits a square into the box, flips the painter if the glyph mirrors, then draws text or a tinted
// image into that square.
void paintIcon(QPainter& painter, const QRectF& box, IconGlyph glyph, const QColor& color,
               Qt::LayoutDirection direction) {
  const GlyphSpec& spec = specOf(glyph);
  const qreal side = qMin(box.width(), box.height());
  if (side <= 0) return;
  // A box of 40 by 24 at the origin gives side 24 and a square at x 8, y 0.
  const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
  // Hints, pen, font and the flip below are undone by the restore at the end, so callers get their
  // painter back unchanged.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (spec.mirrorsInRtl && direction == Qt::RightToLeft) {
    // Flips about the square's centre, so the icon stays in place: with the centre at x 20, a
    // point at 8 lands on 32.
    painter.translate(square.center());
    painter.scale(-1, 1);
    painter.translate(-square.center());
  }
  if (spec.codePoint != 0) {
    painter.setFont(iconFont(side));
    painter.setPen(color);
    const char32_t cp = spec.codePoint;
    painter.drawText(square, Qt::AlignCenter, QString::fromUcs4(&cp, 1));
  } else if (spec.svg) {
    initResources();
    // Draw the monochrome drawing at the device's resolution, then take its
    // shape in the wanted colour.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A side of 20 at ratio 1.5 gives 30 pixels. The minimum of 1 avoids a null image, which could
    // not be painted on.
    const QSize pixels = (square.size() * ratio).toSize().expandedTo(QSize(1, 1));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      // The block ends this painter before the image is changed and drawn below.
      QPainter p(&image);
      QSvgRenderer renderer{QString::fromLatin1(spec.svg)};
      renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
      // SourceIn keeps the new colour only in proportion to the alpha already there: empty pixels
      // stay empty, soft edges stay soft, and the drawing's own colours vanish.
      p.setCompositionMode(QPainter::CompositionMode_SourceIn);
      p.fillRect(image.rect(), color);
    }
    // Set only after painting, so the code above could work in plain pixels.
    image.setDevicePixelRatio(ratio);
    painter.drawImage(square, image);
  }
  painter.restore();
}

QPixmap iconPixmap(IconGlyph glyph, int size, const QColor& color, qreal pixelRatio, Qt::LayoutDirection direction) {
  const int pixels = qMax(1, qRound(size * pixelRatio));
  QPixmap pixmap(pixels, pixels);
  // Set before the painter opens, so painting uses logical units: size 24 at ratio 1.5 has 36
  // pixels a side but is still drawn as 0 to 24.
  pixmap.setDevicePixelRatio(pixelRatio);
  // A new pixmap's content is undefined until it is filled.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintIcon(painter, QRectF(0, 0, size, size), glyph, color, direction);
  return pixmap;
}

QIcon iconOf(IconGlyph glyph, const QColor& color, Qt::LayoutDirection direction, QColor disabled) {
  // The QIcon takes ownership of the engine.
  return QIcon(new GlyphIconEngine(glyph, color, disabled, direction));
}

}  // namespace quorvane
