#pragma once

#include <QWidget>
#include <functional>

#include "platform/clock.h"
#include "ui/inspector/symbol_cache.h"

class QLineEdit;

namespace glimra {

class AppState;

// Whether the key hint ("Ctrl+P", `hintWidth` wide with its gap) stays beside a title of
// `titleWidth` in `room`: only while the whole title fits beside it, even at the smallest
// scale the title may take. The title is never cut short for the hint.
bool printKeyHintFits(double titleWidth, double room, double hintWidth, double minimumScale);

// The print command: a wide "Print & Cut", "Print" or "Connect Printer" button (Ctrl+P) joined
// to a stepper for the sheet's copies. With a ready printer a press queues the sheet on the
// printer the state chooses, or calls `action` when it chooses none; without one it opens the
// printer picker.
class PrintAndCutButton : public QWidget {
  Q_OBJECT

 public:
  PrintAndCutButton(AppState& state, std::function<void()> action, QWidget* parent = nullptr);
  ~PrintAndCutButton() override;

  bool canPrint() const { return canPrint_; }
  void setCanPrint(bool canPrint);
  // A connected printer, else any selectable printer.
  bool printerIsReady() const;
  QString title() const;
  std::int64_t displayedCopies() const;

  void handleTap();
  void beginEditingCopies();
  void commitCopiesText();
  bool isEditingCopies() const { return editingCopies_; }
  QLineEdit* copiesField() const { return field_; }
  // A press and release of the stepper's minus (-1) or plus (+1) button.
  void pressStepper(int step);
  void releaseStepper();

  // Where each part sits, for the pointer and for tests.
  QRect printArea() const;
  QRect minusArea() const;
  QRect numberArea() const;
  QRect plusArea() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  bool atLimit(int step) const;
  void applyStep(int step);
  void scheduleRepeat(int step, Clock::Duration delay);
  void stopRepeat();

  AppState& state_;
  std::function<void()> action_;
  bool canPrint_ = false;
  bool hovered_ = false;
  bool pressingPrint_ = false;
  bool editingCopies_ = false;
  std::optional<Clock::TimerId> repeatTimer_;
  QLineEdit* field_;
  SymbolCache symbols_;
};

}  // namespace glimra
