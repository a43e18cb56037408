#include "ui/settings/settings_window.h"

#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/user_defaults.h"
#include "state/app_state.h"
#include "ui/kit/symbol_image.h"
#include "ui/settings/about_settings_tab.h"
#include "ui/settings/backgrounds_settings_tab.h"
#include "ui/settings/cut_settings_tab.h"
#include "ui/settings/general_settings_tab.h"
#include "ui/settings/printer_details_settings_tab.h"

namespace glimra {

namespace {

constexpr std::string_view kSettingsInitialTabKey = "settingsInitialTab";

}  // namespace

const QStringList& SettingsWindow::tabTags() {
  static const QStringList tags{QStringLiteral("general"), QStringLiteral("cut"),
                                QStringLiteral("printer"), QStringLiteral("backgrounds"),
                                QStringLiteral("about")};
  return tags;
}

QSize SettingsWindow::fixedSize() {
  return {940, 680};
}

SettingsWindow::SettingsWindow(AppState& state, LibraryManager& library, PrintController& printers,
                               QWidget* parent)
    // A dialog to the window system, so that it is transient for its parent window
    // (WM_TRANSIENT_FOR on X11, the toplevel's parent on Wayland): the window manager keeps
    // it above the main window and on its desktop, whatever comes up over either and wherever
    // the user clicks.
    : QWidget(parent, Qt::Dialog),
      state_(state),
      library_(library),
      printers_(printers),
      tabs_(new QTabWidget(this)) {
  setWindowTitle(tr("Settings"));
  // A screen with less room lowers the minimum height (keepInsideScreen); every tab scrolls.
  setFixedSize(fixedSize());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs_);
  tabs_->setDocumentMode(true);
  tabs_->addTab(new GeneralSettingsTab(state.defaults()), symbolIcon(QStringLiteral("gearshape")),
                QStringLiteral("General"));
  tabs_->addTab(new CutSettingsTab(state), symbolIcon(QStringLiteral("scissors")),
                QStringLiteral("Cut"));
  tabs_->addTab(new PrinterDetailsSettingsTab(state, printers),
                symbolIcon(QStringLiteral("printer")), QStringLiteral("Printer"));
  tabs_->addTab(new BackgroundsSettingsTab(state), symbolIcon(QStringLiteral("photo")),
                QStringLiteral("Backgrounds"));
  tabs_->addTab(new AboutSettingsTab(state), symbolIcon(QStringLiteral("info.circle")),
                QStringLiteral("About"));
  showStoredTab();
  // Escape closes the window, as it closes sheets and pickers.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);

  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (index < 0 || index >= tabTags().size()) return;
    state_.defaults().setText(kSettingsInitialTabKey, tabTags()[index].toStdString());
  });
  connect(&state_.defaults(), &UserDefaults::changed, this, [this](const QString& key) {
    if (key == QLatin1String(kSettingsInitialTabKey)) showStoredTab();
  });
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::showStoredTab() {
  const QString tag =
      QString::fromStdString(state_.defaults().text(kSettingsInitialTabKey).value_or("general"));
  const qsizetype index = tabTags().indexOf(tag);
  const QSignalBlocker blocker(tabs_);
  tabs_->setCurrentIndex(index < 0 ? 0 : static_cast<int>(index));
}

}  // namespace glimra
