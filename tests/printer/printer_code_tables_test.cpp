/*
 * Pins down how raw printer replies become numbers, wording and progress. The lenient readers take
 * loosely typed JSON and give nothing when a value does not fit; the status readers build state,
 * sub-state and alert codes; the tables and job progress turn codes into text and a fraction. The
 * tests share no state, and most are tables where a new case is one more row.
 */
#include <gtest/gtest.h>

#include "printer/job_progress.h"
#include "printer/lenient_readers.h"
#include "printer/printer_code_tables.h"
#include "printer/printer_status.h"
#include "printer/printer_status_readers.h"

namespace glimra {
namespace {

using json::Value;

TEST(PrinterCodeTables, SubStateProgressAndLabels) {
  EXPECT_EQ(printerSubStateProgress(3019), (SubStateProgress{"Printing Magenta...", 0.66}));
  EXPECT_EQ(printerSubStateProgress(3031), (SubStateProgress{"Ejecting...", 0.97}));
  // A sub-state without wording of its own falls back to plain printing at 0.6.
  EXPECT_EQ(printerSubStateProgress(3004), (SubStateProgress{"Printing...", 0.6}));
  EXPECT_EQ(printerSubStateProgress(-1), (SubStateProgress{"Printing...", 0.6}));

  struct Case {
    std::optional<std::string> (*label)(const std::optional<std::string>&);
    std::optional<std::string> text;
    std::optional<std::string> expected;
  };
  const std::string fault6000 =
      "Printer entered a hardware error state - power off the printer and clear any jammed paper "
      "or ribbon before retrying.";
  // A whole number is looked up and written back in plain form, so "+20" ends in (20); a leading
  // blank leaves the text as it was. Unlisted numbers become Unknown for states and sub-states,
  // but media sizes return them untouched.
  const std::vector<Case> cases{
      {printerStateLabel, "20", "Idle (20)"},
      {printerStateLabel, "+20", "Idle (20)"},
      {printerStateLabel, " 20", " 20"},
      {printerStateLabel, "busy", "busy"},
      {printerStateLabel, "", ""},
      {printerStateLabel, "70", "Unknown (70)"},
      {printerStateLabel, std::nullopt, std::nullopt},
      {printerSubStateLabel, "3030", "Cutting (3030)"},
      {printerSubStateLabel, "3004", "Unknown (3004)"},
      {printerSubStateLabel, "4002", "Sleep (4002)"},
      {printerSubStateLabel, "6000", fault6000 + " (6000)"},
      {mediaSizeLabel, "5013", "4 x 7 (5013)"},
      {mediaSizeLabel, "5011", "No media requested (5011)"},
      {mediaSizeLabel, "5010", "5010"},
      {mediaSizeLabel, "-5013", "-5013"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.label(c.text), c.expected) << c.text.value_or("nil");
}

TEST(PrinterCodeTables, AlertsAndFaults) {
  EXPECT_EQ(actionRequiredAlertCodes().size(), 13u);
  // One listed code is enough: 5506 tips the first list. An empty list counts as needing action.
  EXPECT_TRUE(alertsRequireAction({5001, 5506}));
  EXPECT_FALSE(alertsRequireAction({5001, 5002}));
  EXPECT_TRUE(alertsRequireAction({}));
  int known = 0;
  // Adding or dropping a message for a code from 5000 to 9999 changes this count.
  for (std::int64_t code = 5000; code < 10000; ++code) known += printerAlertMessage(code) ? 1 : 0;
  EXPECT_EQ(known, 67);
  EXPECT_EQ(printerAlertMessage(8008), "File size of job is too large as submitted.");
  EXPECT_EQ(printerAlertMessage(5302), printerAlertMessage(5303));
  EXPECT_FALSE(printerAlertMessage(9999));
  EXPECT_TRUE(printerFaultMessage(5000));
  EXPECT_FALSE(printerFaultMessage(5001));
}

TEST(JobProgress, FollowsStatesCutsAndCopies) {
  struct Case {
    std::int64_t state, sub, done, total, index, copies;
    JobProgress expected;
  };
  // Several copies split the span from 0.57 to 0.97 evenly. Magenta alone stands at 0.66, 0.225 of
  // the way, so copy 2 of 2 gives 0.57 + 0.4 * (1 + 0.225) / 2 = 0.815. Cuts fill 0.79 to 0.97, so
  // 4 of 10 gives 0.79 + 0.18 * 0.4 = 0.862. States 5 and 9 override the sub-state and counters
  // given with them.
  const std::vector<Case> cases{
      {1, 0, 0, 0, 0, 1, {"prepare", "Initializing...", 0.57}},
      {9, 3030, 2, 5, 0, 3, {"done", "Complete", 1.0}},
      {5, 3030, 2, 5, 0, 3, {"print", "Processing...", 0.6}},
      {3, 3019, 0, 0, 0, 1, {"print", "Printing Magenta...", 0.66}},
      {3, 3019, 0, 0, 1, 2, {"print", "Copy 2/2: Printing Magenta...", 0.815}},
      {3, 3028, 0, 0, 0, 1, {"cut", "Positioning cutter...", 0.77}},
      {3, 3028, 0, 0, 0, 3, {"cut", "Copy 1/3: Positioning cutter...", 0.5 / 3 * 0.4 + 0.57}},
      {3, 3029, 0, 0, 0, 1, {"cut", "Homing cutter...", 0.78}},
      {3, 3030, 4, 10, 0, 1, {"cut", "Cutting 4 of 10...", 0.862}},
      {3, 3030, 0, 10, 0, 1, {"cut", "Cutting 1 of 10...", 0.79}},
      {3, 3017, 0, 1, 0, 1, {"cut", "Cutting...", 0.79}},
      {3, 3017, 0, 10, 0, 1, {"cut", "Cutting 1 of 10...", 0.79}},
      {3, 3031, 0, 10, 0, 1, {"cut", "Ejecting...", 0.97}},
      {3, 0, 3, 3, 0, 1, {"cut", "Cutting 3 of 3...", 0.97}},
      // Counters beyond their totals are held at the ends.
      {3, 3030, 15, 10, 0, 1, {"cut", "Cutting 10 of 10...", 0.97}},
      {3, 3030, -4, 10, 0, 1, {"cut", "Cutting 1 of 10...", 0.79}},
      {3, 3019, 0, 0, 7, 2, {"print", "Copy 2/2: Printing Magenta...", 0.815}},
      {3, 3019, 0, 0, -3, 2, {"print", "Copy 1/2: Printing Magenta...", 0.615}},
      {3,
       3030,
       0,
       0,
       INT64_MAX,
       INT64_MAX,
       {"cut", "Copy 9223372036854775807/9223372036854775807: Cutting...", 0.97}},
  };
  for (const auto& c : cases) {
    const auto got = jobProgressState(c.state, c.sub, c.done, c.total, c.index, c.copies);
    EXPECT_EQ(got.phase, c.expected.phase) << c.state << "/" << c.sub;
    EXPECT_EQ(got.message, c.expected.message) << c.state << "/" << c.sub;
    EXPECT_NEAR(got.fraction, c.expected.fraction, 1e-9) << c.state << "/" << c.sub;
  }
  EXPECT_EQ(jobFailedText(7, 5000, " - jam"), "Job failed (state=7, sub=5000) - jam");
}

TEST(LenientReaders, ReadNumbersTextsAndPairs) {
  struct IntCase {
    Value value;
    std::optional<std::int64_t> expected;
  };
  // Fractions are cut toward zero. Text must be a whole number without blanks, and a value outside
  // the signed 64-bit range gives nothing instead of wrapping.
  const std::vector<IntCase> ints{
      {12, 12},
      {-3.9, -3},
      {"42", 42},
      {"+7", 7},
      {"-7", -7},
      {" 7", {}},
      {"", {}},
      {"1.5", {}},
      {true, {}},
      {Value::array(), {}},
      {1e300, {}},
      {"99999999999999999999", {}},
      {18446744073709551615ull, {}},
  };
  for (const auto& c : ints) EXPECT_EQ(lenientInt(&c.value), c.expected) << c.value.dump();
  EXPECT_EQ(lenientInt(nullptr), std::nullopt);

  struct TextCase {
    Value value;
    std::optional<std::string> expected;
  };
  // Unlike lenientInt, this trims blanks, and it turns numbers into text.
  const std::vector<TextCase> texts{
      {" 60\n", "60"}, {20, "20"}, {3.5, "3.5"}, {Value::object(), {}}, {nullptr, {}},
  };
  for (const auto& c : texts) EXPECT_EQ(lenientText(&c.value), c.expected) << c.value.dump();

  struct PairCase {
    Value value;
    std::optional<IntegerPair> expected;
  };
  // Blanks around the numbers are allowed, but there must be exactly two and the second may not be
  // 0.
  const std::vector<PairCase> pairs{
      {"2/3", IntegerPair{2, 3}},
      {" 2 / 3 ", IntegerPair{2, 3}},
      {"2/0", {}},
      {"2", {}},
      {"/3", {}},
      {"2/3/4", {}},
      {"2/", {}},
      {23, {}},
  };
  for (const auto& c : pairs) EXPECT_EQ(slashPair(&c.value), c.expected) << c.value.dump();
}

TEST(LenientReaders, CopyCounters) {
  struct Case {
    Value info;
    std::int64_t fallback;
    CopyCounters expected;
  };
  // Expected is a copy index counted from 0, then the number of copies. The index is held within
  // the copies, so "5/2" gives {1, 2}. The fallback serves when the reply names no count, and a
  // fallback of 0 still means one copy. In the last row, taking 1 from the smallest 64-bit number
  // would overflow.
  const std::vector<Case> cases{
      {{{"printing-page-number", "2/3"}}, 1, {1, 3}},
      {{{"copies", "1/2"}}, 1, {0, 2}},
      // A plain page number counts from 1 like the slash form; both stay within the copies.
      {{{"printing-page-number", 1}, {"copies", 2}}, 1, {0, 2}},
      {{{"printing-page-number", 2}, {"total-pages", 2}}, 1, {1, 2}},
      {{{"printing-page-number", 5}, {"total-pages", 3}}, 1, {2, 3}},
      {{{"printing-page-number", 0}, {"copies", "4"}}, 1, {0, 4}},
      {{{"printing-page-number", "5/2"}}, 1, {1, 2}},
      {{{"printing-page-number", "0/3"}}, 1, {0, 3}},
      {Value::object(), 0, {0, 1}},
      {Value::object(), 3, {0, 3}},
      {{{"printing-page-number", "-9223372036854775808/2"}}, 1, {0, 2}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(copyCounters(c.info, c.fallback), c.expected) << c.info.dump();
}

TEST(PrinterStatusReaders, AlertsCodesAndLines) {
  const Value array = Value::array({"5306", "5401"});
  const Value numbers = Value::array({5306, 0});
  const Value zero = 0;
  EXPECT_EQ(alertsText(&array), "5306 5401");
  EXPECT_EQ(alertsText(&numbers), "5306 0");
  // A lone 0 means no alerts, yet a 0 inside an array stays in the text.
  EXPECT_EQ(alertsText(&zero), "");
  // Runs of digits are picked out whatever stands between them; a 0 is dropped, and a run too
  // large for 64 bits is skipped without losing the codes after it.
  EXPECT_EQ(alertCodes("A5306-B0007"), (std::vector<std::int64_t>{5306, 7}));
  EXPECT_EQ(alertCodes("::0"), std::vector<std::int64_t>{});
  EXPECT_EQ(alertCodes("5306:99999999999999999999999:5401"),
            (std::vector<std::int64_t>{5306, 5401}));
  // Codes without a message are left out, and repeated codes repeat their sentence.
  EXPECT_EQ(alertsMessage({9999}), std::nullopt);
  EXPECT_EQ(
      alertsMessage({5001, 9999, 5001}),
      "Paper is empty - load a new sheet and wait for the printer to resume. Paper is empty - "
      "load a new sheet and wait for the printer to resume.");
  EXPECT_EQ(rawAlertLine(std::nullopt, 0, "", {}),
            "Printer alert raw: state=nil sub=0 alerts=<empty> codes=[]");
  EXPECT_EQ(rawAlertLine("60", 3017, "5001:5506", {5001, 5506}),
            "Printer alert raw: state=60 sub=3017 alerts=5001:5506 codes=[5001, 5506]");
}

TEST(PrinterStatus, ReadsStateAndSubStateOneWayEverywhere) {
  struct Case {
    Value reply;
    PrinterStatus expected;
  };
  // The result array is read by position: state, sub-state, alerts. The state is kept as trimmed
  // text, an unreadable sub-state becomes 0, and a result that is no array gives the empty status.
  const std::vector<Case> cases{
      {{{"result", {"20", "2000", "::0"}}}, {"20", 2000, "::0", {}}},
      {{{"result", {" 60", 6000, "5001"}}}, {"60", 6000, "5001", {5001}}},
      {{{"result", {40, "3030"}}}, {"40", 3030, "", {}}},
      {{{"result", {"40", "x"}}}, {"40", 0, "", {}}},
      {{{"result", {"40", 1e300}}}, {"40", 0, "", {}}},
      {{{"result", "20"}}, {std::nullopt, 0, "", {}}},
      {Value::object(), {std::nullopt, 0, "", {}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PrinterStatus::fromReply(c.reply), c.expected) << c.reply.dump();
}

}  // namespace
}  // namespace glimra
