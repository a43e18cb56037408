/*
 * Builds the general preferences page and ties its controls to the user defaults in both
 * directions. Edits are written to their keys by the handlers connected in the constructor; the
 * changed signal of the defaults marks refresh_, whose callback refresh() loads the controls
 * again. The custom media list takes the same route: the add sheet and the delete buttons change
 * only the stored list, and rebuildCustomMedia() then makes the rows from it. The maximum sticker
 * size is the one value converted on the way, from inches in the field to millimetres in storage.
 */
#include "ui/settings/general_settings_tab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/user_defaults.h"
#include "ui/kit/appearance.h"
#include "ui/kit/fitted_text.h"
#include "ui/kit/glim_toggle.h"
#include "ui/kit/refresh_once.h"
#include "ui/kit/symbol_image.h"
#include "ui/settings/add_custom_media_type_sheet.h"
#include "ui/settings/general_settings.h"
#include "ui/settings/settings_controls.h"

namespace glimra {

namespace {

// One custom media type: name, size, cut tag and a delete button.
class CustomMediaRow : public QWidget {
 public:
  // The row copies what it shows into labels and keeps no reference to the media, so the list it
  // was built from may go away. Deleting is left to the callback, which lets the row stay unaware
  // of the defaults.
  CustomMediaRow(const CustomMediaType& media, std::function<void()> onDelete, QWidget* parent)
      : QWidget(parent), tagColor_(media.supportsCut ? Color::cmyMagenta() : Color::primary(0.55)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    name_ = makeLabel(QString::fromStdString(media.name), systemFont(12, QFont::Medium),
                      Color::primary(0.85), false, this);
    row->addWidget(name_);
    row->addStretch(1);
    size_ = makeLabel(customMediaSizeText(media), monoFont(11, QFont::Normal), Color::primary(0.55),
                      false, this);
    row->addWidget(size_);
    tag_ = makeLabel(media.supportsCut ? QStringLiteral("Cut") : QStringLiteral("Print only"),
                     monoFont(10, QFont::Normal), tagColor_, false, this);
    // These margins enlarge the label's geometry, which paintEvent() outlines. They leave room
    // between the text and the capsule: 6 at the sides, 2 above and below.
    tag_->setContentsMargins(6, 2, 6, 2);
    row->addWidget(tag_);
    auto* trash = new QToolButton(this);
    trash->setAutoRaise(true);
    trash->setToolTip(QStringLiteral("Delete"));
    // The symbol is rendered for the device pixel ratio found when the row is built.
    trash->setIcon(QIcon(QPixmap::fromImage(
        symbolImage(QStringLiteral("trash"), 13, QColor(255, 59, 48), devicePixelRatioF()))));
    connect(trash, &QToolButton::clicked, this, std::move(onDelete));
    row->addWidget(trash);
  }

  // Joins the three texts with bars, as in "Vinyl|4.00 × 7.00 in|Cut".
  QString texts() const { return name_->text() + u'|' + size_->text() + u'|' + tag_->text(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect(), 6, 6);
    // The fill is taken from the palette on every paint, so it follows a palette change without
    // the row being rebuilt.
    QColor fill = palette().color(QPalette::Base);
    fill.setAlphaF(0.5f);
    painter.fillPath(shape, fill);
    // The tag's capsule, drawn here in the look of the moment: a style sheet on the tag would
    // keep the outline, and the whole palette of the tag, of the look the row was made in.
    const QRectF tag = QRectF(tag_->geometry()).adjusted(0.25, 0.25, -0.25, -0.25);
    // A stroke is centred on its path, so the 0.25 inset keeps the 0.5 wide line inside the
    // label's geometry. Half the height as radius makes the ends round: a tag 20 high gives a path
    // 19.5 high with a radius of 9.75.
    QPainterPath capsule;
    capsule.addRoundedRect(tag, tag.height() / 2, tag.height() / 2);
    painter.strokePath(capsule,
                       QPen(tagColor_.withOpacity(0.5).resolved(appearanceOf(*this)), 0.5));
  }

 private:
  // Kept after construction because paintEvent() resolves it against the current appearance each
  // time it draws the capsule.
  Color tagColor_;
  QLabel* name_;
  QLabel* size_;
  QLabel* tag_;
};

// An empty symbol name gives a button without an icon. The parent may be null, in which case the
// layout that receives the button gives it one.
QPushButton* makeButton(const QString& text, const QString& symbol, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  if (!symbol.isEmpty()) button->setIcon(symbolIcon(symbol));
  return button;
}

}  // namespace

// Creates the controls with placeholder states, lays them out in sections, connects them and only
// then calls refresh() to show the stored values. The defaults are held by reference and must
// outlive the tab.
GeneralSettingsTab::GeneralSettingsTab(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent),
      defaults_(defaults),
      refresh_(new RefreshOnce([this] { refresh(); }, this)),
      toolbarLabels_(makeSettingsToggle(false, false)),
      rulers_(makeSettingsToggle(true)),
      autoClear_(makeSettingsToggle(false)),
      media_(new QComboBox),
      autoSave_(makeSettingsToggle(false)),
      gap_(new NumField(QStringLiteral("mm"), 88, 2, std::nullopt, std::nullopt)),
      margin_(new NumField(QStringLiteral("mm"), 88, 2, std::nullopt, std::nullopt)),
      maxSize_(new NumField(QStringLiteral("in"), 88, 2, std::nullopt, std::nullopt)),
      rotation_(makeSettingsToggle(true)),
      crop_(makeSettingsToggle(true)),
      customMedia_(new QWidget),
      customMediaRows_(new QVBoxLayout),
      addMedia_(makeButton(QStringLiteral("Add Media Type"), QStringLiteral("plus"), nullptr)),
      reset_(new QPushButton(QStringLiteral("Reset to defaults"))) {
  // The item data is the text stored under kDefaultMediaTypeKey, and the position matters as well:
  // refresh() selects index 0 for print and cut and index 1 for print only. Reordering or
  // inserting items means changing it too.
  media_->addItem(QStringLiteral("Sticker 4 x 7 in  (Print + Cut)"), QStringLiteral("printAndCut"));
  media_->addItem(QStringLiteral("Photo 4 x 6 in  (Print only)"), QStringLiteral("printOnly"));
  // At least 210 wide, and wide enough for its longest entry in the font the desktop gives it.
  media_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  media_->setMinimumWidth(210);
  media_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setSpacing(0);
  stack->addWidget(
      makeTabHeader(QStringLiteral("GENERAL"), QStringLiteral("App preferences"),
                    QStringLiteral("Window chrome, document handling, and packing defaults."), 4));
  stack->addWidget(
      new SettingsSection(QStringLiteral("Interface"), QStringLiteral("rectangle.dashed")));
  stack->addWidget(makeTwoColumnGrid({
      new ToggleCompactField(QStringLiteral("Show toolbar labels"),
                             QStringLiteral("Icon and Text mode for the top toolbar and zoom bar"),
                             toolbarLabels_),
      new ToggleCompactField(QStringLiteral("Show rulers"),
                             QStringLiteral("Inch and millimeter rulers along the sheet edges"),
                             rulers_),
      new ToggleCompactField(
          QStringLiteral("Auto-clear finished jobs"),
          QStringLiteral("Remove done, error, and canceled jobs after 6 seconds"), autoClear_),
  }));
  stack->addWidget(
      new SettingsSection(QStringLiteral("Sheet Defaults"), QStringLiteral("externaldrive")));
  stack->addWidget(makeTwoColumnGrid({
      new CompactField(QStringLiteral("Default media"),
                       QStringLiteral("Initial media for new documents"), media_),
      new ToggleCompactField(QStringLiteral("Auto-save"),
                             QStringLiteral("Save changes every few seconds (saved files only)"),
                             autoSave_),
  }));
  stack->addWidget(
      new SettingsSection(QStringLiteral("Custom Media"), QStringLiteral("doc.badge.plus")));
  // The rows get a nested layout of their own, so rebuildCustomMedia() can empty it completely
  // without touching the add button below.
  auto* customBlock = new QVBoxLayout(customMedia_);
  customBlock->setContentsMargins(0, 8, 0, 0);
  customBlock->setSpacing(8);
  customMediaRows_->setSpacing(8);
  customBlock->addLayout(customMediaRows_);
  customBlock->addWidget(addMedia_, 0, Qt::AlignLeft);
  stack->addWidget(customMedia_);
  stack->addWidget(
      new SettingsSection(QStringLiteral("Auto-Pack Defaults"), QStringLiteral("square.grid.2x2")));
  stack->addWidget(makeTwoColumnGrid({
      new CompactField(QStringLiteral("Sticker gap"),
                       QStringLiteral("Min space between packed stickers"), gap_),
      new CompactField(QStringLiteral("Left margin"),
                       QStringLiteral("Extra inset from sheet's left edge"), margin_),
      new CompactField(QStringLiteral("Max size"),
                       QStringLiteral("Cap on longest edge - 0 disables"), maxSize_),
      new ToggleCompactField(QStringLiteral("Allow 90 degree rotation"),
                             QStringLiteral("Rotate stickers when they fit better sideways"),
                             rotation_),
      new ToggleCompactField(
          QStringLiteral("Crop to cut line"),
          QStringLiteral("Hide raster art outside cut paths on auto-packed stickers"), crop_),
  }));
  stack->addSpacing(18);
  stack->addWidget(makeResetBar(reset_));
  stack->addStretch(1);

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(makeScrollPage(content, 40, 16));

  // Captures the key by value as a string_view, which works because the keys passed in are
  // constants over string literals.
  const auto bindFlag = [this](GlimToggle* toggle, std::string_view key) {
    connect(toggle, &GlimToggle::isOnEdited, this,
            [this, key](bool on) { defaults_.setBool(key, on); });
  };
  bindFlag(toolbarLabels_, kToolbarShowsLabelsKey);
  bindFlag(rulers_, kShowRulersKey);
  bindFlag(autoClear_, kAutoRemoveFinishedPrintJobsKey);
  bindFlag(autoSave_, kAutoSaveKey);
  bindFlag(rotation_, kDefaultPackAllowsRotationKey);
  bindFlag(crop_, kDefaultCropRasterToCutLineKey);
  // activated is sent only when the user picks an entry, not when refresh() calls
  // setCurrentIndex(). A stored text that the picker cannot show, such as "custom", is therefore
  // not overwritten just by displaying it.
  connect(media_, &QComboBox::activated, this, [this](int index) {
    defaults_.setText(kDefaultMediaTypeKey, media_->itemData(index).toString().toStdString());
  });
  connect(gap_, &NumField::valueCommitted, this,
          [this](double mm) { defaults_.setNumber(kDefaultStickerGapKey, mm); });
  connect(margin_, &NumField::valueCommitted, this,
          [this](double mm) { defaults_.setNumber(kDefaultLeftMarginKey, mm); });
  // The field works in inches and the default in millimetres. An entry of 2 is stored as 50.8 and
  // shown as 2 again; an entry of -1 is stored as 0 and shown as 0.
  connect(maxSize_, &NumField::valueCommitted, this, [this](double inches) {
    defaults_.setNumber(kDefaultPackMaxStickerSizeKey, maxStickerSizeMM(inches));
    // A refused negative shows as the stored 0 at once, not after the next change.
    maxSize_->setValue(maxStickerSizeInches(maxStickerSizeMM(inches)));
  });
  connect(addMedia_, &QPushButton::clicked, this, &GeneralSettingsTab::openAddSheet);
  // Only the defaults are written here; the controls follow through the changed signal connected
  // below.
  connect(reset_, &QPushButton::clicked, this, [this] { resetGeneralDefaults(defaults_); });
  // Covers changes made outside this tab as well as its own, since every control is reloaded from
  // the defaults.
  connect(&defaults_, &UserDefaults::changed, refresh_, &RefreshOnce::mark);
  refresh();
}

// The fallbacks repeat the values that resetGeneralDefaults() writes, so an unset key looks the
// same as a reset one. Keep the two lists equal when a default changes.
void GeneralSettingsTab::refresh() {
  toolbarLabels_->setIsOn(storedFlag(defaults_, kToolbarShowsLabelsKey, false));
  rulers_->setIsOn(storedFlag(defaults_, kShowRulersKey, true));
  autoClear_->setIsOn(storedFlag(defaults_, kAutoRemoveFinishedPrintJobsKey, false));
  autoSave_->setIsOn(storedFlag(defaults_, kAutoSaveKey, false));
  rotation_->setIsOn(storedFlag(defaults_, kDefaultPackAllowsRotationKey, true));
  crop_->setIsOn(storedFlag(defaults_, kDefaultCropRasterToCutLineKey, true));
  const MediaType media =
      defaultMediaTypeSelection(defaults_.text(kDefaultMediaTypeKey).value_or("printAndCut"));
  // Custom media has no entry in the picker, so it maps to -1, which leaves the combo box without
  // a selection.
  media_->setCurrentIndex(media == MediaType::printAndCut ? 0
                          : media == MediaType::printOnly ? 1
                                                          : -1);
  gap_->setValue(storedNumber(defaults_, kDefaultStickerGapKey, 2));
  margin_->setValue(storedNumber(defaults_, kDefaultLeftMarginKey, 2));
  // The fallback of 45 is in millimetres like the stored value, so the conversion to inches comes
  // after it has been applied.
  maxSize_->setValue(
      maxStickerSizeInches(storedNumber(defaults_, kDefaultPackMaxStickerSizeKey, 45)));
  rebuildCustomMedia();
}

// Compares the encoded form of the stored list with the one last shown, which notices a change in
// any encoded field without comparing entries one by one.
void GeneralSettingsTab::rebuildCustomMedia() {
  // Rows are rebuilt only when the stored list changed, never under the pointer otherwise.
  const std::string text = CustomMediaType::encodeList(CustomMediaType::stored(defaults_));
  // The count check lets the first call through even if the encoded list equals the initial
  // shownCustomMedia_. Once built, the layout holds at least the placeholder label, so it is not
  // empty again between calls.
  if (text == shownCustomMedia_ && customMediaRows_->count() > 0) return;
  shownCustomMedia_ = text;
  // takeAt() hands the item over to the caller, and deleting a layout item does not delete its
  // widget. Both are deleted here, the widget first because it is reached through the item.
  while (QLayoutItem* item = customMediaRows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const std::vector<CustomMediaType> list = CustomMediaType::stored(defaults_);
  // An empty list still puts one label into the layout, which tells the user there is nothing yet
  // and keeps the count above zero.
  if (list.empty()) {
    customMediaRows_->addWidget(makeLabel(QStringLiteral("No custom media types defined."),
                                          systemFont(11, QFont::Normal), Color::primary(0.55)));
    return;
  }
  for (const CustomMediaType& media : list) {
    // The delete callback runs long after this loop, when the list and its entries are gone, so it
    // captures a copy of the ID instead of the reference to the media.
    const Uuid id = media.id;
    customMediaRows_->addWidget(new CustomMediaRow(
        media, [this, id] { deleteCustomMediaType(defaults_, id); }, customMedia_));
  }
}

QStringList GeneralSettingsTab::customMediaRowTexts() const {
  QStringList texts;
  for (int i = 0; i < customMediaRows_->count(); ++i) {
    // The placeholder label shares this layout with the rows. The cast yields null for it, so an
    // empty media list gives an empty result rather than the placeholder's text.
    if (const auto* row = dynamic_cast<CustomMediaRow*>(customMediaRows_->itemAt(i)->widget())) {
      texts << row->texts();
    }
  }
  return texts;
}

// Searches the tab's descendants, which works because openAddSheet() makes the tab the sheet's
// parent. The result is null when there is no sheet.
AddCustomMediaTypeSheet* GeneralSettingsTab::addSheet() const {
  return findChild<AddCustomMediaTypeSheet*>();
}

// The sheet outlives this call, so it is allocated on the heap and deletes itself on closing.
// Until then it belongs to the tab.
void GeneralSettingsTab::openAddSheet() {
  auto* sheet = new AddCustomMediaTypeSheet(this);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  // Saving only extends the stored list; the new row appears when the defaults report the change
  // and refresh() reaches rebuildCustomMedia().
  connect(sheet, &AddCustomMediaTypeSheet::saved, this,
          [this](const CustomMediaType& media) { addCustomMediaType(defaults_, media); });
  sheet->open();
}

}  // namespace glimra
