/*
 * Shows the switch for the trusted-only mode and the list of trusted printers, with buttons to
 * remove them. The store holds the truth: a click changes the store, the store's signals mark
 * refresh_, and refresh then rebuilds the list from what is stored. A change to the stored display
 * names takes the same path. rowTexts and removeButton read the layout itself, so they answer for
 * the rows of the latest refresh.
 */
#include "ui/settings/trusted_printers_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/user_defaults.h"
#include "printercontrol/known_printer_store.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/focus_ring_push_button.h"
#include "ui/kit/glim_toggle.h"
#include "ui/kit/refresh_once.h"
#include "ui/settings/printer_details.h"
#include "ui/settings/settings_controls.h"

namespace glimra {

namespace {

// A passive row: it knows nothing of the store and hands out its button, which the section
// connects. The word "Serial" is part of the label, so texts() gives, for example, "Lab|Serial
// 42".
class TrustedRow : public QWidget {
 public:
  TrustedRow(const QString& name, const QString& serial, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    name_ = makeLabel(name, systemFont(12, QFont::Medium), Color::primary(0.85), false, this);
    serial_ = makeLabel(QStringLiteral("Serial ") + serial, monoFont(10, QFont::Normal),
                        Color::primary(0.3), false, this);
    labels->addWidget(name_);
    labels->addWidget(serial_);
    row->addLayout(labels);
    row->addStretch(1);
    remove_ = new QPushButton(QStringLiteral("Remove"), this);
    remove_->setFont(systemFont(11, QFont::Normal));
    row->addWidget(remove_);
  }

  QString texts() const { return name_->text() + u'|' + serial_->text(); }
  QPushButton* remove() const { return remove_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), palette().color(QPalette::Mid));
  }

 private:
  QLabel* name_;
  QLabel* serial_;
  QPushButton* remove_;
};

}  // namespace

// Members are initialised in the order the class declares them, so card_ exists before rows_
// becomes its layout. The toggle and the card start without a parent and are adopted by the field
// and by the stack.
TrustedPrintersSection::TrustedPrintersSection(KnownPrinterStore& store, UserDefaults& defaults,
                                               QWidget* parent)
    : QWidget(parent),
      store_(store),
      defaults_(defaults),
      refresh_(new RefreshOnce([this] { refresh(); }, this)),
      toggle_(makeSettingsToggle(store.trustedOnlyMode())),
      card_(new SettingsCard),
      rows_(new QVBoxLayout(card_)) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);
  stack->addWidget(
      new SettingsSection(QStringLiteral("My Printers"), QStringLiteral("lock.shield")));
  auto* field = new ToggleCompactField(
      QStringLiteral("Only use my trusted printers"),
      QStringLiteral("In shared spaces, prevents printing to nearby printers that aren't yours."),
      toggle_);
  stack->addSpacing(8);
  stack->addWidget(field);
  rows_->setContentsMargins(12, 8, 12, 8);
  rows_->setSpacing(0);
  stack->addWidget(card_);

  // Touches the store alone; showing or hiding the list is left to refresh, so a change of mode
  // made elsewhere looks the same.
  connect(toggle_, &GlimToggle::isOnEdited, this,
          [this](bool on) { store_.setTrustedOnlyMode(on); });
  connect(&store_, &KnownPrinterStore::trustedOnlyModeChanged, refresh_, &RefreshOnce::mark);
  connect(&store_, &KnownPrinterStore::trustedSerialsChanged, refresh_, &RefreshOnce::mark);
  // The signal reports changes of other keys too, and those don't concern the list.
  connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
    if (key == QLatin1String(kPrinterDisplayNameOverridesKey)) refresh_->mark();
  });
  // Fills the list the first time, as no signal has announced the existing state.
  refresh();
}

void TrustedPrintersSection::refresh() {
  toggle_->setIsOn(store_.trustedOnlyMode());
  // The rows are built even while the card is hidden, so they are in place when the mode is
  // switched on.
  card_->setVisible(store_.trustedOnlyMode());
  while (QLayoutItem* item = rows_->takeAt(0)) {
    // Taking an item from a layout deletes neither the item nor its widget. The widget is deleted
    // later because it may hold the very button whose click led here.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  // The old button goes with its bar. The pointer stays null for an empty list, so
  // removeAllButton() then returns null.
  removeAll_ = nullptr;
  const std::vector<std::string> serials = trustedPrinterOrder(store_.trustedSerials());
  if (serials.empty()) {
    QLabel* empty = makeLabel(
        QStringLiteral(
            "No printers added yet. Use the printer picker to add printers to your list."),
        systemFont(11, QFont::Normal), Color::primary(0.55), true, card_);
    empty->setContentsMargins(0, 8, 0, 8);
    rows_->addWidget(empty);
    return;
  }
  const DisplayNameOverrides overrides = storedDisplayNameOverrides(defaults_);
  for (const std::string& serial : serials) {
    auto* row = new TrustedRow(trustedPrinterName(serial, overrides),
                               QString::fromStdString(serial), card_);
    // The serial is captured by copy, since the list it comes from ends with this call. The set is
    // read again at the click, so removing one printer doesn't bring back others removed since the
    // row was built.
    connect(row->remove(), &QPushButton::clicked, this, [this, serial] {
      std::set<std::string> remaining = store_.trustedSerials();
      remaining.erase(serial);
      store_.setTrustedSerials(std::move(remaining));
      // Takes no set of its own, so it has to follow the call that changes it.
      store_.saveSerials();
    });
    rows_->addWidget(row);
  }
  auto* bar = new QWidget(card_);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(0, 6, 0, 0);
  barRow->addStretch(1);
  removeAll_ = new FocusRingPushButton(QStringLiteral("Remove All"), bar);
  removeAll_->setFlat(true);
  removeAll_->setFont(systemFont(11, QFont::Normal));
  removeAll_->setCursor(Qt::PointingHandCursor);
  barRow->addWidget(removeAll_);
  connect(removeAll_, &QPushButton::clicked, this, [this] {
    store_.setTrustedSerials({});
    store_.saveSerials();
  });
  rows_->addWidget(bar);
}

// The layout also holds the bar or the note for an empty list; the cast skips them. It is a
// dynamic_cast because TrustedRow has no Q_OBJECT, which qobject_cast needs.
QStringList TrustedPrintersSection::rowTexts() const {
  QStringList texts;
  for (int i = 0; i < rows_->count(); ++i) {
    if (const auto* row = dynamic_cast<TrustedRow*>(rows_->itemAt(i)->widget()))
      texts << row->texts();
  }
  return texts;
}

// Counts rows, not layout items. With two rows, index 1 gives the second button, while 2 or a
// negative index gives null.
QPushButton* TrustedPrintersSection::removeButton(int index) const {
  int seen = 0;
  for (int i = 0; i < rows_->count(); ++i) {
    if (const auto* row = dynamic_cast<TrustedRow*>(rows_->itemAt(i)->widget())) {
      if (seen++ == index) return row->remove();
    }
  }
  return nullptr;
}

}  // namespace glimra
