#pragma once

#include <QWidget>
#include <functional>

#include "platform/clock.h"
#include "ui/inspector/symbol_cache.h"

class QLineEdit;

namespace glimra {

class AppState;
class CopiesKeyStop;

// Whether the key hint ("Ctrl+P", `hintWidth` wide with its gap) stays beside a title of
// `titleWidth` in `room`: only while the whole title fits beside it, even at the smallest
// scale the title may take. The title is never cut short for the hint.
bool printKeyHintFits(double titleWidth, double room, double hintWidth, double minimumScale);

// The print command: a wide "Print & Cut", "Print" or "Connect Printer" button (Ctrl+P) joined
// to a stepper for the sheet's copies. With a ready printer a press queues the sheet on the
// printer the state chooses, or calls `action` when it chooses none; without one it opens the
// printer picker. Tab reaches the print part, which Space and Return press, and then the copies
// (CopiesKeyStop); a click on either leaves the keys where they were.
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
  // A click on the number: the field takes the keys on the next turn.
  void beginEditingCopies();
  void commitCopiesText();
  bool isEditingCopies() const { return editingCopies_; }
  QLineEdit* copiesField() const { return field_; }
  // The copies' own Tab stop, which holds the keys again once typing ends.
  QWidget* copiesKeyStop() const;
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
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showCopiesField(const QString& text);
  // Return or a digit on the copies: the field takes the keys at once.
  void editCopiesFromKeys(const QString& typed);
  // Hides the field; the keys it held go back to the copies' stop.
  void endEditingCopies();
  QRect stepperArea() const;
  // The colour of the symbols and text on the fill, which the focus rings take too: the
  // highlight is too close to the magenta fill and to the cyan one under the pointer to show.
  QColor ink() const;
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
  CopiesKeyStop* copiesStop_;
  SymbolCache symbols_;
};

}  // namespace glimra
