// The closed formulas behind the print progress animations: the confetti's layout, the
// phase track's states, the miniature's ink passes, the bar and the console effects.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "ui/kit/color.h"
#include "ui/mainwindow/confetti_canvas.h"
#include "ui/mainwindow/console_screen_overlay.h"
#include "ui/mainwindow/job_log_console.h"
#include "ui/mainwindow/job_progress_bar.h"
#include "ui/mainwindow/mini_sheet_thumb.h"
#include "ui/mainwindow/phase_track_view.h"

namespace glimra::testing {
namespace {

// A chip must be a pure function of its index, with no random source or shared state. The expected
// numbers are rounded to four decimals, hence the tolerance of 5e-4. Any change to the formulas
// changes the whole picture and needs new numbers here.
TEST(Confetti, ChipsFollowFromTheirIndexAlone) {
  struct Expected {
    int index;
    double w, h, xSeed, driftAmp, driftRate, fallRate, spinRate, phase, phase2, phase3, jitterAmp,
        jitterRate, flutterAmp, flutterRate, yOffset;
  };
  const std::vector<Expected> cases{
      {0, 6, 3.2679, 0.2113, 10, 0.45, 90, -2.5, 0, 0.5926, 0.0267, 2.7546, 0.5549, 0.5291, 1.9018,
       -312.4533},
      {1, 6.4074, 3.5072, 0.2512, 10.3717, 0.4957, 94.413, -2.3968, 0.3381, 1.0074, 0.5637, 3.2827,
       0.6532, 0.8649, 2.1131, -356.3109}};
  for (const Expected& e : cases) {
    const ChipSeed chip = ConfettiCanvas::makeChip(e.index);
    // Listed in the order of the struct above, so the field number in a failure message counts
    // from w as 0; field 5, for example, is fallRate.
    const std::vector<std::pair<double, double>> fields{{chip.w, e.w},
                                                        {chip.h, e.h},
                                                        {chip.xSeed, e.xSeed},
                                                        {chip.driftAmp, e.driftAmp},
                                                        {chip.driftRate, e.driftRate},
                                                        {chip.fallRate, e.fallRate},
                                                        {chip.spinRate, e.spinRate},
                                                        {chip.phase, e.phase},
                                                        {chip.phase2, e.phase2},
                                                        {chip.phase3, e.phase3},
                                                        {chip.jitterAmp, e.jitterAmp},
                                                        {chip.jitterRate, e.jitterRate},
                                                        {chip.flutterAmp, e.flutterAmp},
                                                        {chip.flutterRate, e.flutterRate},
                                                        {chip.yOffset, e.yOffset}};
    for (std::size_t f = 0; f < fields.size(); ++f) {
      EXPECT_NEAR(fields[f].first, fields[f].second, 5e-4) << "chip " << e.index << " field " << f;
    }
  }
  EXPECT_EQ(ConfettiCanvas::makeChip(0).color, Color::signalGreen());
  EXPECT_EQ(ConfettiCanvas::makeChip(1).color, Color::cmyMagenta());
  // The colours repeat along the index: chip 9 has the colour of chip 0 again.
  EXPECT_EQ(ConfettiCanvas::makeChip(9).color, ConfettiCanvas::makeChip(0).color);
  EXPECT_EQ(ConfettiCanvas::makeChip(7).color, Color::cmyCyan());
  EXPECT_EQ(ConfettiCanvas::makeChip(599).index, 599);
}

TEST(Confetti, ChipsStartSpreadOverTheHeightAndWrapThroughTheBandBelow) {
  const QSizeF size(1400, 900);
  // Chips travel through a band 80 taller than the canvas, here 980, so that they leave the
  // picture below before they wrap to the top.
  const double band = size.height() + 80;
  for (int i : {0, 1, 2, 77, 599}) {
    const ChipSeed chip = ConfettiCanvas::makeChip(i);
    const ChipPose start = ConfettiCanvas::pose(chip, size, 0);
    // fmod keeps the sign of its first argument, so a negative offset needs one band added. Chip 0
    // has -312.4533, which starts it at 667.5467.
    const double expected =
        std::fmod(chip.yOffset, band) + (std::fmod(chip.yOffset, band) < 0 ? band : 0);
    EXPECT_NEAR(start.y, expected, 1e-9);
    EXPECT_NEAR(start.angle, chip.phase, 1e-12);
    // The times reach up to an hour to show that the wrap holds after many passes, not only the
    // first.
    for (double t : {0.5, 3.0, 60.0, 3600.0}) {
      const ChipPose later = ConfettiCanvas::pose(chip, size, t);
      EXPECT_GE(later.y, 0);
      EXPECT_LT(later.y, band);
    }
    // Positions are recomputed from the size, not carried over: a wider window moves the chip.
    EXPECT_NEAR(
        ConfettiCanvas::pose(chip, QSizeF(2800, 900), 2).x - ConfettiCanvas::pose(chip, size, 2).x,
        1400 * chip.xSeed, 1e-9);
  }
}

TEST(Confetti, TwoCanvasesDrawTheSamePicture) {
  std::vector<ChipSeed> a;
  std::vector<ChipSeed> b;
  for (int i = 0; i < ConfettiCanvas::chipCount; ++i) a.push_back(ConfettiCanvas::makeChip(i));
  for (int i = 0; i < ConfettiCanvas::chipCount; ++i) b.push_back(ConfettiCanvas::makeChip(i));
  const auto draw = [](const std::vector<ChipSeed>& chips) {
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ConfettiCanvas::drawChips(painter, chips, QSizeF(image.size()), 4.25, Appearance::dark);
    return image;
  };
  const QImage first = draw(a);
  EXPECT_EQ(first, draw(b));
  // Half-way proof against an empty picture: if nothing were drawn, the two images above would be
  // equal as well, but then leaving out chips would make no difference.
  EXPECT_NE(first, draw(std::vector<ChipSeed>(a.begin(), a.begin() + 300)));
}

// Cyan and yellow differ between the looks: a chip takes the colour of the look it is drawn in.
TEST(Confetti, ChipsTakeTheColoursOfTheLookTheyAreDrawnIn) {
  for (const Appearance look : {Appearance::light, Appearance::dark}) {
    for (int index : {6, 7}) {
      ChipSeed chip = ConfettiCanvas::makeChip(index);
      chip.w = chip.h = 20;  // large enough that its middle pixel is wholly covered
      const QSizeF size(400, 1300);
      // The pixel is read at the chip's pose, so the pose has to fall on the image. The band
      // reaches 80 below it, and a chip that starts there could not be sampled; check this when
      // choosing other indices.
      const ChipPose pose = ConfettiCanvas::pose(chip, size, 0);
      QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter painter(&image);
      ConfettiCanvas::drawChips(painter, {chip}, size, 0, look);
      painter.end();
      EXPECT_EQ(image.pixelColor(QPointF(pose.x, pose.y).toPoint()), chip.color.resolved(look))
          << "chip " << index << (look == Appearance::light ? " light" : " dark");
    }
  }
}

using Step = PhaseTrackView::StepState;

TEST(PhaseTrack, StepsAndTheirStatesFollowTheCurrentPhase) {
  EXPECT_EQ(PhaseTrackView::visiblePhases(true),
            (std::vector{JobPhase::prepare, JobPhase::upload, JobPhase::print, JobPhase::cut,
                         JobPhase::done}));
  EXPECT_EQ(PhaseTrackView::visiblePhases(false),
            (std::vector{JobPhase::prepare, JobPhase::upload, JobPhase::print, JobPhase::done}));
  // Writes the track as one letter per visible step: x for completed, o for current, - for still
  // to come. The indices run over the visible phases, so the text has five letters with cutting
  // and four without.
  const auto states = [](JobPhase phase, bool cuts) {
    std::string text;
    for (std::size_t i = 0; i < PhaseTrackView::visiblePhases(cuts).size(); ++i) {
      const Step s = PhaseTrackView::stepState(i, phase, cuts);
      text += s == Step::completed ? 'x' : s == Step::current ? 'o' : '-';
    }
    return text;
  };
  // Phases without a step of their own borrow one. Action stands on print; error stands on the
  // last step before done, which is cut with cutting and print without. A cut phase in a job that
  // does not cut also falls back to print. Done is marked current, not completed.
  const std::vector<std::tuple<JobPhase, bool, std::string>> cases{
      {JobPhase::prepare, true, "o----"}, {JobPhase::print, true, "xxo--"},
      {JobPhase::action, true, "xxo--"},  {JobPhase::error, true, "xxxo-"},
      {JobPhase::error, false, "xxo-"},   {JobPhase::cut, false, "xxo-"},
      {JobPhase::cut, true, "xxxo-"},     {JobPhase::done, true, "xxxxo"},
      {JobPhase::done, false, "xxxo"}};
  for (const auto& [phase, cuts, expected] : cases) {
    EXPECT_EQ(states(phase, cuts), expected) << static_cast<int>(phase) << " cuts " << cuts;
  }
  EXPECT_EQ(PhaseTrackView::accentColor(JobPhase::action), Color::fixedRgb(255, 159, 10));
  EXPECT_EQ(PhaseTrackView::accentColor(JobPhase::error), Color::signalRed());
  EXPECT_EQ(PhaseTrackView::accentColor(JobPhase::cut), Color::cmyMagenta());
}

TEST(PhaseTrack, ThePulseAndTheCursorFadeBackAndForth) {
  // The pulse runs from 1 down to 0.3 and back in 1.8 seconds. The middle value of 0.65 at 0.45
  // would fit a cosine as well as a straight ramp, so the curve between these points is not fixed
  // here.
  EXPECT_DOUBLE_EQ(PhaseTrackView::pulseOpacity(0), 1.0);
  EXPECT_NEAR(PhaseTrackView::pulseOpacity(0.9), 0.3, 1e-12);
  EXPECT_NEAR(PhaseTrackView::pulseOpacity(1.8), 1.0, 1e-12);
  EXPECT_NEAR(PhaseTrackView::pulseOpacity(0.45), 0.65, 1e-12);
  // The cursor goes all the way to 0, unlike the pulse, and takes one second for the round trip.
  EXPECT_DOUBLE_EQ(JobLogConsole::cursorOpacity(0), 1.0);
  EXPECT_NEAR(JobLogConsole::cursorOpacity(0.5), 0.0, 1e-12);
  EXPECT_NEAR(JobLogConsole::cursorOpacity(1.0), 1.0, 1e-12);
}

TEST(JobProgressBarMath, FillAndStripes) {
  EXPECT_EQ(JobProgressBar::fillWidth(200, 0), 0);
  EXPECT_EQ(JobProgressBar::fillWidth(200, 0.5), 100);
  EXPECT_EQ(JobProgressBar::fillWidth(200, -0.1), 0);
  EXPECT_EQ(JobProgressBar::fillWidth(200, 1.2), 240) << "not clamped above";
  // NaN needs its own care, since every ordered comparison with it is false and a plain check for
  // a negative value would let it through.
  EXPECT_EQ(JobProgressBar::fillWidth(200, std::nan("")), 0);
  EXPECT_DOUBLE_EQ(JobProgressBar::stripeOffset(0.4), 10);
  EXPECT_NEAR(JobProgressBar::stripeOffset(0.8), 0, 1e-9);
  // Stripes every 16 points from well before the fill to past it.
  const auto starts = JobProgressBar::stripeStarts(100, 10, 0);
  ASSERT_FALSE(starts.empty());
  // The starts run from -110 in steps of 16. The twentieth is at 194; the next would be exactly
  // 210, and the end is exclusive, so it is left out.
  EXPECT_DOUBLE_EQ(starts.front(), -110);
  EXPECT_LT(starts.back(), 210);
  EXPECT_GE(starts.back() + 16, 210);
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_DOUBLE_EQ(starts[i] - starts[i - 1], 16);
}

TEST(MiniSheet, TheColourTheMessageNamesWinsOverTheClock) {
  constexpr double pass = MiniSheetThumb::passDuration;
  // The passes are numbered 0 yellow, 1 magenta, 2 cyan and 3 overcoat. A colour in the message
  // decides, in any letter case; otherwise the clock does, as whole passes elapsed modulo 4, so 4
  // * pass + 0.1 is back at 0. The extra 0.1 keeps the times off the boundary, where rounding
  // could tip them either way. Outside the print phase there is no pass, even if the message names
  // a colour.
  const std::vector<std::tuple<JobPhase, std::string, double, std::optional<int>>> cases{
      {JobPhase::print, "Printing Yellow...", 4 * pass, 0},
      {JobPhase::print, "PRINTING MAGENTA...", 0, 1},
      {JobPhase::print, "Copy 2/3: Printing Cyan...", 0, 2},
      {JobPhase::print, "Printing OverCoat...", 0, 3},
      {JobPhase::print, "Processing...", 0, 3},  // "process" holds the letters "oc"
      {JobPhase::print, "Feeding paper", 0.1, 0},
      {JobPhase::print, "Feeding paper", pass + 0.1, 1},
      {JobPhase::print, "Feeding paper", 3 * pass + 0.1, 3},
      {JobPhase::print, "Feeding paper", 4 * pass + 0.1, 0},
      {JobPhase::cut, "Printing Magenta...", 0, std::nullopt},
      {JobPhase::prepare, "", 0, std::nullopt}};
  for (const auto& [phase, message, t, expected] : cases) {
    EXPECT_EQ(MiniSheetThumb::currentPass(phase, message, t), expected) << message << " at " << t;
  }
}

TEST(MiniSheet, InkLayersFillByPhaseAndSweepTheCurrentPass) {
  // Collects the reveal of all four layers, from 0 for blank to 1 for full, in the order in which
  // the passes print them.
  const auto reveal = [](JobPhase phase, const std::string& message, double t) {
    std::vector<double> layers;
    for (int k = 0; k < 4; ++k) layers.push_back(MiniSheetThumb::layerReveal(k, phase, message, t));
    return layers;
  };
  const std::vector<double> full{1, 1, 1, 1};
  const std::vector<double> blank{0, 0, 0, 0};
  for (JobPhase phase : {JobPhase::action, JobPhase::cut, JobPhase::error, JobPhase::done}) {
    EXPECT_EQ(reveal(phase, "", 0.3), full);
  }
  EXPECT_EQ(reveal(JobPhase::prepare, "", 0.3), blank);
  EXPECT_EQ(reveal(JobPhase::upload, "", 0.3), blank);
  // Magenta is pass 1, so layer 0 is full, layer 1 is swept to 0.625 / 1.25 = 0.5 and the later
  // ones are blank. These fractions are exact in binary, which is why the vectors can be compared
  // with plain equality.
  EXPECT_EQ(reveal(JobPhase::print, "Printing Magenta...", 0.625),
            (std::vector<double>{1, 0.5, 0, 0}));
  EXPECT_EQ(reveal(JobPhase::print, "Printing Magenta...", 1.25 + 0.625),
            (std::vector<double>{1, 0.5, 0, 0}))
      << "the sweep restarts every pass";
  EXPECT_EQ(reveal(JobPhase::print, "Printing OverCoat...", 0), (std::vector<double>{1, 1, 1, 0}));
  // The knife's cycle lasts 2.4 seconds, so 1.2 is half of it and 2.4 is the start of the next.
  EXPECT_NEAR(MiniSheetThumb::knifeFraction(1.2), 0.5, 1e-12);
  EXPECT_NEAR(MiniSheetThumb::knifeFraction(2.4), 0, 1e-12);
}

TEST(MiniSheet, AnEmptySheetShowsTwelveBlanksOnTheFourBySevenSheet) {
  const auto picture = MiniSheetThumb::placeholderPicture();
  EXPECT_EQ(picture.sheet, QSizeF(384, 672));
  // Must stop the test on failure, because back() on an empty vector is undefined.
  ASSERT_EQ(picture.blanks.size(), 12U);
  // A blank is stored as a size and a transform, so its rectangle is built at the origin and then
  // mapped onto the sheet. The last one ends 10 short of the sheet's right and bottom edges, 384
  // and 672.
  const QRectF last =
      picture.blanks.back().toSheet.mapRect(QRectF(QPointF(), picture.blanks.back().size));
  EXPECT_NEAR(last.right(), 374, 1e-9);
  EXPECT_NEAR(last.bottom(), 662, 1e-9);
}

TEST(ConsoleScreen, BeamSweepsOnceEveryTenSecondsAndScanLinesCoverThePanel) {
  EXPECT_DOUBLE_EQ(ConsoleScreenOverlay::beamY(0, 400), 0);
  EXPECT_DOUBLE_EQ(ConsoleScreenOverlay::beamY(5, 400), 200);
  // Twenty seconds are two full sweeps, so the beam is at the top again; a panel of no height
  // keeps it at 0.
  EXPECT_NEAR(ConsoleScreenOverlay::beamY(20, 400), 0, 1e-9);
  EXPECT_DOUBLE_EQ(ConsoleScreenOverlay::beamY(3, 0), 0);
  // Lines come every 3 points and start strictly inside the panel: rows at 0, 3 and 6 for a height
  // of 7, columns at 0, 3 and 6 for a width of 9, where 9 itself is left out. Rows are 1 high,
  // columns 0.5 wide.
  const auto lines = ConsoleScreenOverlay::scanLines(9, 7);
  // Rows at 0, 3, 6, then columns at 0, 3, 6.
  ASSERT_EQ(lines.size(), 6U);
  EXPECT_EQ(lines[2], QRectF(0, 6, 9, 1));
  EXPECT_EQ(lines[3], QRectF(0, 0, 0.5, 7));
  EXPECT_EQ(ConsoleScreenOverlay::scanLines(9, 0).size(), 3U) << "no rows without height";
  EXPECT_EQ(ConsoleScreenOverlay::scanLines(0, 7).size(), 3U) << "no columns without width";
}

TEST(ConsoleScreen, TheScanLineGridIsPixelForPixelItsLinesDrawnOneByOne) {
  // An odd size cuts the last period short at both edges; 1.5 pixels a point takes the lines
  // one by one, the others repeat one period of them.
  for (const qreal ratio : {1.0, 2.0, 1.5}) {
    const QSize size(101, 53);
    // At 1.5 the size is 151.5 by 79.5 and toSize rounds it to 152 by 80. The grid has to round
    // the same way, as images of different sizes never compare equal.
    QImage lines((QSizeF(size) * ratio).toSize(), QImage::Format_RGB32);
    lines.fill(Qt::white);
    lines.setDevicePixelRatio(ratio);
    {
      QPainter painter(&lines);
      // Rows and columns are told apart by their height: a row is 1 high, a column as high as the
      // panel, 53 here. A panel 1 point high would blur that, so the test size must stay larger.
      // Rows are drawn before columns, and the grid has to match them where they cross, too.
      for (const QRectF& line : ConsoleScreenOverlay::scanLines(size.width(), size.height()))
        painter.fillRect(line, QColor(0, 0, 0, line.height() == 1 ? 56 : 18));
    }
    const QImage grid = ConsoleScreenOverlay::gridImage(size, ratio);
    EXPECT_EQ(grid.devicePixelRatio(), ratio);
    EXPECT_TRUE(grid == lines) << "at " << ratio << " pixels a point";
  }
}

}  // namespace
}  // namespace glimra::testing
