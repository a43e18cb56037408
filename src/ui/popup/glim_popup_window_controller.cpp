#include "ui/popup/glim_popup_window_controller.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "platform/utf8_text.h"
#include "ui/kit/screen_fit.h"
#include "ui/popup/glim_popup_view.h"
#include "ui/popup/popup_placement.h"

namespace glimra {
namespace {

using namespace std::chrono_literals;

std::vector<std::unique_ptr<GlimPopupWindowController>>& openList() {
  static std::vector<std::unique_ptr<GlimPopupWindowController>> controllers;
  return controllers;
}

// The popup's panel, in the popup's background colour of the look it is drawn in now. A
// palette set on it would keep that colour through a change of the desktop's look, and the
// popup, which reads its look from the palette, would stay in the old one.
class PopupPanel : public QDialog {
 public:
  using QDialog::QDialog;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), popupBackgroundColor().resolved(appearanceOf(*this)));
  }
};

QWidget* frontWindow() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->isWindow() && !qobject_cast<QDialog*>(widget)) {
      return widget;
    }
  }
  return nullptr;
}

// The window the popup belongs to, and keeps in front of, but no further: the front window,
// or the one beneath a dialog in front. An alert goes once it is answered and would take the
// popup with it; and a popup kept over every window would hide an alert that opens after it.
QWidget* ownerWindow() {
  QWidget* owner = frontWindow();
  while (owner != nullptr && qobject_cast<QDialog*>(owner) != nullptr) {
    owner = owner->parentWidget() != nullptr ? owner->parentWidget()->window() : nullptr;
  }
  return owner;
}

}  // namespace

GlimPopupWindowController* GlimPopupWindowController::open(PopupConfig config,
                                                           std::function<void()> onDismiss,
                                                           Clock& clock, UrlOpener openUrl) {
  std::unique_ptr<GlimPopupWindowController> controller(new GlimPopupWindowController(
      std::move(config), std::move(onDismiss), clock, std::move(openUrl)));
  GlimPopupWindowController* result = controller.get();
  openList().push_back(std::move(controller));
  result->show();
  return result;
}

std::vector<GlimPopupWindowController*> GlimPopupWindowController::openControllers() {
  std::vector<GlimPopupWindowController*> result;
  for (const auto& controller : openList()) result.push_back(controller.get());
  return result;
}

GlimPopupWindowController::UrlOpener GlimPopupWindowController::desktopUrlOpener() {
  return [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

GlimPopupWindowController::GlimPopupWindowController(PopupConfig config,
                                                     std::function<void()> onDismiss, Clock& clock,
                                                     UrlOpener openUrl)
    : config_(std::move(config)),
      onDismiss_(std::move(onDismiss)),
      clock_(clock),
      openUrl_(std::move(openUrl)) {}

GlimPopupWindowController::~GlimPopupWindowController() {
  if (fallback_) clock_.stop(*fallback_);
  if (window_) window_->deleteLater();
}

void GlimPopupWindowController::show() {
  if (QWidget* parent = frontWindow()) parentFrame_ = parent->frameGeometry();

  auto* panel = new PopupPanel(ownerWindow(), Qt::Dialog | Qt::CustomizeWindowHint |
                                                  Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  panel->setWindowTitle(config_.windowTitle);
  panel->setAttribute(Qt::WA_ShowWithoutActivating);
  panel->setWindowOpacity(0);
  view_ = new GlimPopupView(config_, panel, clock_);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // The panel takes the view's size and follows it as the body is measured.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  window_ = panel;
  panel->installEventFilter(this);

  connect(view_, &GlimPopupView::dismissRequested, panel, &QDialog::close);
  connect(view_, &GlimPopupView::contentSized, this, &GlimPopupWindowController::reveal);
  connect(view_, &GlimPopupView::openUrlRequested, this,
          [this](const QUrl& url) { openUrl_(url); });
  // Escape, the close button and the primary button all end in `finished`.
  connect(panel, &QDialog::finished, this, &GlimPopupWindowController::finalize);

  panel->show();
  // A body that never reports its height is shown anyway.
  fallback_ = clock_.schedule(1200ms, [this] {
    fallback_.reset();
    reveal();
  });
}

void GlimPopupWindowController::reveal() {
  if (revealed_ || !window_) return;
  revealed_ = true;
  window_->adjustSize();
  place();
  window_->setWindowOpacity(1);
  window_->raise();
  // An alert the user must answer first stays in front: under it the popup would be seen but
  // could not be used.
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != window_) {
    modal->raise();
    modal->activateWindow();
    return;
  }
  window_->activateWindow();
}

void GlimPopupWindowController::place() {
  const QScreen* screen =
      parentFrame_ ? QGuiApplication::screenAt(parentFrame_->center()) : nullptr;
  if (screen == nullptr) screen = window_->screen();
  if (screen == nullptr) return;
  const QMargins frame = expectedFrame(*window_);
  const QPoint content =
      popupContentTopLeft(window_->size(), frame, parentFrame_, screen->availableGeometry());
  // A window's position is that of its frame.
  window_->move(content - QPoint(frame.left(), frame.top()));
}

bool GlimPopupWindowController::eventFilter(QObject* watched, QEvent* event) {
  // The body can still grow once the popup shows (its page laid out late, or measured again):
  // left where it was, the popup would grow down past the bottom of the screen.
  if (watched == window_ && event->type() == QEvent::Resize && revealed_) place();
  return QObject::eventFilter(watched, event);
}

void GlimPopupWindowController::finalize() {
  if (finalized_) return;
  finalized_ = true;
  if (fallback_) {
    clock_.stop(*fallback_);
    fallback_.reset();
  }
  // The panel is still inside its own close handling: let it go once that returns.
  if (window_) window_->deleteLater();
  window_ = nullptr;
  if (onDismiss_) onDismiss_();
  auto& list = openList();
  const auto found = std::find_if(list.begin(), list.end(), [this](const auto& controller) {
    return controller.get() == this;
  });
  if (found == list.end()) return;
  // The list lets go of this controller, and the event loop deletes it.
  GlimPopupWindowController* const self = found->release();
  list.erase(found);
  self->deleteLater();
}

GlimPopupWindowController* showBundleDocument(const QString& title, const QString& resource,
                                              const QString& extension, qreal width, bool plain) {
  QFile file(QStringLiteral(":/") + resource + u'.' + extension);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  const auto read = strictUtf8Text(file.readAll());
  if (!read) return nullptr;
  const QString& text = *read;
  PopupConfig config{title,
                     std::nullopt,
                     Color::cmyCyan(),
                     std::nullopt,
                     plain ? PopupBody::plain(text) : PopupBody::markdown(text),
                     QStringLiteral("Close"),
                     {},
                     width,
                     620};
  return GlimPopupWindowController::open(std::move(config), [] {});
}

GlimPopupWindowController* showMarkdownDocument(const QString& title, const QString& resource,
                                                qreal width) {
  return showBundleDocument(title, resource, QStringLiteral("md"), width, false);
}

GlimPopupWindowController* showTextDocument(const QString& title, const QString& resource,
                                            qreal width) {
  return showBundleDocument(title, resource, QStringLiteral("txt"), width, true);
}

}  // namespace glimra
