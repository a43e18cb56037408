/*
 * Builds the popup's column of widgets once, in the constructor; afterwards only the body changes.
 * The body starts as a web view or a text browser, and a web view that fails is replaced by the
 * browser, filled from the message copy in text_. Both kinds get their height through
 * setBodyHeight and then lead to contentSized, the window controller's cue to reveal the panel.
 */
#include "ui/popup/glim_popup_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/kit/fitted_text.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/symbol_image.h"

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

// Needs config.headerTitle to hold a value. The constructor calls this only after testing it, so
// an icon given without a title is not shown.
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
  // A label left to detect the format itself would render a title that looks like HTML as markup.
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

GlimPopupView::GlimPopupView(const PopupConfig& config, QWidget* parent, Clock& clock, bool webBody)
    : QWidget(parent),
      text_(config.body),
      maxBodyHeight_(config.maxBodyHeight),
      bodyBox_(new QVBoxLayout),
      primary_(new GlimButton(config.primaryLabel, GlimControlWidth::flexible(),
                              tinted(Color::cmyMagenta()), true)) {
  // Fixed first because showPlainBody can run inside this constructor, before any layout pass, and
  // derives its text width from width().
  setFixedWidth(static_cast<int>(std::lround(config.width)));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (config.headerTitle) {
    header_ = makeHeader(config, this);
    layout->addWidget(header_);
    layout->addWidget(new Divider(this));
  }

  bodyBox_->setContentsMargins(20, 8, 20, 8);
  layout->addLayout(bodyBox_);
  layout->addWidget(new Divider(this));

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(20, 14, 20, 16);
  buttons->setSpacing(10);
  buttons->addStretch(1);
  for (const PopupAction& action : config.actions) {
    auto* button = new GlimButton(action.label, GlimControlWidth::flexible(),
                                  tinted(Color::cmyCyan()), false, this);
    // The handler outlives the loop and the config reference, so it keeps its own copy of the URL.
    const QUrl url = action.url;
    // Actions come from the network like the body: only secure web links leave the popup.
    connect(button, &QAbstractButton::clicked, this, [this, url] {
      if (isOpenableLink(url)) emit openUrlRequested(url);
    });
    buttons->addWidget(button);
    actionButtons_.push_back(button);
  }
  // Created without a parent in the initializer list; added after the link buttons, it ends up
  // last in the row.
  primary_->setParent(this);
  buttons->addWidget(primary_);
  layout->addLayout(buttons);

  connect(primary_, &QAbstractButton::clicked, this, &GlimPopupView::dismissRequested);
  // Qt reports the main Return key and the keypad's Enter as different keys, so each needs a
  // shortcut.
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, primary_,
            &QAbstractButton::click);
  }
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &GlimPopupView::dismissRequested);

  if (!webBody) {
    showPlainBody();
    return;
  }
  body_ = new BrandedWebView(config.body, config.maxBodyHeight, this, clock);
  body_->page()->setBackgroundColor(Qt::transparent);
  body_->setFixedHeight(static_cast<int>(bodyHeight_));
  bodyBox_->addWidget(body_);
  connect(body_, &BrandedWebView::heightMeasured, this, &GlimPopupView::setBodyHeight);
  // Queued, so a listener that resizes the window runs after the web view's handler has returned.
  // The height connection above is direct and takes effect at once.
  connect(body_, &BrandedWebView::measured, this, &GlimPopupView::contentSized,
          Qt::QueuedConnection);
  connect(body_, &BrandedWebView::openUrl, this, &GlimPopupView::openUrlRequested);
  // Queued too, because the slot disposes of the web view that is emitting.
  connect(body_, &BrandedWebView::failed, this, &GlimPopupView::showPlainBody,
          Qt::QueuedConnection);
}

// Sizes the plain view once it exists, otherwise the web view. Rounding up turns 212.3 into 213,
// so the last line is not cut; bodyHeight() keeps the fraction.
void GlimPopupView::setBodyHeight(qreal height) {
  bodyHeight_ = height;
  QWidget* shown = plainBody_ ? static_cast<QWidget*>(plainBody_) : body_;
  if (shown) shown->setFixedHeight(static_cast<int>(std::ceil(height)));
}

// Reached from the constructor or from a web view failure; a second call changes nothing.
void GlimPopupView::showPlainBody() {
  if (plainBody_) return;
  if (body_) {
    body_->hide();
    body_->deleteLater();
    body_ = nullptr;
  }
  plainBody_ = new QTextBrowser(this);
  // Keeps the browser from loading a clicked link into itself; anchorClicked is still emitted.
  plainBody_->setOpenLinks(false);
  plainBody_->setFrameShape(QFrame::NoFrame);
  plainBody_->viewport()->setAutoFillBackground(false);
  plainBody_->setAttribute(Qt::WA_TranslucentBackground);
  // Clear through its palette, not a style sheet: a widget under a style sheet keeps the
  // colours it was first drawn with when the desktop's look changes, dark text on dark.
  QPalette clear = plainBody_->palette();
  clear.setBrush(QPalette::Base, Qt::transparent);
  plainBody_->setPalette(clear);
  if (text_.kind == PopupBody::Kind::markdown) {
    // Markup in the text stays text, as on the page.
    plainBody_->document()->setMarkdown(
        text_.text, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                    QTextDocument::MarkdownNoHTML));
  } else {
    plainBody_->setPlainText(text_.text);
  }
  plainBody_->moveCursor(QTextCursor::Start);
  connect(plainBody_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (isOpenableLink(url)) emit openUrlRequested(url);
  });
  bodyBox_->addWidget(plainBody_);
  // The 40 is the body box's two side margins of 20, so a 560-pixel popup leaves 520 for text. The
  // width has to be set before measuring, since wrapping decides the height.
  const int textWidth = std::max(1, width() - 40);
  plainBody_->document()->setTextWidth(textWidth);
  const qreal measured = plainBody_->document()->size().height() + 8;
  // When popupBodyHeight yields no value, the body takes the maximum height.
  setBodyHeight(popupBodyHeight(measured, maxBodyHeight_).value_or(maxBodyHeight_));
  // Posted, not emitted: during construction nobody can have connected yet, and a direct signal
  // would be lost.
  QMetaObject::invokeMethod(this, &GlimPopupView::contentSized, Qt::QueuedConnection);
}

void GlimPopupView::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), popupBackgroundColor().resolved(appearanceOf(*this)));
}

}  // namespace glimra
