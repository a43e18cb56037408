#include "ui/popup/glim_popup_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

#include "ui/kit/fitted_text.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/symbol_image.h"
#include "ui/popup/branded_web_view.h"

namespace glimra {
namespace {

// A one-pixel rule in the subtle ink wash.
class Divider : public QWidget {
 public:
  explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Color::themeInkWashSubtle().resolved(appearanceOf(*this)));
  }
};

GlimControlStyle tinted(const Color& tint) {
  GlimControlStyle style = GlimControlStyle::magenta();
  style.tint = tint;
  return style;
}

QWidget* makeHeader(const PopupConfig& config, QWidget* parent) {
  auto* header = new QWidget(parent);
  auto* layout = new QHBoxLayout(header);
  layout->setContentsMargins(20, 16, 20, 14);
  layout->setSpacing(11);
  if (config.headerIcon) {
    auto* icon = new SymbolView(*config.headerIcon, 17, config.headerColor, header);
    layout->addWidget(icon, 0, Qt::AlignTop);
  }
  auto* title = new QLabel(header);
  title->setTextFormat(Qt::PlainText);
  title->setText(*config.headerTitle);
  title->setWordWrap(true);
  title->setFont(systemFont(16, QFont::Bold));
  layout->addWidget(title, 1);
  return header;
}

}  // namespace

const Color& popupBackgroundColor() {
  static const Color color{QColor(Qt::white), QColor(20, 20, 27)};
  return color;
}

GlimPopupView::GlimPopupView(const PopupConfig& config, QWidget* parent, Clock& clock)
    : QWidget(parent),
      body_(new BrandedWebView(config.body, config.maxBodyHeight, nullptr, clock)),
      primary_(new GlimButton(config.primaryLabel, GlimControlWidth::flexible(),
                              tinted(Color::cmyMagenta()), true)) {
  setFixedWidth(static_cast<int>(std::lround(config.width)));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (config.headerTitle) {
    header_ = makeHeader(config, this);
    layout->addWidget(header_);
    layout->addWidget(new Divider(this));
  }

  auto* bodyBox = new QVBoxLayout;
  bodyBox->setContentsMargins(20, 8, 20, 8);
  body_->setParent(this);
  body_->page()->setBackgroundColor(Qt::transparent);
  body_->setFixedHeight(static_cast<int>(bodyHeight_));
  bodyBox->addWidget(body_);
  layout->addLayout(bodyBox);
  layout->addWidget(new Divider(this));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(20, 14, 20, 16);
  buttons->setSpacing(10);
  buttons->addStretch(1);
  for (const PopupAction& action : config.actions) {
    auto* button = new GlimButton(action.label, GlimControlWidth::flexible(),
                                  tinted(Color::cmyCyan()), false, this);
    const QUrl url = action.url;
    // Actions come from the network like the body: only secure web links leave the popup.
    connect(button, &QAbstractButton::clicked, this, [this, url] {
      if (isOpenableLink(url)) emit openUrlRequested(url);
    });
    buttons->addWidget(button);
    actionButtons_.push_back(button);
  }
  primary_->setParent(this);
  buttons->addWidget(primary_);
  layout->addLayout(buttons);

  connect(primary_, &QAbstractButton::clicked, this, &GlimPopupView::dismissRequested);
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, primary_,
            &QAbstractButton::click);
  }
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &GlimPopupView::dismissRequested);

  connect(body_, &BrandedWebView::heightMeasured, this, &GlimPopupView::setBodyHeight);
  connect(body_, &BrandedWebView::measured, this, &GlimPopupView::contentSized,
          Qt::QueuedConnection);
  connect(body_, &BrandedWebView::openUrl, this, &GlimPopupView::openUrlRequested);
}

void GlimPopupView::setBodyHeight(qreal height) {
  bodyHeight_ = height;
  body_->setFixedHeight(static_cast<int>(std::ceil(height)));
}

void GlimPopupView::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), popupBackgroundColor().resolved(appearanceOf(*this)));
}

}  // namespace glimra
