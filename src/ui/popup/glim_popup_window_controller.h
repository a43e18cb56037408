#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "ui/popup/popup_config.h"

namespace glimra {

class GlimPopupView;

// Owns one branded popup panel. The panel opens invisibly and shows once its body has been
// measured (or after 1.2 s at the latest), at its final size, centred over the window that
// was in front and inside the screen; a body measured again later (a page that lays out late)
// changes its size, and it is placed once more. However it closes, the caller's `onDismiss`
// runs exactly once.
class GlimPopupWindowController : public QObject {
  Q_OBJECT

 public:
  using UrlOpener = std::function<void(const QUrl&)>;

  // Opens a popup; the process keeps it alive until it closes, so the caller need not.
  static GlimPopupWindowController* open(PopupConfig config, std::function<void()> onDismiss,
                                         Clock& clock = Clock::system(),
                                         UrlOpener openUrl = desktopUrlOpener());
  // The controllers whose popup is open.
  static std::vector<GlimPopupWindowController*> openControllers();
  // Opens a URL in the desktop's browser.
  static UrlOpener desktopUrlOpener();

  ~GlimPopupWindowController() override;

  QDialog* window() const { return window_; }
  GlimPopupView* view() const { return view_; }
  bool isRevealed() const { return revealed_; }
  bool isFinalized() const { return finalized_; }
  const std::optional<QRect>& parentFrame() const { return parentFrame_; }
  const PopupConfig& config() const { return config_; }

  void reveal();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  GlimPopupWindowController(PopupConfig config, std::function<void()> onDismiss, Clock& clock,
                            UrlOpener openUrl);
  void show();
  void place();
  void finalize();

  PopupConfig config_;
  std::function<void()> onDismiss_;
  Clock& clock_;
  UrlOpener openUrl_;
  QPointer<QDialog> window_;
  GlimPopupView* view_ = nullptr;
  bool finalized_ = false;
  bool revealed_ = false;
  std::optional<QRect> parentFrame_;
  std::optional<Clock::TimerId> fallback_;
};

// Shows a bundled document ("License.md", ...) in a popup with a "Close" button; nothing,
// and no message, when it is missing or not UTF-8 text.
GlimPopupWindowController* showBundleDocument(const QString& title, const QString& resource,
                                              const QString& extension, qreal width, bool plain);
GlimPopupWindowController* showMarkdownDocument(const QString& title, const QString& resource,
                                                qreal width);
GlimPopupWindowController* showTextDocument(const QString& title, const QString& resource,
                                            qreal width);

}  // namespace glimra
