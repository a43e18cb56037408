/*
 * Checks how the selection, the chosen library sticker and the sheet's media together decide the
 * inspector's context and its header, and how the order of the inspector's sections is read from
 * and written to the defaults. Both fixtures build on InspectorFixture, so a test changes its own
 * state or defaults and reads the result straight back, with no view involved. The context tests
 * derive afresh from the state after a change. The layout tests go through the stored JSON text,
 * building an InspectorLayoutStore over it and, after a move, a second one to see what was
 * written.
 */
#include <gtest/gtest.h>

#include "inspector_fixture.h"
#include "ui/inspector/inspector_context.h"
#include "ui/inspector/inspector_layout_store.h"
#include "ui/inspector/inspector_refresh.h"
#include "ui/kit/refresh_once.h"

namespace glimra::testing {
namespace {

using Kind = InspectorContext::Kind;

struct ContextTest : InspectorFixture {
  // Derives anew at each call, so a test changes the state first and asks afterwards.
  InspectorContextHeader header() const {
    return InspectorContextHeader::of(InspectorContext::derive(state), state);
  }
};

TEST_F(ContextTest, DerivesTheContextAndItsHeaderFromTheSelection) {
  const Uuid cat = addSticker("Cat");
  const Uuid catOnSheet = place(cat);
  const Uuid second = place(cat);
  // Placed with a sticker ID that the library does not hold, for the header that has no name to
  // show.
  const Uuid orphan = place(Uuid::random());

  struct Case {
    const char* name;
    std::set<Uuid> selection;
    std::optional<Uuid> librarySticker;
    MediaType media;
    Kind kind;
    InspectorContextHeader header;
  };
  // A selection beats the library sticker. One selected ID gives singlePlacement if a placement
  // has it; a lone unknown ID still counts as multiSelect, with "1 Selected". An orphan remains a
  // placement, and its subtitle falls back to "1 Placement". A library sticker ID that finds
  // nothing falls back to the sheet.
  const std::vector<Case> cases{
      {"nothing",
       {},
       std::nullopt,
       MediaType::printAndCut,
       Kind::sheet,
       {"rectangle.dashed", "Sheet Controls", "Media, Arrange, Cut & Pack", Color::cmyCyan()}},
      {"two placements",
       {catOnSheet, second},
       std::nullopt,
       MediaType::printAndCut,
       Kind::multiSelect,
       {"checkmark.circle", "Alignment Controls", "2 Selected", Color::cmyYellow()}},
      {"one unknown ID",
       {Uuid::random()},
       std::nullopt,
       MediaType::printAndCut,
       Kind::multiSelect,
       {"checkmark.circle", "Alignment Controls", "1 Selected", Color::cmyYellow()}},
      {"placement beats library sticker",
       {catOnSheet},
       cat,
       MediaType::printAndCut,
       Kind::singlePlacement,
       {"scissors", "Sticker Controls", "Cat", Color::cmyMagenta()}},
      {"placement on print-only media",
       {catOnSheet},
       std::nullopt,
       MediaType::printOnly,
       Kind::singlePlacement,
       {"photo", "Image Controls", "Cat", Color::signalOrange()}},
      {"placement without its sticker",
       {orphan},
       std::nullopt,
       MediaType::printAndCut,
       Kind::singlePlacement,
       {"scissors", "Sticker Controls", "1 Placement", Color::cmyMagenta()}},
      {"library sticker",
       {},
       cat,
       MediaType::printAndCut,
       Kind::librarySticker,
       {"books.vertical", "Library Item Controls", "Cat", Color::libraryAccent()}},
      {"library sticker that is gone",
       {},
       Uuid::random(),
       MediaType::printAndCut,
       Kind::sheet,
       {"rectangle.dashed", "Sheet Controls", "Media, Arrange, Cut & Pack", Color::cmyCyan()}},
  };
  // The cases share one state, so selection, library sticker and media are all set in each round;
  // a value left over from the case before could decide the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.setSelection(c.selection);
    state.setSelectedLibraryStickerID(c.librarySticker);
    editSheet([&](SheetSettings& s) { s.mediaType = c.media; });
    EXPECT_EQ(InspectorContext::derive(state).kind, c.kind);
    EXPECT_EQ(header(), c.header);
  }
}

TEST_F(ContextTest, CustomMediaSpeaksOfStickersOnlyWhenItCuts) {
  state.setSelection({place(addSticker("Cat"))});
  // The media type is custom in both rounds, so customSupportsCut alone turns the title.
  for (const bool cuts : {true, false}) {
    editSheet([&](SheetSettings& s) {
      s.mediaType = MediaType::custom;
      s.customSupportsCut = cuts;
    });
    EXPECT_EQ(header().title, cuts ? "Sticker Controls" : "Image Controls");
  }
}

// A stored setting the inspector shows refreshes it; any other does not (the sidebar's grip
// writes its width at every step of a drag).
TEST_F(ContextTest, RefreshesOnTheStoredSettingsItShowsOnly) {
  QObject owner;
  // The refresh has no work to do: the test reads just whether a write left it pending. The owner
  // is declared first and so is destroyed after it.
  RefreshOnce refresh([] {}, &owner);
  refreshOnInspectedChanges(state, refresh);
  struct Case {
    const char* key;
    bool refreshes;
  };
  const Case cases[] = {
      {"librarySidebarWidth", false},   {"showRulers", false},
      {"customMediaTypes", true},       {"defaultBackgroundPath", true},
      {"backgroundLibraryItems", true}, {"printerDisplayNameOverridesJSON", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    defaults.setText(c.key, "[]");
    EXPECT_EQ(refresh.isPending(), c.refreshes);
    // Clears the pending mark, or a key that refreshes would make the next one look as if it did
    // too.
    refresh.cancel();
  }
}

struct LayoutStoreTest : InspectorFixture {
  using ID = InspectorSectionID;
  static constexpr auto sheet = InspectorSectionContext::sheet;

  // The store is built after the write, so the order comes from the stored text.
  std::vector<ID> orderFrom(const char* stored, InspectorSectionContext context) {
    defaults.setText("inspectorSectionOrderJSON", stored);
    return InspectorLayoutStore(defaults).order(context);
  }
};

TEST_F(LayoutStoreTest, ReadsStoredOrdersLeniently) {
  struct Case {
    const char* stored;
    InspectorSectionContext context;
    std::vector<ID> expected;
  };
  // Stored names come first, in their stored order, and the sections left out follow in default
  // order: cut, media, then sheetStickers, background, autoPack. Names that are unknown or foreign
  // to the context are dropped, as bogus and media are for a placement, while a repeated name
  // stays repeated. Text that is not JSON, or a string in place of the list, gives the default
  // order.
  const std::vector<Case> cases{
      {R"({"sheet":["cut","media"]})",
       sheet,
       {ID::cut, ID::media, ID::sheetStickers, ID::background, ID::autoPack}},
      {R"({"singlePlacement":["image","media","bogus","layers"]})",
       InspectorSectionContext::singlePlacement,
       {ID::image, ID::layers, ID::stickers, ID::cutPath, ID::alignToCanvas, ID::transform}},
      {R"({"sheet":["cut","media","cut"]})",
       sheet,
       {ID::cut, ID::media, ID::cut, ID::sheetStickers, ID::background, ID::autoPack}},
      {"not json", sheet, defaultSectionOrder(sheet)},
      {R"({"sheet":"media"})", sheet, defaultSectionOrder(sheet)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(orderFrom(c.stored, c.context), c.expected);
  }
}

TEST_F(LayoutStoreTest, MovesBySlotAndWritesOnlyRealChanges) {
  struct Case {
    ID section;
    int slot;
    std::optional<std::vector<ID>> expected;  // none: nothing written
  };
  // A slot is a gap counted before the section is taken out. Media stands at index 0, so slots 0
  // and 1 leave it there and slot 2 puts it between sheetStickers and background. Slots beyond the
  // ends act as the nearest end: 99 as 5, -3 as 0. A section foreign to the sheet, layers here,
  // moves nothing.
  const std::vector<Case> cases{
      {ID::media, 0, std::nullopt},
      {ID::media, 1, std::nullopt},
      {ID::media, 2,
       std::vector{ID::sheetStickers, ID::media, ID::background, ID::cut, ID::autoPack}},
      {ID::media, 5,
       std::vector{ID::sheetStickers, ID::background, ID::cut, ID::autoPack, ID::media}},
      {ID::media, 99,
       std::vector{ID::sheetStickers, ID::background, ID::cut, ID::autoPack, ID::media}},
      {ID::autoPack, 0,
       std::vector{ID::autoPack, ID::media, ID::sheetStickers, ID::background, ID::cut}},
      {ID::autoPack, -3,
       std::vector{ID::autoPack, ID::media, ID::sheetStickers, ID::background, ID::cut}},
      {ID::layers, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rawValue(c.section).toStdString() + " to " + std::to_string(c.slot));
    // Starts each case from the default order, and lets a case that writes nothing be known by the
    // missing key.
    defaults.remove("inspectorSectionOrderJSON");
    InspectorLayoutStore store(defaults);
    store.move(c.section, c.slot, sheet);
    if (!c.expected) {
      EXPECT_FALSE(defaults.text("inspectorSectionOrderJSON"));
      EXPECT_EQ(store.order(sheet), defaultSectionOrder(sheet));
      continue;
    }
    EXPECT_EQ(store.order(sheet), *c.expected);
    EXPECT_EQ(InspectorLayoutStore(defaults).order(sheet), *c.expected) << "stored";
  }
}

TEST_F(LayoutStoreTest, AMoveAfterDamageKeepsOnlyTheMovedContextAndCarriesOthersBack) {
  // Unreadable text has nothing to carry over, so the result holds the sheet's order alone.
  defaults.setText("inspectorSectionOrderJSON", "{broken");
  InspectorLayoutStore(defaults).move(ID::cut, 0, sheet);
  EXPECT_EQ(*defaults.text("inspectorSectionOrderJSON"),
            R"({"sheet":["cut","media","sheetStickers","background","autoPack"]})");

  // The move concerns the sheet, so the entry of the other context is written back as it stood,
  // with the name "nope" still in it.
  defaults.setText("inspectorSectionOrderJSON", R"({"libraryItem":["libraryCutPath","nope"]})");
  InspectorLayoutStore(defaults).move(ID::cut, 0, sheet);
  const json::Value stored = json::parse(*defaults.text("inspectorSectionOrderJSON"));
  EXPECT_EQ(stored["libraryItem"], json::Value::parse(R"(["libraryCutPath","nope"])"));
}

// Stored orders name sections by strings such as sheetStickers. A different case or an empty
// string yields no section, not a near match.
TEST(SectionIdentity, RawValuesAreExactAndCaseSensitive) {
  EXPECT_EQ(sectionIDFromRawValue(u"sheetStickers"), InspectorSectionID::sheetStickers);
  EXPECT_FALSE(sectionIDFromRawValue(u"SheetStickers"));
  EXPECT_FALSE(sectionIDFromRawValue(u""));
  EXPECT_EQ(coordinateSpaceName(InspectorSectionContext::libraryItem),
            "inspector-sections-libraryItem");
}

}  // namespace
}  // namespace glimra::testing
