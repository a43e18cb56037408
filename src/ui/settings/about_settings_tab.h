#pragma once

#include <QWidget>

class QPushButton;

namespace glimra {

class AppState;

// The About tab: the application's icon and wordmark, its version and build, a button that
// copies both, the web site, three signature features and the licence documents.
class AboutSettingsTab : public QWidget {
  Q_OBJECT

 public:
  explicit AboutSettingsTab(AppState& state, QWidget* parent = nullptr);

  QPushButton* copyVersionButton() const { return copyVersion_; }
  QPushButton* webSiteButton() const { return webSite_; }
  // The credit rows' action buttons, by label ("Fonts", "License", "Licenses").
  QPushButton* creditButton(const QString& label) const;
  void copyVersionToPasteboard();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppState& state_;
  QPushButton* copyVersion_;
  QPushButton* webSite_;
};

}  // namespace glimra
