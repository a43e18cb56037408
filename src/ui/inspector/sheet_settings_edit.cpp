#include "ui/inspector/sheet_settings_edit.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "state/app_state.h"

namespace glimra {

namespace {

class WheelPassThrough : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
    // Left unaccepted, the event goes on to the parents and so to the scroll area.
    event->ignore();
    return true;
  }
};

}  // namespace

void editSheetSettings(AppState& state, const std::function<void(SheetSettings&)>& change) {
  SheetSettings settings = state.sheetSettings();
  change(settings);
  state.setSheetSettings(std::move(settings));
}

void passWheelToPane(QWidget& control) {
  control.installEventFilter(new WheelPassThrough(&control));
}

}  // namespace glimra
