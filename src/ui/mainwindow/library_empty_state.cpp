/*
 * Builds a centred column with a glass tile, a title, two lines of text and two import buttons.
 * The widgets are all made in the constructor; later only the title's text changes, through
 * setTitle(). A click goes straight to the library manager that the commands object returns.
 */
#include "ui/mainwindow/library_empty_state.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/library_manager.h"
#include "ui/kit/color.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/glass_shape.h"
#include "ui/kit/symbol_image.h"
#include "ui/kit/themed_label.h"
#include "ui/mainwindow/library_sidebar_commands.h"

namespace glimra {
namespace {

// The glass tile with the stack-of-photos symbol.
class EmptyLibraryTile : public QWidget {
 public:
  explicit EmptyLibraryTile(QWidget* parent) : QWidget(parent) { setFixedSize(58, 58); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Looked up on every paint, so the tile follows a change between the light and dark looks.
    const Appearance appearance = appearanceOf(*this);
    paintGlass(painter, GlassShape::chrome(QRectF(rect()), 8), appearance);
    // The centre of the 58-point tile is 29, so the 28-point symbol runs from 15 to 43 both ways.
    const QPointF centre = QRectF(rect()).center();
    painter.drawImage(QRectF(centre - QPointF(14, 14), QSizeF(28, 28)),
                      symbolImage(QStringLiteral("photo.stack"), 28,
                                  Color::cmyMagenta().resolved(appearance), devicePixelRatioF()));
  }
};

QPushButton* importButton(const QString& title, const QString& symbolName, QWidget* parent) {
  auto* button = new QPushButton(symbolIcon(symbolName), title, parent);
  // Expanding lets both buttons fill the column, so they are equally wide whatever their titles.
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return button;
}

}  // namespace

// The click handlers keep a reference to commands, which must therefore outlive this widget.
LibraryEmptyState::LibraryEmptyState(LibrarySidebarCommands& commands, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(28, 28, 28, 28);
  column->setSpacing(16);
  column->addStretch(1);
  column->addWidget(new EmptyLibraryTile(this), 0, Qt::AlignHCenter);

  // Empty until the owner calls setTitle().
  title_ =
      new ThemedLabel(QString(), systemFont(13, QFont::Medium), Color::themeTextSecondary(), this);
  title_->setAlignment(Qt::AlignCenter);
  column->addWidget(title_, 0, Qt::AlignHCenter);

  // Themed colours rather than a palette copied now: the desktop's dark look may arrive after
  // the window is built, and a copied light palette would leave dark grey text on dark.
  auto* body = new QVBoxLayout;
  // With no spacing, the two labels read as one paragraph with a fixed line break.
  body->setSpacing(0);
  for (const QString& line : {QStringLiteral("Import a folder or individual"),
                              QStringLiteral("image files to get started.")}) {
    auto* label =
        new ThemedLabel(line, systemFont(11, QFont::Normal), Color::themeTextMuted(), this);
    label->setAlignment(Qt::AlignCenter);
    body->addWidget(label, 0, Qt::AlignHCenter);
  }
  column->addLayout(body);

  auto* buttons = new QVBoxLayout;
  // These margins add to the column's 28, so the buttons stand 44 points from the widget's sides.
  buttons->setContentsMargins(16, 0, 16, 0);
  buttons->setSpacing(8);
  addFolder_ =
      importButton(QStringLiteral("Add Folder..."), QStringLiteral("folder.badge.plus"), this);
  addFiles_ =
      importButton(QStringLiteral("Add Files..."), QStringLiteral("photo.badge.plus"), this);
  // The manager is asked for at the time of the click, and passing this as context ends the
  // connection with the widget.
  connect(addFolder_, &QPushButton::clicked, this, [&commands] { commands.library().addFolder(); });
  connect(addFiles_, &QPushButton::clicked, this, [&commands] { commands.library().addFiles(); });
  buttons->addWidget(addFolder_);
  buttons->addWidget(addFiles_);
  column->addLayout(buttons);
  // Shares the spare height with the first stretch, which keeps the contents in the middle.
  column->addStretch(1);
}

void LibraryEmptyState::setTitle(const QString& title) {
  title_->setText(title);
}

QString LibraryEmptyState::title() const {
  return title_->text();
}

}  // namespace glimra
