/*
 * Builds the About page once, in the constructor: a header card with icon, wordmark, version chips
 * and two buttons, then a row of feature cards and a credits card, all inside a scroll page. The
 * helpers above the class return widgets without a parent, which the layouts adopt as they are
 * added. Clicks lead to the clipboard, to the web site or to a popup holding a bundled document.
 * The custom-painted widgets resolve their colours on each paint, so they follow a change of the
 * desktop's look.
 */
#include "ui/settings/about_settings_tab.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "state/app_state.h"
#include "ui/kit/appearance.h"
#include "ui/kit/brand_rule_view.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring_push_button.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/symbol_image.h"
#include "ui/mainwindow/glim_wordmark.h"
#include "ui/popup/glim_popup_window_controller.h"
#include "ui/settings/about_texts.h"
#include "ui/settings/settings_controls.h"

namespace glimra {

namespace {

// The header card wears the glass chrome.
class GlassCard : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGlass(painter, GlassShape::chrome(QRectF(rect()), 18), appearanceOf(*this));
  }
};

// The application's icon with a soft shadow below it.
class AppIconBadge : public QWidget {
 public:
  // The icon fills the upper 76x76 square. The other 16 pixels of height are for the shadow, whose
  // largest layer is shifted down by 8 and so ends at 84 of 92.
  explicit AppIconBadge(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(76, 92); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, 76, 76);
    QColor shadow = Color::themeInk().resolved(appearanceOf(*this));
    // Imitates a blur with seven stacked rounded squares, inset by 0, 2, and so on up to 12
    // pixels. Each has an alpha of about 0.036; where all seven overlap they add up to about 0.22,
    // and towards the edge fewer layers overlap, so the shadow fades out.
    for (int ring = 14; ring > 0; ring -= 2) {
      shadow.setAlphaF(0.25f / 7.0f);
      QPainterPath blur;
      blur.addRoundedRect(box.translated(0, 8).adjusted(14 - ring, 14 - ring, ring - 14, ring - 14),
                          18, 18);
      painter.fillPath(blur, shadow);
    }
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
      icon.paint(&painter, box.toRect());
      return;
    }
    // Without an installed icon, the brand's colours stand in for it.
    QPainterPath tile;
    tile.addRoundedRect(box.adjusted(4, 4, -4, -4), 16, 16);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, Color::cmyMagenta().resolved(appearanceOf(*this)));
    gradient.setColorAt(1, Color::cmyCyan().resolved(appearanceOf(*this)));
    painter.fillPath(tile, gradient);
  }
};

// The returned chip has no parent until the caller puts it in a layout. The tint colours the
// symbol, the fill and the outline alike, at different opacities.
QWidget* makeChip(const QString& symbol, const Color& tint, const QString& text) {
  class Chip : public QWidget {
   public:
    explicit Chip(Color tint) : tint_(std::move(tint)) {}

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      // The outline is 0.5 wide and centred on its path, so a quarter-pixel inset keeps all of it
      // inside the widget.
      const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
      QPainterPath capsule;
      // A radius of half the height makes the ends semicircles: a chip 24 high gives a box of 23.5
      // and a radius of 11.75.
      capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
      const Appearance look = appearanceOf(*this);
      painter.fillPath(capsule, tint_.withOpacity(0.12).resolved(look));
      painter.setPen(QPen(tint_.withOpacity(0.35).resolved(look), 0.5));
      painter.drawPath(capsule);
    }

   private:
    Color tint_;
  };
  auto* chip = new Chip(tint);
  auto* row = new QHBoxLayout(chip);
  row->setContentsMargins(10, 4, 10, 4);
  row->setSpacing(6);
  row->addWidget(new SymbolView(symbol, 9, tint, chip));
  row->addWidget(makeLabel(text, monoFont(11, QFont::DemiBold), Color::primary(0.85), false, chip));
  return chip;
}

QWidget* makeFeatureCard(const QString& symbol, const Color& tint, const QString& title,
                         const QString& text) {
  auto* card = new SettingsCard(12, 0.6);
  auto* stack = new QVBoxLayout(card);
  stack->setContentsMargins(12, 12, 12, 12);
  stack->setSpacing(5);
  stack->addWidget(new SymbolView(symbol, 16, tint, card));
  stack->addWidget(
      makeLabel(title, systemFont(13, QFont::DemiBold), Color::primary(0.85), false, card));
  stack->addWidget(
      makeLabel(text, systemFont(11, QFont::Normal), Color::primary(0.55), true, card));
  // Cards in one row share a height, so the spare room in a card with less text goes below it and
  // the symbols and titles stay level.
  stack->addStretch(1);
  return card;
}

QPushButton* makeTextButton(const QString& text, const QString& symbol) {
  auto* button = new QPushButton(text);
  button->setFont(systemFont(12, QFont::Medium));
  button->setIcon(symbolIcon(symbol));
  return button;
}

}  // namespace

// Both buttons are created before any layout exists and get their parent when their row joins the
// header card. The web site button shows only the host part of the address, while its click opens
// the whole address. The state is kept as a reference and must outlive the tab.
AboutSettingsTab::AboutSettingsTab(AppState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      copyVersion_(makeTextButton(QStringLiteral("Copy version"), QStringLiteral("doc.on.doc"))),
      webSite_(makeTextButton(QUrl(QString::fromLatin1(kProductWebSite)).host(),
                              QStringLiteral("globe"))) {
  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setSpacing(16);

  auto* header = new GlassCard;
  auto* headerStack = new QVBoxLayout(header);
  headerStack->setContentsMargins(24, 18, 24, 18);
  headerStack->setSpacing(10);
  headerStack->addWidget(new AppIconBadge(header), 0, Qt::AlignHCenter);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(6);
  auto* wordmark = new GlimWordmark(QSizeF(150, 42), header);
  // The fixed size matches the size passed to the constructor, so the layout can neither stretch
  // nor squeeze the wordmark.
  wordmark->setFixedSize(150, 42);
  titles->addWidget(wordmark, 0, Qt::AlignHCenter);
  titles->addWidget(makeLabel(QStringLiteral("Print and cut for the Vavud RevOdu S1"),
                              systemFont(13, QFont::Normal), Color::primary(0.55), false, header),
                    0, Qt::AlignHCenter);
  headerStack->addLayout(titles);
  auto* chips = new QHBoxLayout;
  chips->setSpacing(10);
  // Equal stretches before and after the chips keep them centred at any width; the button row
  // below does the same.
  chips->addStretch(1);
  chips->addWidget(makeChip(QStringLiteral("tag.fill"), Color::cmyMagenta(),
                            aboutVersionString(currentVersion())));
  chips->addWidget(makeChip(QStringLiteral("hammer.fill"), Color::cmyCyan(),
                            QStringLiteral("build ") + aboutBuildString(currentBuild())));
  chips->addStretch(1);
  headerStack->addLayout(chips);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch(1);
  buttons->addWidget(copyVersion_);
  buttons->addWidget(webSite_);
  buttons->addStretch(1);
  headerStack->addLayout(buttons);
  stack->addWidget(header);

  auto* features = new QHBoxLayout;
  features->setSpacing(10);
  features->addWidget(makeFeatureCard(
      QStringLiteral("scissors"), Color::cmyMagenta(), QStringLiteral("Kiss + Perf"),
      QStringLiteral("Per-sticker cut type with shared sheet pressure.")));
  features->addWidget(makeFeatureCard(
      QStringLiteral("square.grid.2x2"), Color::cmyCyan(), QStringLiteral("Auto-pack"),
      QStringLiteral("Maximal-rectangles packer with rotation and edge insets.")));
  features->addWidget(makeFeatureCard(
      QStringLiteral("wand.and.stars"), Color::signalOrange(), QStringLiteral("Auto-trace"),
      QStringLiteral("Raster contour traces with editable Bezier paths.")));
  stack->addLayout(features);

  auto* credits = new SettingsCard(14, 0.55);
  auto* creditStack = new QVBoxLayout(credits);
  creditStack->setContentsMargins(14, 14, 14, 14);
  creditStack->setSpacing(10);
  QFont heading = monoFont(10, QFont::DemiBold);
  heading.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  creditStack->addWidget(
      makeLabel(QStringLiteral("CREDITS"), heading, Color::cmyMagenta(), false, credits));
  // One row of the credits: the label on the left, the value as button text, then the title and
  // resource of the popup it opens. The resource has no extension, because the markdown flag picks
  // it: "License" with true reads ":/License.md", "FontLicense" with false reads
  // ":/FontLicense.txt".
  struct Credit {
    QString label;
    QString value;
    QString title;
    QString resource;
    bool markdown;
  };
  // Labels must differ from one another, as they become the object names creditButton searches
  // for. "License" and "Licenses" do not clash, since the whole name is compared.
  const std::vector<Credit> rows{
      {QStringLiteral("Fonts"), QStringLiteral("SIL Open Font License"),
       QStringLiteral("Font Licenses"), QStringLiteral("FontLicense"), false},
      {QStringLiteral("License"), QStringLiteral("Glimra License"),
       QStringLiteral("Glimra License"), QStringLiteral("License"), true},
      {QStringLiteral("Licenses"), QStringLiteral("Third-party notices"),
       QStringLiteral("Third-Party Notices"), QStringLiteral("ThirdPartyNotices"), false},
  };
  for (const Credit& credit : rows) {
    auto* row = new QHBoxLayout;
    QLabel* label = makeLabel(credit.label, systemFont(11, QFont::Normal), Color::primary(0.55),
                              false, credits);
    // One width for all labels lines the buttons up in a column.
    label->setFixedWidth(120);
    row->addWidget(label);
    auto* action = new FocusRingPushButton(credit.value + QStringLiteral("  \u203A"), credits);
    // Named after the label, so a lookup does not depend on the button text with its added arrow.
    action->setObjectName(credit.label);
    action->setFlat(true);
    action->setFont(systemFont(12, QFont::Medium));
    action->setCursor(Qt::PointingHandCursor);
    // Captures the credit by value, because the rows are gone once the constructor returns. The
    // popup keeps itself alive, so the returned controller can be ignored.
    connect(action, &QPushButton::clicked, this, [credit] {
      if (credit.markdown) {
        showMarkdownDocument(credit.title, credit.resource, 680);
      } else {
        showTextDocument(credit.title, credit.resource, 680);
      }
    });
    row->addWidget(action);
    row->addStretch(1);
    creditStack->addLayout(row);
  }
  auto* rule = new BrandRuleView(false, credits);
  rule->setFixedHeight(2);
  creditStack->addWidget(rule);
  stack->addWidget(credits);
  // Takes up spare height, so the cards stay at the top of a tall window.
  stack->addStretch(1);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  QScrollArea* scroll = makeScrollPage(content, 34, 22);
  // The tab's gradient shows through the page.
  scroll->viewport()->setAutoFillBackground(false);
  // The viewport and the content lie on top of each other, so both must leave their background
  // unfilled for the gradient to be seen.
  content->setAutoFillBackground(false);
  page->addWidget(scroll);

  connect(copyVersion_, &QPushButton::clicked, this, &AboutSettingsTab::copyVersionToPasteboard);
  // The dialogs object is looked up at each click, so one set after construction is still used;
  // when there is none, the desktop opens the site directly.
  connect(webSite_, &QPushButton::clicked, this, [this] {
    const QUrl site(QString::fromLatin1(kProductWebSite));
    if (!site.isValid()) return;
    if (Dialogs* dialogs = state_.dialogs()) {
      dialogs->openUrl(site);
    } else {
      QDesktopServices::openUrl(site);
    }
  });
}

// Searches all descendants by object name. The match is exact and case-sensitive, and an unknown
// label gives null.
QPushButton* AboutSettingsTab::creditButton(const QString& label) const {
  return findChild<QPushButton*>(label);
}

// Uses the same version and build sources as the two chips, so the copied text agrees with what
// the page shows.
void AboutSettingsTab::copyVersionToPasteboard() {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(aboutCopyText(currentVersion(), currentBuild()));
}

// Washes the tab diagonally, from magenta at 10% in the top left through nothing in the middle to
// cyan at 8% in the bottom right.
void AboutSettingsTab::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Appearance look = appearanceOf(*this);
  QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
  gradient.setColorAt(0, Color::cmyMagenta().withOpacity(0.10).resolved(look));
  gradient.setColorAt(0.5, Qt::transparent);
  gradient.setColorAt(1, Color::cmyCyan().withOpacity(0.08).resolved(look));
  painter.fillRect(rect(), gradient);
}

}  // namespace glimra
