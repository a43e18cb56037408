#pragma once

#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace glimra {

class GlimToggle;
class KnownPrinterStore;
class RefreshOnce;
class UserDefaults;

// "My Printers": the switch that limits printing to the trusted printers, and their list
// with removal. Printers join the list from the printer picker, never here.
class TrustedPrintersSection : public QWidget {
  Q_OBJECT

 public:
  TrustedPrintersSection(KnownPrinterStore& store, UserDefaults& defaults,
                         QWidget* parent = nullptr);

  GlimToggle* trustedOnlyToggle() const { return toggle_; }
  QWidget* listCard() const { return card_; }
  // Each row's name and serial texts, in list order ("name|Serial X").
  QStringList rowTexts() const;
  QPushButton* removeAllButton() const { return removeAll_; }
  // The "Remove" button of the row at `index`.
  QPushButton* removeButton(int index) const;

  void refresh();

 private:
  KnownPrinterStore& store_;
  UserDefaults& defaults_;
  RefreshOnce* refresh_;
  GlimToggle* toggle_;
  QWidget* card_;
  QVBoxLayout* rows_;
  QPushButton* removeAll_ = nullptr;
};

}  // namespace glimra
