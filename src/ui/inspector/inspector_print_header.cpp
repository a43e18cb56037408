/*
 * Builds the printer section at the top of the inspector and keeps it in step with the state.
 * refresh() gathers what the button and the pill draw into a Shown value and touches them only
 * when it differs from the last one, while the queue view is refreshed each time. The printer menu
 * is filled afresh for each click, and printAction() tries to queue a job and opens the device
 * picker if none was added.
 */
#include "ui/inspector/inspector_print_header.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/user_defaults.h"
#include "printercontrol/device_naming.h"
#include "state/app_state.h"
#include "ui/inspector/device_status_pill.h"
#include "ui/inspector/inspector_section.h"
#include "ui/inspector/print_and_cut_button.h"
#include "ui/inspector/print_queue_compact_view.h"
#include "ui/inspector/printer_display_name.h"
#include "ui/kit/appearance.h"
#include "ui/kit/focus_ring.h"
#include "ui/kit/menu_text.h"
#include "ui/kit/symbol_image.h"

namespace glimra {

namespace {

// The printer menu's face: the status pill and a chevron on a rounded surface.
class PrinterMenuRow : public QAbstractButton {
 public:
  explicit PrinterMenuRow(QWidget* parent) : QAbstractButton(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
  }
  // The layout is installed from outside, by the header's constructor; until then a fixed size
  // stands in.
  QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(220, 36); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = appearanceOf(*this);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 13, 13);
    painter.fillPath(shape, Color::themeSurface().withOpacity(0.46).resolved(appearance));
    const QImage chevron =
        symbolImage(QStringLiteral("chevron.down"), 10,
                    Color::themeTextMuted().resolved(appearance), devicePixelRatioF());
    painter.drawImage(QRectF(width() - 8 - 10, (height() - 10) / 2.0, 10, 10), chevron);
    paintFocusRing(painter, *this, 13);
  }
};

}  // namespace

// The menu row has to exist before the pill, which is created as its child. The button, the row
// and the queue view start without a parent and get one when they are added to the section's
// layout.
InspectorPrintHeader::InspectorPrintHeader(AppState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      section_(new InspectorSection(QStringLiteral("Printer"), std::nullopt, std::nullopt,
                                    state.defaults(), this)),
      printButton_(new PrintAndCutButton(state, [this] { printAction(); })),
      menuRow_(new PrinterMenuRow(nullptr)),
      pill_(new DeviceStatusPill(state, menuRow_)),
      queue_(new PrintQueueCompactView(state)) {
  auto* rowLayout = new QHBoxLayout(menuRow_);
  // The right margin of 26 is the chevron's 10 plus 8 on either side, which keeps the pill from
  // running under the chevron painted there.
  rowLayout->setContentsMargins(8, 5, 8 + 10 + 8, 5);
  rowLayout->setSpacing(8);
  rowLayout->addWidget(pill_, 1);
  connect(static_cast<QAbstractButton*>(menuRow_), &QAbstractButton::clicked, this, [this] {
    // The menu lives only for this click: exec() blocks until it closes, and the next click builds
    // a new one from the printers known then.
    QMenu menu(this);
    fillPrinterMenu(menu);
    menu.exec(menuRow_->mapToGlobal(QPoint(0, menuRow_->height())));
  });

  QVBoxLayout* content = section_->contentLayout();
  content->setSpacing(8);
  content->addWidget(printButton_);
  content->addWidget(menuRow_);
  content->addWidget(queue_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(section_);
  refresh();
}

std::string InspectorPrintHeader::overridesJSON() const {
  return state_.defaults().text(kPrinterDisplayNameOverridesKey).value_or("{}");
}

void InspectorPrintHeader::refresh() {
  // The printer the next job would go to, which may be none; the subtitle then stays empty.
  const auto next = state_.printQueue().choosePrinterForNextJob();
  Shown shown{
      .canPrint = state_.hasVisiblePlacements(),
      .supportsCut = state_.sheetSupportsCut(),
      .copies = state_.sheetSettings().sheetCopies,
      .printer = state_.printer(),
      .printers = state_.selectablePrinters(),
      .queue = state_.printQueue().printQueue(),
      .scanning = state_.isScanningPrinters(),
      .subtitle = next ? std::optional<QString>(QStringLiteral("\u2192 ") +
                                                printerDisplayName(*next, overridesJSON()))
                       : std::nullopt,
  };
  // Runs before the early return, so the queue view is refreshed even when nothing in Shown has
  // changed.
  queue_->refresh();
  // shown_ is empty on the first call, from the constructor, and so never equals the new value:
  // the first refresh always fills the button and the pill.
  if (shown_ == shown) return;
  printButton_->setCanPrint(shown.canPrint);
  printButton_->update();
  pill_->setPrinterState(shown.printer);
  pill_->setSubtitle(shown.subtitle);
  pill_->update();
  shown_ = std::move(shown);
}

void InspectorPrintHeader::fillPrinterMenu(QMenu& menu) {
  const auto printers = state_.selectablePrinters();
  const auto next = state_.printQueue().choosePrinterForNextJob();
  if (!printers.empty()) {
    menu.addSection(QStringLiteral("Printer"));
    for (const DiscoveredDevice& printer : printers) {
      QAction* entry =
          menu.addAction(literalMenuText(printerDisplayName(printer, overridesJSON())));
      // The checkmark goes to the printer the queue would choose for the next job, not to the
      // stored preference as such; if it would choose none, no entry is marked.
      if (next && next->id == printer.id) entry->setIcon(symbolIcon(QStringLiteral("checkmark")));
      // Copied so that the handler owns its id: the list of printers is local to this function.
      const std::string id = printer.id;
      connect(entry, &QAction::triggered, this, [this, id] {
        state_.setPreferredPrinterID(id);
        state_.persistPreferredPrinterID();
      });
    }
    menu.addSeparator();
  }
  QAction* scan = menu.addAction(symbolIcon(QStringLiteral("arrow.triangle.2.circlepath")),
                                 QStringLiteral("Scan for Printers"));
  connect(scan, &QAction::triggered, this, [this] { state_.setShowDevicePicker(true); });
}

void InspectorPrintHeader::printAction() {
  // The queue's length tells whether a job was added. Going from 2 jobs to 3 ends here; still 2
  // means nothing was queued, and the picker opens.
  const std::size_t before = state_.printQueue().printQueue().size();
  state_.printQueue().enqueuePrintJob();
  if (state_.printQueue().printQueue().size() != before) return;
  // A printer is connected but none may be chosen (trusted-only mode): the picker lets the
  // user trust it. Until the picker is there, the pill's own words say why nothing printed.
  state_.setShowDevicePicker(true);
  QToolTip::showText(printButton_->mapToGlobal(QPoint(0, printButton_->height())),
                     pill_->summary().titleText(), printButton_);
}

}  // namespace glimra
