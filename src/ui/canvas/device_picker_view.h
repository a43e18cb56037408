#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "ui/canvas/device_picker_flow.h"
#include "ui/kit/appearance.h"

namespace glimra {

class AppState;
class DevicePickerKeyButton;
class MotionPatch;

// Where the picker's parts lie in a view of a given size: a card 500 points wide in the middle
// (narrower in a narrow view) with its header, the rows (or the empty state) and the footer.
struct DevicePickerLayout {
  static constexpr double kCardWidth = 500;
  static constexpr double kRowHeight = 60;
  static constexpr double kRowSpacing = 8;

  QRectF card;
  QRectF header;
  std::optional<QRectF> closeButton;  // with a way out only
  std::optional<QRectF> scanningPill;
  QRectF body;
  std::vector<QRectF> rows;
  std::vector<QRectF> addButtons;  // one per row, used by rows that offer Add
  QRectF footer;
  QRectF continueButton;
  // What moves, with room for its largest look: the scanning spinner, and the empty state's
  // pulsing icon (without rows only).
  std::optional<QRectF> spinner;
  std::optional<QRectF> pulseIcon;

  static DevicePickerLayout of(QSizeF view, int rowCount, bool canDismiss);
};

// The looks that move while the picker shows, at `seconds` since it appeared: the scanning
// spinner's turn in degrees (a turn a second), and the radio-wave icon's pulse between a
// small faint look and a large full one, eased in and out over 1.1 s each way.
double devicePickerSpinnerDegrees(double seconds);
struct DevicePickerPulse {
  double scale = 1;
  double opacity = 1;
};
DevicePickerPulse devicePickerPulse(double seconds);

// The panel over the canvas that asks the user to connect a printer: the printers found with
// a serial number, each ready, trusted or available to be trusted, a close button and
// Continue. Rows react to the pointer only; Add trusts a printer. Shown, it runs one initial
// scan and then closes itself once a printer is listed, unless only trusted printers may be
// used (`DevicePickerFlow`). Escape, anywhere in the window, is a way out like the close
// button. The close button, each Add and Continue are Tab stops (`DevicePickerKeyButton`);
// what it covers (the canvas and the parts on it) takes no keys until it closes.
//
// It stays up for as long as no printer is there, so a frame redraws only the spinner and
// the pulsing icon, each an opaque patch over a picture of what lies beneath it: the canvas
// under the picker is not painted for a frame. The rest is one picture, drawn again when
// anything it shows changes; the patches take theirs again when the picker's picture or the
// canvas under it is painted again.
class DevicePickerView : public QWidget {
  Q_OBJECT

 public:
  DevicePickerView(AppState& state, Clock& clock, std::function<void()> onDismiss,
                   QWidget* parent = nullptr);
  ~DevicePickerView() override;

  // Ten frames a second. Each frame costs a wake-up and a round trip to the display server
  // whatever it paints, so it comes no more often than the eye needs: the pulse moves less
  // than half a pixel a frame, and the small spinner steps a tenth of a turn, as the
  // platform's own spinners step.
  static constexpr Clock::Duration kFrameInterval{100};

  DevicePickerFlow& flow() { return *flow_; }
  DevicePickerLayout currentLayout() const;
  // Seconds since the picker was last shown, as its moving parts are drawn now.
  double animationSeconds() const;
  bool isAnimating() const { return frameTimer_.has_value(); }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  enum class Part { none, close, continueButton, row, add };
  struct Hit {
    Part part = Part::none;
    int row = -1;
    friend bool operator==(const Hit&, const Hit&) = default;
  };
  Hit hitAt(QPointF point) const;
  void scheduleFrame();
  void stopFrames();
  // The keyboard's buttons over the painted ones, as the card now lies.
  void placeKeys();
  DevicePickerKeyButton* firstKey() const;
  // Gives the keys back to where they were when the picker took them, as it closes.
  void handKeysBack();
  // What the picker covers takes no keys while it shows, and takes them again as it closes.
  void restBeneath();
  void wakeBeneath();
  // Everything the picker shows apart from what moves, and what that depends on.
  struct Still {
    QSize size;
    qreal ratio = 1;
    Appearance appearance = Appearance::light;
    Hit hovered;
    std::vector<DiscoveredDevice> devices;
    std::vector<DevicePickerBadge> badges;
    QString emptyText;
    bool canDismiss = false;
    qint64 iconKey = 0;
    friend bool operator==(const Still&, const Still&) = default;
  };
  Still still() const;
  // Draws the picture of all that does not move again when what it shows changed.
  void updateStill();
  void paintStill(QPainter& painter, const Still& still) const;
  // What shows in a moving part's `area` without its moving look: the widgets under the
  // picker seen through its picture.
  void paintBeneath(QPainter& painter, const QRect& area);
  void placePatches();
  void retakePatches();
  void paintSpinner(QPainter& painter);
  void paintPulse(QPainter& painter);
  void paintRow(QPainter& painter, const QRectF& rect, const QRectF& add,
                const DiscoveredDevice& device, DevicePickerBadge badge, bool hovered,
                bool addHovered, Appearance appearance) const;

  AppState& state_;
  Clock& clock_;
  DevicePickerFlow* flow_;
  Clock::TimePoint shownAt_{};
  std::optional<Clock::TimerId> frameTimer_;
  Hit hovered_;
  Hit pressed_;
  QPixmap stillPicture_;
  std::optional<Still> stillDrawn_;
  MotionPatch* spinnerPatch_;
  MotionPatch* pulsePatch_;
  // Set while the widgets beneath paint for a patch's picture, which changes nothing there.
  bool takingPicture_ = false;
  struct SpinnerLook {
    QRgb color = 0;
    qreal ratio = 0;
    QPointF offset;
    friend bool operator==(const SpinnerLook&, const SpinnerLook&) = default;
  };
  SpinnerLook spinnerLook_;
  std::vector<QImage> spinnerFrames_;
  QImage pulseSymbol_;
  QColor pulseSymbolColor_;
  DevicePickerKeyButton* closeKey_;
  DevicePickerKeyButton* continueKey_;
  std::vector<DevicePickerKeyButton*> addKeys_;  // one per row shown so far
  QPointer<QWidget> keysBefore_;                 // what held the keys when the picker took them
  std::optional<Qt::FocusPolicy> canvasFocusPolicy_;  // the canvas's own, while it rests
  std::vector<QPointer<QWidget>> resting_;            // the canvas's parts the picker rests
};

}  // namespace glimra
