#include <gtest/gtest.h>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <utility>
#include <vector>

#include "geometry/photo_subject.h"

namespace glimra {
namespace {

using PhotoSubject::Doubt;

// A share map of the network's size for a photo, the scene surely background.
cv::Mat sceneShare() {
  return cv::Mat(480, 640, CV_32FC1, cv::Scalar(0.01));
}

// A photo of one flat grey: its colours tell nothing, so only the share decides.
cv::Mat flatPhoto() {
  return cv::Mat(480, 640, CV_8UC3, cv::Scalar(128, 128, 128));
}

PhotoSubject::Answer fromShare(const cv::Mat& share) {
  return PhotoSubject::fromShare(share, flatPhoto());
}

uchar opacityAt(const PhotoSubject::Answer& answer, int x, int y) {
  return answer.opacity.at<uchar>(y, x);
}

// A subject the network is sure of is kept however small: a beetle on a wall is a sticker.
TEST(PhotoSubjectTest, KeepsASmallSubjectTheNetworkIsSureOf) {
  cv::Mat share = sceneShare();
  cv::circle(share, {500, 100}, 25, cv::Scalar(0.97), cv::FILLED);  // 0.6 % of the photo
  const PhotoSubject::Answer answer = fromShare(share);
  EXPECT_EQ(answer.doubt, Doubt::none);
  EXPECT_EQ(opacityAt(answer, 500, 100), 255);
  EXPECT_EQ(opacityAt(answer, 100, 400), 0);
}

// Inside an outline the network keeps, a region it half takes for background is a light flat
// fill of the subject and kept whole; a region it is sure is background (a ring's hole) is
// cleared, also where it shades into the rim.
TEST(PhotoSubjectTest, KeepsDoubtfulEnclosedRegionsAndClearsSureOnes) {
  cv::Mat share = sceneShare();
  cv::circle(share, {160, 240}, 120, cv::Scalar(0.95), 10);  // an outline
  cv::circle(share, {160, 240}, 110, cv::Scalar(0.35), cv::FILLED);
  cv::circle(share, {480, 240}, 120, cv::Scalar(0.97), cv::FILLED);  // a ring
  cv::circle(share, {480, 240}, 50, cv::Scalar(0.4), cv::FILLED);
  cv::circle(share, {480, 240}, 45, cv::Scalar(0.02), cv::FILLED);
  const PhotoSubject::Answer answer = fromShare(share);
  EXPECT_EQ(answer.doubt, Doubt::none);
  EXPECT_EQ(opacityAt(answer, 160, 240), 255);
  EXPECT_EQ(opacityAt(answer, 100, 200), 255);
  EXPECT_EQ(opacityAt(answer, 480, 240), 0);
  EXPECT_EQ(opacityAt(answer, 480, 288), 0);  // the doubtful rim of the hole
  EXPECT_EQ(opacityAt(answer, 480, 150), 255);
}

// The network may be sure a ring's hole is subject; the scene it shows is cleared, specks and
// all. A region
// coloured unlike the scene around the subject (coffee in a cup) stays, even when its colour
// is found elsewhere in the photo.
TEST(PhotoSubjectTest, ClearsAHoleShowingTheSceneThatTheNetworkFilled) {
  cv::Mat scene(480, 640, CV_8UC3, cv::Scalar(40, 120, 120));  // an olive wall
  cv::Mat grain(scene.size(), CV_8UC3);
  cv::randn(grain, cv::Scalar::all(0), cv::Scalar::all(6));
  scene += grain;
  const cv::Scalar coffee(30, 60, 110);
  scene(cv::Rect(0, 0, 60, 60)).setTo(coffee);
  cv::Mat photo = scene.clone();
  cv::circle(photo, {180, 240}, 100, cv::Scalar(250, 225, 210), cv::FILLED);  // the ring
  cv::circle(photo, {180, 240}, 100, cv::Scalar(30, 30, 30), 4);
  cv::Mat hole(scene.size(), CV_8UC1, cv::Scalar(0));
  cv::circle(hole, {180, 240}, 45, cv::Scalar(255), cv::FILLED);
  scene.copyTo(photo, hole);
  cv::circle(photo, {170, 250}, 3, cv::Scalar(250, 225, 210), cv::FILLED);    // a pale speck in it
  cv::circle(photo, {460, 240}, 100, cv::Scalar(245, 245, 245), cv::FILLED);  // the cup
  cv::circle(photo, {460, 240}, 60, coffee, cv::FILLED);
  cv::Mat share = sceneShare();
  cv::circle(share, {180, 240}, 100, cv::Scalar(0.99), cv::FILLED);
  cv::circle(share, {460, 240}, 100, cv::Scalar(0.99), cv::FILLED);
  const PhotoSubject::Answer answer = PhotoSubject::fromShare(share, photo);
  EXPECT_EQ(answer.doubt, Doubt::none);
  EXPECT_EQ(opacityAt(answer, 180, 240), 0);
  EXPECT_EQ(opacityAt(answer, 170, 250), 0);
  EXPECT_EQ(opacityAt(answer, 180, 160), 255);
  EXPECT_EQ(opacityAt(answer, 460, 240), 255);
  EXPECT_EQ(opacityAt(answer, 460, 160), 255);
}

// A flat part the network dropped that lies against the subject is added when nothing in the
// scene has its colour (the back of a folder behind its front); a region coloured like some of
// the scene, one the subject lies on, a shadow it casts and the backdrop running to the frame
// stay scene.
TEST(PhotoSubjectTest, AddsADroppedPartColouredAsNothingInTheSceneIs) {
  cv::Mat wall(480, 640, CV_8UC3, cv::Scalar(110, 110, 110));
  cv::Mat grain(wall.size(), CV_8UC3);
  cv::randn(grain, cv::Scalar::all(0), cv::Scalar::all(6));
  wall += grain;
  const cv::Scalar blue(200, 120, 40);
  const cv::Rect front(200, 200, 240, 200);
  const cv::Rect wideFront(40, 100, 460, 300);
  const struct {
    const char* name;
    cv::Rect front;
    std::vector<std::pair<cv::Rect, cv::Scalar>> beside;
    cv::Point probe;
    uchar opacity;
  } cases[] = {
      {"the back of a folder", front, {{{200, 160, 160, 40}, blue}}, {280, 180}, 255},
      {"its colour elsewhere in the scene",
       front,
       {{{200, 160, 160, 40}, blue}, {{560, 20, 60, 60}, blue}},
       {280, 180},
       0},
      {"a plate the subject lies on", front, {{{185, 185, 270, 230}, blue}}, {190, 300}, 0},
      {"a shadow it casts", front, {{{210, 400, 240, 14}, cv::Scalar::all(70)}}, {300, 407}, 0},
      {"the backdrop up to the frame", wideFront, {{{500, 0, 140, 400}, blue}}, {570, 200}, 0},
  };
  for (const auto& each : cases) {
    cv::Mat photo = wall.clone();
    for (const auto& [area, colour] : each.beside) photo(area).setTo(colour);
    photo(each.front).setTo(cv::Scalar(240, 200, 150));
    cv::Mat share = sceneShare();
    share(each.front).setTo(0.99);
    const PhotoSubject::Answer answer = PhotoSubject::fromShare(share, photo);
    EXPECT_EQ(answer.doubt, Doubt::none) << each.name;
    EXPECT_EQ(opacityAt(answer, each.probe.x, each.probe.y), each.opacity) << each.name;
    EXPECT_EQ(opacityAt(answer, each.front.x - 10, each.front.y + 100), 0) << each.name;
    EXPECT_EQ(opacityAt(answer, each.front.x + 100, each.front.y + 100), 255) << each.name;
  }
}

// A piece of the scene the network is nowhere more than half sure of is a ghost and goes; a
// subject's own doubtful rim stays partly opaque.
TEST(PhotoSubjectTest, ClearsPiecesNowhereMoreThanHalfOpaque) {
  cv::Mat share = sceneShare();
  cv::circle(share, {200, 240}, 80, cv::Scalar(0.45), cv::FILLED);  // a ghost
  cv::circle(share, {480, 240}, 80, cv::Scalar(0.4), cv::FILLED);   // a subject's rim...
  cv::circle(share, {480, 240}, 70, cv::Scalar(0.98), cv::FILLED);  // ...and its body
  const PhotoSubject::Answer answer = fromShare(share);
  EXPECT_EQ(answer.doubt, Doubt::none);
  EXPECT_EQ(opacityAt(answer, 200, 240), 0);
  EXPECT_GT(opacityAt(answer, 480, 315), 0);
  EXPECT_LT(opacityAt(answer, 480, 315), 128);
  EXPECT_EQ(opacityAt(answer, 480, 240), 255);
}

// Whether nothing around `point` is left even partly opaque.
bool clearedAround(const PhotoSubject::Answer& answer, cv::Point point) {
  double most = 0;
  cv::minMaxLoc(answer.opacity(cv::Rect(point - cv::Point(4, 4), cv::Size(9, 9))), nullptr, &most);
  return most == 0;
}

// The mortar of a brick wall the network takes for subject is no subject: it goes, with its
// soft rims, the thick bits where its lines cross and the short stretches the frame cuts off,
// and a subject lying on it stays.
TEST(PhotoSubjectTest, ClearsALatticeAndKeepsTheSubjectOnIt) {
  cv::Mat share = sceneShare();
  for (int y = 20; y < share.rows; y += 60)
    cv::line(share, {0, y}, {share.cols, y}, cv::Scalar(0.9), 4);
  for (int x = 30; x < share.cols; x += 120)
    cv::line(share, {x, 0}, {x, share.rows}, cv::Scalar(0.9), 4);
  cv::circle(share, {330, 260}, 40, cv::Scalar(0.98), cv::FILLED);
  // Beside it a wall of its own, whose crossings are wider than its lines ...
  cv::Mat wall = share(cv::Rect(0, 0, 250, 250));
  wall.setTo(0.01);
  for (int x = 20; x < wall.cols; x += 100) {
    cv::line(wall, {x, 0}, {x, 200}, cv::Scalar(0.9), 4);
    cv::circle(wall, {x, 200}, 14, cv::Scalar(0.9), cv::FILLED);
  }
  cv::line(wall, {0, 200}, {220, 200}, cv::Scalar(0.9), 4);
  // ... and a short stretch of mortar at the frame's edge.
  share(cv::Rect(0, 290, 25, 150)).setTo(0.01);
  cv::line(share, {0, 300}, {20, 340}, cv::Scalar(0.9), 4);
  cv::GaussianBlur(share, share, {5, 5}, 0);
  const PhotoSubject::Answer answer = fromShare(share);
  EXPECT_EQ(answer.doubt, Doubt::none);
  EXPECT_EQ(opacityAt(answer, 330, 260), 255);
  for (const cv::Point cleared : {cv::Point(600, 20), cv::Point(30, 400), cv::Point(120, 200),
                                  cv::Point(120, 100), cv::Point(10, 320)})
    EXPECT_TRUE(clearedAround(answer, cleared)) << cleared;
}

// A plant the network holds whole keeps its stalks, seeds and filaments, though a stalk runs
// far across the photo and past its top like a lattice's line and the frame cuts off its pot.
TEST(PhotoSubjectTest, KeepsTheThinPartsOfASubjectHeldWhole) {
  // The share and the photo drawn alike: the plant green on the grey scene, its pot brown.
  cv::Mat share = sceneShare();
  cv::Mat photo = flatPhoto();
  const auto draw = [&](auto&& shape, double sure, const cv::Scalar& colour) {
    shape(share, cv::Scalar(sure));
    shape(photo, colour);
  };
  const cv::Scalar green(40, 140, 60);
  draw(
      [](cv::Mat& on, const cv::Scalar& value) {
        cv::rectangle(on, {260, 380, 120, 100}, value, cv::FILLED);
      },
      0.97, cv::Scalar(50, 90, 170));
  draw(
      [](cv::Mat& on, const cv::Scalar& value) {
        cv::ellipse(on, {320, 360}, {90, 40}, 0, 0, 360, value, cv::FILLED);
      },
      0.97, green);
  const cv::Point base(320, 340);
  for (const cv::Point tip : {cv::Point(250, 0), cv::Point(420, 60), cv::Point(190, 120)}) {
    draw(
        [&](cv::Mat& on, const cv::Scalar& value) {
          cv::line(on, base, tip, value, 4);
          cv::circle(on, tip, 7, value, cv::FILLED);  // a seed
        },
        0.95, green);
  }
  for (const cv::Point end : {cv::Point(450, 35), cv::Point(455, 70), cv::Point(160, 95)}) {
    const cv::Point seed = end.x > 320 ? cv::Point(420, 60) : cv::Point(190, 120);
    draw([&](cv::Mat& on, const cv::Scalar& value) { cv::line(on, seed, end, value, 3); }, 0.95,
         green);  // a filament
  }
  cv::GaussianBlur(share, share, {5, 5}, 0);
  const PhotoSubject::Answer answer = PhotoSubject::fromShare(share, photo);
  EXPECT_EQ(answer.doubt, Doubt::none);
  const struct {
    const char* part;
    cv::Point point;
  } parts[] = {
      {"the pot", {320, 450}},   {"a stalk", {285, 170}},   {"its end past the top", {251, 2}},
      {"a stalk", {370, 200}},   {"a seed", {420, 60}},     {"a seed", {190, 120}},
      {"a filament", {437, 46}}, {"a filament", {175, 107}}};
  for (const auto& each : parts)
    EXPECT_GE(opacityAt(answer, each.point.x, each.point.y), 128) << each.part << each.point;
}

// A seed head whose filaments the frame cuts at the left, the right and the top, on a scene
// with a few light stones of the filaments' colour: the network holds it whole, and its
// filaments stay, each running out from the head past one side only.
TEST(PhotoSubjectTest, KeepsThinPartsOfASubjectHeldWholeThatRunOffSeveralSides) {
  cv::Mat share = sceneShare();
  cv::Mat photo = flatPhoto();
  const cv::Scalar pale(225, 235, 240);
  for (int stone = 0; stone < 12; ++stone)
    cv::circle(photo, {40 + 50 * stone, 400 + stone % 3 * 20}, 3, pale, cv::FILLED);
  const cv::Point head(320, 260);
  const cv::Point ends[] = {{-20, 180}, {-20, 320}, {660, 200}, {660, 330}, {250, -20}, {400, -20}};
  for (const cv::Point end : ends) {
    cv::line(share, head, end, cv::Scalar(0.95), 4);
    cv::line(photo, head, end, pale, 4);
  }
  cv::circle(share, head, 40, cv::Scalar(0.97), cv::FILLED);
  cv::circle(photo, head, 40, cv::Scalar(40, 100, 150), cv::FILLED);
  cv::GaussianBlur(share, share, {5, 5}, 0);
  const PhotoSubject::Answer answer = PhotoSubject::fromShare(share, photo);
  EXPECT_EQ(answer.doubt, Doubt::none);
  EXPECT_EQ(opacityAt(answer, head.x, head.y), 255);
  for (const cv::Point end : ends) {
    const cv::Point halfway = (head + end) / 2;
    EXPECT_GE(opacityAt(answer, halfway.x, halfway.y), 128) << halfway;
  }
}

// A seed head near the top-left corner, the frame cutting its top and its left: the tufts at
// its filaments' ends touch, one arc of them running past both sides. A fan running out from a
// head only cuts the frame's corner; it does not cross the photo as a lattice's lines do, and
// it stays.
TEST(PhotoSubjectTest, KeepsAFanOfFilamentsTheFrameCutsAtTheTopAndTheLeft) {
  cv::Mat share = sceneShare();
  cv::Mat photo = flatPhoto();
  const cv::Scalar pale(225, 235, 240);
  const cv::Point head(150, 130);
  constexpr int kReach = 220;
  const auto draw = [&](auto&& shape, double sure, const cv::Scalar& colour) {
    shape(share, cv::Scalar(sure));
    shape(photo, colour);
  };
  std::vector<cv::Point> halfways;
  for (int ray = 0; ray < 16; ++ray) {
    const double angle = 3.14159265358979 * (ray + 0.5) / 8;
    const cv::Point tip = head + cv::Point(static_cast<int>(kReach * std::cos(angle)),
                                           static_cast<int>(kReach * std::sin(angle)));
    draw([&](cv::Mat& on, const cv::Scalar& value) { cv::line(on, head, tip, value, 4); }, 0.95,
         pale);
    halfways.push_back((head + tip) / 2);
  }
  draw(
      [&](cv::Mat& on, const cv::Scalar& value) {
        cv::circle(on, head, kReach, value, 5);  // the tufts, end to end
      },
      0.95, pale);
  draw([&](cv::Mat& on, const cv::Scalar& value) { cv::circle(on, head, 40, value, cv::FILLED); },
       0.97, cv::Scalar(40, 100, 150));
  cv::GaussianBlur(share, share, {5, 5}, 0);
  const PhotoSubject::Answer answer = PhotoSubject::fromShare(share, photo);
  EXPECT_EQ(answer.doubt, Doubt::none);
  EXPECT_EQ(opacityAt(answer, head.x, head.y), 255);
  for (const cv::Point halfway : halfways)
    EXPECT_GE(opacityAt(answer, halfway.x, halfway.y), 128) << "a filament at " << halfway;
  EXPECT_GE(opacityAt(answer, head.x + kReach, head.y), 128) << "the tufts";
}

// A subject whose thin parts run off one side of the frame is told from mortar hanging from a
// subject by whether those parts have the colours of the scene the network is certain of: the
// mortar of the wall around goes, while a seed head keeps its filaments though the network
// dropped some of them and their tufts, which lie in what is cleared in the filaments' colour.
TEST(PhotoSubjectTest, TellsThinPartsRunningOffOneSideFromMortarByTheSceneItIsCertainOf) {
  const cv::Scalar pale(225, 235, 240);
  const cv::Scalar mortar(200, 200, 200);
  struct Case {
    const char* name;
    cv::Mat share;
    cv::Mat photo;
    cv::Point line;  // a point on a thin part running off the frame
    uchar opacity;   // what is left of it
  };
  std::vector<Case> cases;
  {
    // Mortar the network kept hanging from a ball on a brick wall, down past the bottom edge.
    Case ladder{
        "mortar", cv::Mat(480, 640, CV_32FC1, cv::Scalar(0.001)), flatPhoto(), {290, 400}, 0};
    ladder.photo.setTo(cv::Scalar(60, 60, 110));
    for (int x = 20; x < 640; x += 60) cv::line(ladder.photo, {x, 0}, {x, 480}, mortar, 4);
    for (int y = 30; y < 480; y += 90) cv::line(ladder.photo, {0, y}, {640, y}, mortar, 4);
    for (const int x : {290, 350}) {
      cv::line(ladder.share, {x, 150}, {x, 480}, cv::Scalar(0.9), 4);
      cv::line(ladder.photo, {x, 150}, {x, 480}, mortar, 4);
    }
    cv::circle(ladder.share, {320, 150}, 60, cv::Scalar(0.98), cv::FILLED);
    cv::circle(ladder.photo, {320, 150}, 60, cv::Scalar(200, 120, 40), cv::FILLED);
    cases.push_back(ladder);
  }
  {
    // A seed head whose filaments run off the left edge; the right half of its filaments the
    // network holds only near the head, and their tufts it dropped.
    Case seedHead{
        "seed head", cv::Mat(480, 640, CV_32FC1, cv::Scalar(0.001)), flatPhoto(), {200, 240}, 255};
    const cv::Point head(440, 240);
    for (int ray = 0; ray < 18; ++ray) {
      const double angle = 3.14159265358979 * ray / 9;
      const bool held = std::cos(angle) < 0;
      const cv::Point tip = head + cv::Point(static_cast<int>((held ? 460 : 170) * std::cos(angle)),
                                             static_cast<int>(200 * std::sin(angle)));
      cv::line(seedHead.photo, head, tip, pale, 4);
      cv::circle(seedHead.photo, tip, 9, pale, cv::FILLED);
      const cv::Point half = (head + tip) / 2;
      cv::line(seedHead.share, head, half, cv::Scalar(0.95), 4);
      const cv::Scalar sure(held ? 0.95 : 0.02);
      cv::line(seedHead.share, half, tip, sure, 4);
      cv::circle(seedHead.share, tip, 9, sure, cv::FILLED);
    }
    cv::circle(seedHead.share, head, 40, cv::Scalar(0.97), cv::FILLED);
    cv::circle(seedHead.photo, head, 40, cv::Scalar(40, 100, 150), cv::FILLED);
    cases.push_back(seedHead);
  }
  for (Case& each : cases) {
    cv::GaussianBlur(each.share, each.share, {5, 5}, 0);
    const PhotoSubject::Answer answer = PhotoSubject::fromShare(each.share, each.photo);
    EXPECT_EQ(answer.doubt, Doubt::none) << each.name;
    EXPECT_EQ(opacityAt(answer, each.line.x, each.line.y), each.opacity) << each.name;
  }
}

// A solid object the network tells cleanly from the scene is a subject even where it is only
// moderately sure inside it (the keys of a calculator): faint specks are refused, it is not.
TEST(PhotoSubjectTest, KeepsASolidSubjectTheNetworkIsModeratelySureOf) {
  cv::Mat share = sceneShare();
  cv::rectangle(share, {400, 300, 60, 80}, cv::Scalar(0.95), cv::FILLED);
  cv::rectangle(share, {405, 320, 50, 55}, cv::Scalar(0.62), cv::FILLED);
  const PhotoSubject::Answer answer = fromShare(share);
  EXPECT_EQ(answer.doubt, Doubt::none);
  EXPECT_GE(opacityAt(answer, 430, 350), 128);
}

// What makes no sticker is refused with the reason: nothing found, only a lattice, faint
// specks scattered like a texture, a subject in one place too faintly told from the scene, or
// doubt over most of the photo (a close-up).
TEST(PhotoSubjectTest, SaysWhyItFindsNoSubject) {
  cv::Mat lattice = sceneShare();
  for (int x = 10; x < lattice.cols; x += 40)
    cv::line(lattice, {x, 0}, {x, lattice.rows}, cv::Scalar(0.95), 3);
  cv::Mat faint = sceneShare();
  for (int x = 40; x < faint.cols; x += 100)
    cv::circle(faint, {x, x % 400 + 40}, 12, cv::Scalar(0.6), cv::FILLED);
  // A building or a toy the network is unsure of, but sees in one place.
  cv::Mat unsure = sceneShare();
  cv::rectangle(unsure, {150, 120, 300, 260}, cv::Scalar(0.55), cv::FILLED);
  cv::Mat closeUp = sceneShare();
  closeUp.setTo(0.4);
  cv::circle(closeUp, {320, 240}, 60, cv::Scalar(0.98), cv::FILLED);
  const struct {
    const char* name;
    cv::Mat share;
    Doubt doubt;
  } cases[] = {
      {"nothing", sceneShare(), Doubt::nothing},
      {"a lattice", lattice, Doubt::nothing},
      {"faint specks", faint, Doubt::fragments},
      {"a faint subject in one place", unsure, Doubt::faint},
      {"a close-up", closeUp, Doubt::fillsTheFrame},
  };
  for (const auto& each : cases) EXPECT_EQ(fromShare(each.share).doubt, each.doubt) << each.name;
}

}  // namespace
}  // namespace glimra
