#pragma once

#include <QString>
#include <QWidget>
#include <optional>

namespace glimra {

class AppState;
class RefreshOnce;

// What the toolbar says about the open document: its title, whether it has unsaved changes,
// and how many items the sheet holds ("3 stickers", "1 image"), when it holds any.
struct DocumentStatus {
  QString title;
  bool modified = false;
  std::optional<QString> countText;
  friend bool operator==(const DocumentStatus&, const DocumentStatus&) = default;
};

DocumentStatus documentStatus(const AppState& state);

// The document's title, a magenta dot while it has unsaved changes and the item count, in
// one line of at most 260 points; a long title is shortened in the middle.
class DocumentStatusLabel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int maximumWidth = 260;

  explicit DocumentStatusLabel(AppState& state, QWidget* parent = nullptr);

  const DocumentStatus& status() const { return status_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void refresh();

  AppState& state_;
  DocumentStatus status_;
  RefreshOnce* refresh_;
};

}  // namespace glimra
