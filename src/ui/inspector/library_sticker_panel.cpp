/*
 * Shows one library sticker at a time and passes its edits on to the library and the state.
 * setSticker stores a copy and calls refresh, where loadImage and showFacts compare with what they
 * last showed and skip work that would change nothing. The picture arrives later from a coroutine,
 * which reads the label's "imagePath" property to learn whether it is still wanted. The buttons
 * act on the stored copy, so a sticker that has changed must be passed in again through
 * setSticker.
 */
#include "ui/inspector/library_sticker_panel.h"

#include <qcoro/qcorotask.h>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "library/image_cache.h"
#include "library/library_manager.h"
#include "state/app_state.h"
#include "state/library_rules.h"
#include "ui/inspector/inspector_section.h"
#include "ui/inspector/reordering_section_stack.h"
#include "ui/kit/appearance.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/glim_button.h"
#include "ui/kit/glim_control_style.h"
#include "ui/kit/glim_control_width.h"
#include "ui/kit/rename_prompt.h"
#include "ui/kit/symbol_image.h"
#include "ui/kit/tinted_label.h"

namespace glimra {

namespace {

// Height of the picture without its padding. fetchImage scales to it, and the label is made 24
// taller.
constexpr int imageHeight = 160;

// Empties a layout down through the layouts nested in it. The widgets need deleting on their own,
// since they are children of the container widget and not of the layout. For a nested layout
// `item` is that layout itself, so the final delete frees it after its contents are gone.
void clearLayout(QLayout& layout) {
  while (QLayoutItem* item = layout.takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    if (QLayout* inner = item->layout()) clearLayout(*inner);
    delete item;
  }
}

// Made without a parent; the layout it is added to gives it one, and with that an owner. The
// colour is a palette role, so it follows the label's palette.
QLabel* textLabel(const QString& text, const QFont& font, QPalette::ColorRole role) {
  auto* label = new QLabel(text);
  label->setFont(font);
  label->setForegroundRole(role);
  return label;
}

QLabel* tintedLabel(const QString& text, const QFont& font, const Color& color) {
  auto* label = new TintedLabel(text, color);
  label->setFont(font);
  return label;
}

// The parameters are taken by value because the coroutine can outlive the call that started it.
// The QPointer reads null if the label is destroyed during the wait.
QCoro::Task<void> fetchImage(QPointer<QLabel> view, QString path) {
  std::optional<QImage> image = co_await ImageCache::shared().image(path);
  // Drops a late result: if file A is asked for, then file B, the property holds B's path when A
  // arrives, and A must not replace it.
  if (!view || view->property("imagePath").toString() != path) co_return;
  // An image that cannot be read hides the label, so the previous sticker's picture does not stay
  // up.
  if (!image || image->isNull()) {
    view->hide();
    co_return;
  }
  // At most the pane's widest and the box's height; the label shows it scaled to fit.
  view->setPixmap(QPixmap::fromImage(
      image->scaled(QSize(640, imageHeight), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  view->show();
}

}  // namespace

// The widgets are created without a parent and get one as they are added to the layouts and
// sections below. The default rename prompt captures `this`, and setRenamePrompt can replace it.
LibraryStickerPanel::LibraryStickerPanel(const WindowContext& edit, InspectorLayoutStore& store,
                                         QWidget* parent)
    : QWidget(parent),
      state_(edit.state),
      library_(edit.library),
      undoManager_(edit.undoManager),
      renamePrompt_([this](const QString& name) { return promptForRename(name, this); }),
      title_(new QLabel),
      image_(new QLabel),
      stack_(new ReorderingSectionStack(InspectorSectionContext::libraryItem, store)),
      fileSection_(new InspectorSection(QStringLiteral("File"), InspectorSectionID::file,
                                        InspectorSectionContext::libraryItem,
                                        edit.state.defaults())),
      cutPathSection_(
          new InspectorSection(QStringLiteral("Cut Path"), InspectorSectionID::libraryCutPath,
                               InspectorSectionContext::libraryItem, edit.state.defaults())),
      fileRows_(new QWidget),
      cutSummary_(new QWidget),
      add_(new GlimButton(QStringLiteral("Add to Sheet"), GlimControlWidth::flexible(),
                          GlimControlStyle::magenta(), true)),
      rename_(new GlimButton(QStringLiteral("Rename"), GlimControlWidth::flexible(),
                             GlimControlStyle::magenta(), false)),
      remove_(new GlimButton(QStringLiteral("Remove"), GlimControlWidth::flexible(),
                             GlimControlStyle::red(), false)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);

  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new SymbolView(QStringLiteral("photo"), 16, Color::cmyMagenta()));
  title_->setFont(systemFont(13, QFont::DemiBold));
  titleRow->addWidget(title_, 1);
  layout->addLayout(titleRow);

  image_->setAlignment(Qt::AlignCenter);
  // The picture never widens the pane: it is shown within the width the pane gives.
  image_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  image_->setMinimumWidth(0);
  // Sends the label's paint events through eventFilter, which draws the picture in place of
  // QLabel.
  image_->installEventFilter(this);
  // 160 for the picture and 12 of padding above and below make 184; eventFilter takes the same 12
  // off each side.
  image_->setFixedHeight(imageHeight + 24);
  image_->hide();
  layout->addWidget(image_);

  auto* fileGrid = new QGridLayout(fileRows_);
  fileGrid->setContentsMargins(0, 0, 0, 0);
  fileGrid->setColumnMinimumWidth(0, 52);
  fileGrid->setColumnStretch(1, 1);
  fileSection_->contentLayout()->addWidget(fileRows_);
  auto* summaryLayout = new QVBoxLayout(cutSummary_);
  summaryLayout->setContentsMargins(0, 0, 0, 0);
  summaryLayout->setSpacing(2);
  cutPathSection_->contentLayout()->addWidget(cutSummary_);
  stack_->addSection(fileSection_);
  stack_->addSection(cutPathSection_);
  layout->addWidget(stack_);

  add_->setIcon(symbolIcon(QStringLiteral("plus.square")));
  connect(add_, &QAbstractButton::clicked, this, &LibraryStickerPanel::addToSheet);
  layout->addWidget(add_);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->setSpacing(8);
  rename_->setIcon(symbolIcon(QStringLiteral("pencil")));
  remove_->setIcon(symbolIcon(QStringLiteral("trash")));
  connect(rename_, &QAbstractButton::clicked, this, &LibraryStickerPanel::rename);
  connect(remove_, &QAbstractButton::clicked, this, &LibraryStickerPanel::remove);
  buttonRow->addWidget(rename_, 1);
  buttonRow->addWidget(remove_, 1);
  layout->addLayout(buttonRow);
}

bool LibraryStickerPanel::eventFilter(QObject* watched, QEvent* event) {
  // Steps in only when there is a pixmap to draw; other events go on to the base class.
  if (watched == image_ && event->type() == QEvent::Paint && image_->pixmap().width() > 0) {
    // Scaled to fit the box, aspect kept, inside the 12-point padding.
    QPainter painter(image_);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(image_->rect()).adjusted(12, 12, -12, -12);
    const QPixmap pixmap = image_->pixmap();
    // Dividing by the device pixel ratio gives the size in the widget's own units, though only the
    // proportions matter for the fit. A 640 × 160 pixmap in a 256 × 160 box becomes 256 × 64 and
    // is drawn 48 below the box's top.
    QSizeF size = QSizeF(pixmap.size()) / pixmap.devicePixelRatioF();
    size.scale(box.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size),
                       pixmap, QRectF(pixmap.rect()));
    // Ends the event here, so QLabel does not paint its unscaled pixmap over this one.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void LibraryStickerPanel::setSticker(const Sticker& sticker) {
  sticker_ = sticker;
  refresh();
}

// Also reads the state, so it has to run again when the layout lock or the sheet's cut support
// changes, even for the same sticker.
void LibraryStickerPanel::refresh() {
  title_->setText(QString::fromStdString(sticker_.name));
  loadImage();
  showFacts();
  const bool locked = state_.layoutLocked();
  cutPathSection_->setVisible(state_.sheetSupportsCut() && !locked);
  add_->setVisible(!locked);
  rename_->setEnabled(sticker_.fileURL.has_value());
}

void LibraryStickerPanel::loadImage() {
  if (!sticker_.fileURL) {
    // Clearing the path makes the next sticker with a file load afresh, and clearing the property
    // makes a fetch still under way drop its result.
    imagePath_.clear();
    image_->setProperty("imagePath", QString());
    image_->hide();
    return;
  }
  const QString path = QString::fromStdString(*sticker_.fileURL);
  const QDateTime stamp = QFileInfo(path).lastModified();
  // The same file with the same modification time is already shown or on its way.
  if (path == imagePath_ && stamp == imageStamp_) return;
  // The path is the same, so the time differs: the file was rewritten. The cache is asked by path
  // alone and must be invalidated first, or it could answer with the old picture.
  if (path == imagePath_) ImageCache::shared().invalidate();
  imagePath_ = path;
  imageStamp_ = stamp;
  // Must be set before the fetch starts. The coroutine runs at once up to its first suspension,
  // and a result that is ready immediately is compared with this property straight away.
  image_->setProperty("imagePath", path);
  fetchImage(QPointer<QLabel>(image_), path);
}

void LibraryStickerPanel::showFacts() {
  std::vector<StickerInfoRow> rows = stickerInfoRows(sticker_);
  // The labels are rebuilt only when a fact has changed, since replacing them would lose text the
  // user has selected. `shownRows_` starts empty and there is at least a "Name" row, so the first
  // call does build them.
  if (rows != shownRows_) {
    auto* grid = static_cast<QGridLayout*>(fileRows_->layout());
    clearLayout(*grid);
    for (int index = 0; index < int(rows.size()); ++index) {
      grid->addWidget(
          textLabel(rows[index].label, systemFont(11, QFont::Normal), QPalette::PlaceholderText),
          index, 0, Qt::AlignLeft | Qt::AlignTop);
      QLabel* value =
          textLabel(rows[index].value, monoFont(10, QFont::Normal), QPalette::WindowText);
      value->setWordWrap(true);
      value->setTextInteractionFlags(Qt::TextSelectableByMouse);
      grid->addWidget(value, index, 1, Qt::AlignTop);
    }
    shownRows_ = std::move(rows);
  }
  CutPathSummary summary = CutPathSummary::of(sticker_);
  // `shownSummary_` starts without a value, which equals no summary, so even a sticker without cut
  // paths is drawn the first time.
  if (summary == shownSummary_) return;
  QLayout& layout = *cutSummary_->layout();
  clearLayout(layout);
  // Adds a scissors icon with the text beside it as a nested layout, which clearLayout later takes
  // apart by recursion.
  const auto headline = [&](QLabel* text, const Color& tint) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(new SymbolView(QStringLiteral("scissors"), 11, tint));
    row->addWidget(text, 1);
    static_cast<QVBoxLayout&>(layout).addLayout(row);
  };
  switch (summary.tone) {
    case CutPathSummary::Tone::none:
      headline(
          textLabel(summary.headline, systemFont(11, QFont::Normal), QPalette::PlaceholderText),
          Color::themeTextSecondary());
      break;
    case CutPathSummary::Tone::single:
      headline(tintedLabel(summary.headline, systemFont(11, QFont::Normal), Color::cmyMagenta()),
               Color::cmyMagenta());
      break;
    case CutPathSummary::Tone::several:
      headline(tintedLabel(summary.headline, systemFont(11, QFont::DemiBold), Color::cmyMagenta()),
               Color::cmyMagenta());
      for (const QString& line : summary.lines) {
        QLabel* label = textLabel(line, monoFont(10, QFont::Normal), QPalette::PlaceholderText);
        label->setContentsMargins(8, 8, 8, 8);
        layout.addWidget(label);
      }
      break;
  }
  shownSummary_ = std::move(summary);
}

void LibraryStickerPanel::addToSheet() {
  placeNextCopy(state_, sticker_.id, &undoManager_);
}

void LibraryStickerPanel::rename() {
  // A caller may have set an empty prompt, and calling that would throw.
  if (!renamePrompt_) return;
  const std::optional<QString> name = renamePrompt_(QString::fromStdString(sticker_.name));
  if (name) library_.renameSticker(sticker_.id, *name, &undoManager_);
}

void LibraryStickerPanel::remove() {
  // A sticker with no placements is removed without a question.
  const std::size_t placed = placementCount(state_.placements(), {sticker_.id});
  if (placed > 0) {
    Dialogs* dialogs = state_.dialogs();
    // Without dialogs there is no one to ask, and a removal nobody agreed to is not made.
    if (!dialogs) return;
    // Only button 0 goes on to the removal; any other answer leaves the sticker and its placements
    // as they are.
    if (dialogs->runAlert(removeStickerAlert(sticker_.name, placed)).button != 0) return;
  }
  // Unlike adding and renaming, this call is given no undo manager.
  library_.removeSticker(sticker_.id);
}

}  // namespace glimra
