/*
 * Builds two pages that share one pattern: a SettingsPageFrame fills the page, and content widgets
 * are added to it. AboutPage keeps its frame for life but makes a fresh body in build(), once at
 * construction and again on each language change, while resizeEvent() fits the logo to the width.
 * Its licences button hands a new LicencesPage to services_.push, with a closure that leads back
 * through services_.back. LicencesPage lists builtComponents() as rows, and a click on a row loads
 * that component's text into the box below by index.
 */
#include "screens/about/about_page.h"

#include "i18n/language_settings.h"
#include "screens/about/flow_row.h"
#include "screens/about/licences.h"
#include "screens/about/maker_info.h"
#include "screens/common/app_logo.h"
#include "screens/common/page_frames.h"
#include "screens/common/screen_theme.h"
#include "screens/common/text_button.h"
#include "screens/settings/links.h"
#include "screens/settings/setting_rows.h"

#include <QDate>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quorvane {
namespace {

// Both the size given to AppLogo and the upper limit in resizeEvent(). It must stay at 64 or more,
// since std::clamp needs its lower bound not to exceed its upper one.
constexpr int kLogoSize = 256;

// The label starts without a parent and gets one when its layout is installed or adds it. Word
// wrap lets a long translation grow in height instead of widening the column.
RoleLabel* paragraph(const QString& text, const TextStyle& style, RoleLabel::Role role) {
  auto* label = new RoleLabel(text, role);
  label->setFont(style.font);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  return label;
}

// `context` supplies the theme colours and is also the receiver of the connection, so the click
// handler is dropped when it is destroyed. The url is captured by value because the handler runs
// long after this call.
TextButton* linkButton(const QString& text, const QUrl& url, QWidget* context) {
  auto* button = new TextButton(text);
  button->setColors(primaryColorOf(themeColorsOf(context)));
  button->setToolTip(url.toDisplayString());
  QObject::connect(button, &QAbstractButton::clicked, context, [context, url] { openLink(context, url); });
  return button;
}

}  // namespace

// The year goes in first and the name second, so a "%" sequence inside the name is never taken for
// a place marker.
QString makerLine(int year) { return QStringLiteral("© %1 %2").arg(year).arg(makerName()); }

AboutPage::AboutPage(SettingsPageServices services, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      frame_(new SettingsPageFrame(currentAppTexts()->about().about())) {
  setObjectName(QStringLiteral("aboutPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  connect(frame_, &SettingsPageFrame::backRequested, this, [this] {
    // The callback may be unset, so it is tested at the time of the click.
    if (services_.back) services_.back();
  });
  build();
  // The labels hold copies of the translated strings, so a new language needs the whole body built
  // again.
  connect(&languageSettings(), &LanguageSettings::languageChanged, this, [this] { build(); });
}

void AboutPage::build() {
  const auto texts = currentAppTexts();
  frame_->setTitle(texts->about().about());
  // Deletion waits for the event loop, as build() also runs inside a signal handler. The member
  // pointers below are replaced at once, so a label or button fetched through a getter before a
  // language change must not be kept.
  if (body_) body_->deleteLater();
  legal_.clear();
  body_ = new QWidget;
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Texts take the column's width and wrap, centred; the logo and the
  // button keep their own width, centred.
  const auto add = [&](QWidget* w, int gapAfter) {
    // An empty alignment makes the layout stretch the widget over the full width, which the
    // wrapped labels need. AppLogo and TextButton are not QLabels and so take the centred branch.
    const bool text = qobject_cast<QLabel*>(w) != nullptr;
    column->addWidget(w, 0, text ? Qt::Alignment() : Qt::AlignHCenter);
    if (gapAfter > 0) column->addSpacing(gapAfter);
  };
  column->addSpacing(20);
  logo_ = new AppLogo(kLogoSize);
  logo_->setFixedSize(kLogoSize, kLogoSize);
  add(logo_, 20);
  auto* name = paragraph(QStringLiteral("Quorvane"), titleTextStyleOf(this), RoleLabel::Role::Text);
  add(name, 4);
  const TextStyle secondary = secondaryTextStyleOf(this);
  add(paragraph(texts->about().tagline(), secondary, RoleLabel::Role::Secondary), 20);
  // The label exists even without a version, so versionLine() has something to return. Hidden, it
  // takes no room in the layout, and the gap after it is 0, so no hole is left.
  version_ = paragraph(services_.version ? texts->about().version(*services_.version) : QString(),
                       bodyTextStyleOf(this), RoleLabel::Role::Muted);
  version_->setObjectName(QStringLiteral("aboutVersion"));
  version_->setVisible(services_.version.has_value());
  add(version_, 0);
  maker_ = paragraph(makerLine(QDate::currentDate().year()), bodyTextStyleOf(this), RoleLabel::Role::Text);
  add(maker_, 10);
  makerButton_ = linkButton(makerDomain(), makerHomepageUrl(), this);
  add(makerButton_, 20);
  auto* aboutText = paragraph(texts->about().aboutText(), secondary, RoleLabel::Role::Secondary);
  column->addWidget(aboutText);
  column->addSpacing(20);
  auto* availability = paragraph(texts->about().availability(), secondary, RoleLabel::Role::Secondary);
  column->addWidget(availability);
  column->addSpacing(40);

  // 8 pixels between the buttons and 5 between lines once they wrap.
  auto* buttons = new FlowRow(8, 5);
  auto* licences = new TextButton(texts->about().licences());
  licences->setColors(primaryColorOf(themeColorsOf(this)));
  connect(licences, &QAbstractButton::clicked, this, [this] {
    if (!services_.push) return;
    // The closure may outlive this page, so it holds a QPointer, which turns null when the page is
    // destroyed. The licences page is created only after push is known to be set, because it has
    // no parent here to own it.
    QPointer<AboutPage> self(this);
    services_.push(new LicencesPage([self] {
      if (self && self->services_.back) self->services_.back();
    }));
  });
  buttons->addWidget(licences);
  TextButton* terms = linkButton(texts->about().termsOfUse(), termsOfUseUrl(), this);
  buttons->addWidget(terms);
  TextButton* privacy = linkButton(texts->about().privacyPolicy(), privacyPolicyUrl(), this);
  buttons->addWidget(privacy);
  legal_ = {licences, terms, privacy};
  column->addWidget(buttons);
  column->addSpacing(40);
  frame_->addChild(body_);
}

void AboutPage::resizeEvent(QResizeEvent* event) {
  // The logo is 256 wide where the column has room for it, smaller in a
  // narrow panel.
  if (logo_) {
    // The space inside both side paddings, less 8. A room of 180 gives a logo of 180, a room of 40
    // is raised to 64, and a room of 500 is held at 256.
    const int room = width() - 2 * settingsPageSidePadding(width()) - 8;
    const int side = std::clamp(room, 64, kLogoSize);
    logo_->setFixedSize(side, side);
  }
  QWidget::resizeEvent(event);
}

LicencesPage::LicencesPage(std::function<void()> back, QWidget* parent)
    : QWidget(parent), frame_(new SettingsPageFrame(currentAppTexts()->about().licences())) {
  setObjectName(QStringLiteral("licencesPage"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  connect(frame_, &SettingsPageFrame::backRequested, this, [back] {
    if (back) back();
  });
  auto* list = new SettingsSection(currentAppTexts()->about().licences());
  const QList<BuiltComponent> components = builtComponents();
  for (int i = 0; i < components.size(); ++i) {
    const BuiltComponent& c = components[i];
    // An empty version leaves the name alone, without a trailing space.
    auto* row = new SettingRow(IconGlyph::Info, c.version.isEmpty() ? c.name : c.name + QLatin1Char(' ') + c.version);
    row->setSubtitle(c.licence);
    // The row keeps its index rather than the component, so builtComponents() must return the same
    // order on every call.
    row->setAction([this, i] { showLicence(i); });
    list->addRow(row);
    entries_.append(row);
  }
  frame_->addChild(list);
  auto* card = new SettingsSection({});
  textTitle_ = new RoleLabel({}, RoleLabel::Role::Secondary);
  textTitle_->setContentsMargins(15, 0, 15, 0);
  card->addRow(textTitle_);
  text_ = new QPlainTextEdit;
  text_->setReadOnly(true);
  text_->setFrameShape(QFrame::NoFrame);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Room for 18 lines of text. The fixed font has to be set first, since the height comes from its
  // metrics.
  text_->setMinimumHeight(text_->fontMetrics().height() * 18);
  text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text_->viewport()->setAutoFillBackground(false);
  text_->document()->setDocumentMargin(12);
  card->addRow(text_);
  frame_->addChild(card);
  // Opens on the first component. This must follow the creation of textTitle_ and text_, which
  // showLicence() writes to.
  showLicence(0);
}

// Reads the file again on each call. An index out of range leaves the shown text as it was, and a
// component without an installed text gets a translated message in its place.
void LicencesPage::showLicence(int index) {
  const QList<BuiltComponent> components = builtComponents();
  if (index < 0 || index >= components.size()) return;
  const BuiltComponent& c = components[index];
  textTitle_->setText(c.name + QStringLiteral(" — ") + c.licence);
  const QString text = installedLicenceText(c);
  text_->setPlainText(text.isEmpty() ? currentAppTexts()->about().licenceTextMissing() : text);
}

// This is the translated message when no licence text was found.
QString LicencesPage::shownText() const { return text_->toPlainText(); }

}  // namespace quorvane
