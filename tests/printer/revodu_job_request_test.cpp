/*
 * Checks the JSON in which print and cut jobs are sent and the reading of the printer's answers,
 * using plain values and no transport. Job options become a method name, params and sometimes
 * extra top-level keys, in one shape for Bluetooth and another for USB. commandEnvelope then joins
 * these with an id into the finished command. For the way back, parseJobID and jobRejectionMessage
 * are applied to the same job reply, while parseJobIDList searches a reply of varying shape for a
 * job that is active.
 */
#include <gtest/gtest.h>

#include "printer/command_envelope.h"
#include "printer/job_id_list.h"
#include "printer/print_transport_error.h"
#include "printer/revodu_job_request.h"
#include "printer/sidecar_cli_error.h"

namespace glimra {
namespace {

using json::Value;

// Options for a picture alone or for a picture with a cut file. The cut file has size 0 when there
// is none, and the other values differ too, so a mix-up of the two kinds shows in the results.
JobRequestOptions options(bool printOnly, std::int64_t copies = 2) {
  return {.printOnly = printOnly,
          .jpegSize = 1000,
          .pltSize = printOnly ? 0 : 200,
          .mediaSize = printOnly ? 5012 : 5013,
          .mediaType = printOnly ? 2010 : 2030,
          .jobType = printOnly ? 0 : 600,
          .copies = copies};
}

TEST(RevOduJobRequest, BluetoothForms) {
  // The second argument chooses Bluetooth, the third becomes send_time, and the empty stem has no
  // effect because the file names are fixed here. The whole object is compared, so an additional
  // key fails the test as well.
  const auto printOnly = makeJobRequest(options(true), true, 1700000000, "");
  EXPECT_EQ(printOnly.method, "print_job");
  EXPECT_FALSE(printOnly.extra);
  EXPECT_EQ(printOnly.params.value, (Value{{"file_size", 1000},
                                           {"file_name", "p.jpg"},
                                           {"copies", 2},
                                           {"file_type", 11},
                                           {"job_type", 0},
                                           {"channel", 528},
                                           {"media_type", 2010},
                                           {"media_size", 5012},
                                           {"picture_size", 1000},
                                           {"send_time", 1700000000},
                                           {"os", "m_"}}));

  // A combined job carries two complete commands as its params, the print first and the cut
  // second. Each has its own id and spec-type of 0, while the outer command gets spec-type 1
  // through extra. The sizes tell them apart: 1000 bytes for p.jpg and 200 for c.plt.
  const auto combo = makeJobRequest(options(false), true, 0, "");
  EXPECT_EQ(combo.method, "combo-job");
  ASSERT_TRUE(combo.extra);
  EXPECT_EQ(combo.extra->value, (Value{{"spec-type", 1}}));
  const Value print = {{"id", 0},
                       {"method", "print-job"},
                       {"spec-type", 0},
                       {"params",
                        {{"channel", 528},
                         {"copies", 2},
                         {"document-format", 9},
                         {"document-name", "p.jpg"},
                         {"file-size", 1000},
                         {"job-type", 600},
                         {"media-size", 5013},
                         {"media-type", 2030}}}};
  const Value cut = {{"id", 0},
                     {"method", "cut-job"},
                     {"spec-type", 0},
                     {"params",
                      {{"channel", 528},
                       {"copies", 2},
                       {"document-format", 18},
                       {"document-name", "c.plt"},
                       {"file-size", 200},
                       {"job-type", 600},
                       {"media-size", 5013},
                       {"media-type", 2030}}}};
  EXPECT_EQ(combo.params.value, Value::array({print, cut}));
  // In the envelope the extra key sits at the top level.
  const Value envelope = commandEnvelope(7, combo.method, combo.params.value, combo.extra->value);
  EXPECT_EQ(envelope["spec-type"], 1);
  EXPECT_EQ(envelope["params"][0]["spec-type"], 0);
}

TEST(RevOduJobRequest, UsbForms) {
  // A stem is 32 lowercase hex digits and differs from one call to the next. Over USB it names the
  // documents, so print and cut files of one job share it.
  const std::string stem = newDocumentStem();
  EXPECT_EQ(stem.size(), 32u);
  EXPECT_EQ(stem.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(stem, newDocumentStem());

  const auto printOnly = makeJobRequest(options(true), false, 0, stem);
  EXPECT_EQ(printOnly.method, "print-job");
  EXPECT_FALSE(printOnly.extra);
  const Value& print = printOnly.params.value;
  EXPECT_EQ(print.size(), 15u);
  EXPECT_EQ(print["document-name"], stem + ".jpg");
  EXPECT_EQ(print["channel"], 14864);
  EXPECT_EQ(print["job-url"], "");
  // Both values change with the job, so their form is checked: 40 lowercase hex digits each, and
  // not the same digits twice.
  for (const char* key : {"uuid", "hash-value"}) {
    const auto text = print[key].get<std::string>();
    EXPECT_EQ(text.size(), 40u) << key;
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
  }
  EXPECT_NE(print["uuid"], print["hash-value"]);
  EXPECT_EQ(print["user-account"].get<std::string>().size(), 8u);

  const auto combo = makeJobRequest(options(false), false, 0, stem);
  EXPECT_EQ(combo.method, "combo-job");
  EXPECT_FALSE(combo.extra);
  ASSERT_EQ(combo.params.value.size(), 2u);
  // Comparing params with itself is intended: the check is that the entry has no keys besides
  // method and params, unlike its Bluetooth counterpart with id and spec-type.
  EXPECT_EQ(combo.params.value[0],
            (Value{{"method", "print-job"}, {"params", combo.params.value[0]["params"]}}));
  const Value& cut = combo.params.value[1]["params"];
  EXPECT_EQ(combo.params.value[1]["method"], "cut-job");
  // The hash-value equals the one from the earlier print-only request. It is therefore not drawn
  // anew per call; two requests with the same stem agree on it.
  EXPECT_EQ(cut, (Value{{"file-size", 200},
                        {"document-format", 18},
                        {"document-name", stem + ".plt"},
                        {"job-url", ""},
                        {"hash-method", 1},
                        {"hash-value", print["hash-value"]},
                        {"timeout", 100}}));
}

TEST(RevOduJobRequest, ClampsCopies) {
  // Copies are held between 1 and 99 in both forms: 0 and -5 are sent as 1, 250 as 99, and 99
  // stays as it is.
  for (const auto& [asked, sent] :
       std::vector<std::pair<int, int>>{{0, 1}, {-5, 1}, {250, 99}, {99, 99}}) {
    EXPECT_EQ(makeJobRequest(options(true, asked), true, 0, "").params.value["copies"], sent);
    EXPECT_EQ(makeJobRequest(options(true, asked), false, 0, "s").params.value["copies"], sent);
  }
}

TEST(RevOduJobRequest, ReadsTheJobReply) {
  struct Case {
    Value reply;
    std::optional<std::uint32_t> id;
    // A rejection needs an error code inside result and no job id: code 5 beside id 3 is ignored,
    // and so is a code at the top level. The code may be a number in a string, as "5401" shows.
    // "busy" and 1.5 are reported as -1, and even 0 counts as a rejection.
    std::optional<std::string> rejection;
  };
  const std::string paper =
      "Paper cartridge is out of paper - refill or replace the paper cassette and retry.";
  // The id may sit in result, in an element of a result array or at the top level, spelled job-id
  // or job_id. It must be a number that fits 32 unsigned bits. 0 is accepted, 4294967296 is one
  // too large, and the string "42" does not count. The unusable -1 is passed over in favour of the
  // top-level 5.
  const std::vector<Case> cases{
      {{{"result", {{"job-id", 42}}}}, 42, {}},
      {{{"result", Value::array({{{"job_id", 7}}})}}, 7, {}},
      {{{"job_id", 9}}, 9, {}},
      {{{"result", {{"job-id", "42"}}}}, {}, {}},
      {{{"result", {{"job-id", 0}}}}, 0, {}},
      {{{"result", {{"job-id", 4294967296}}}}, {}, {}},
      {{{"result", {{"job-id", -1}}}, {"job_id", 5}}, 5, {}},
      {{{"result", {{"job-id", 3}, {"error-code", 5}}}}, 3, {}},
      {{{"result", {{"error-code", "5401"}}}},
       {},
       "Printer rejected job (error-code=5401): " + paper},
      {{{"result", {{"error-code", "busy"}}}}, {}, "Printer rejected job (error-code=-1)"},
      {{{"result", {{"error-code", 0}}}}, {}, "Printer rejected job (error-code=0)"},
      {{{"result", {{"error-code", 1.5}}}}, {}, "Printer rejected job (error-code=-1)"},
      {{{"result", Value::array({{{"error-code", 8008}}})}},
       {},
       "Printer rejected job (error-code=8008): File size of job is too large as submitted."},
      {{{"error-code", 8008}}, {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseJobID(c.reply), c.id) << c.reply.dump();
    EXPECT_EQ(jobRejectionMessage(c.reply), c.rejection) << c.reply.dump();
  }
}

TEST(JobIDList, FindsTheActiveJobInAnyShape) {
  struct Case {
    Value reply;
    std::optional<std::uint32_t> id;
  };
  // The first usable id wins, and here 0 means no job, unlike in the job reply above. Lists may be
  // arrays or text split at semicolons with blanks and line breaks trimmed: "x;0;\n12\n" gives 12.
  // 7.9 is cut to 7. 8589934592 is two to the 33rd, too large for the result, so the search moves
  // on to 6.
  const std::vector<Case> cases{
      {{{"result", {{"job-id-list", {0, 23}}}}}, 23},
      {{{"result", "0; 45 ;"}}, 45},
      {{{"result", {{"job-id-list", Value::array()}}}}, {}},
      {{{"job_id", 5}}, 5},
      {{{"result", {{"job_id_list", "x;0;\n12\n"}}}}, 12},
      {Value(7.9), 7},
      {Value(-3), {}},
      {{{"result", {{"job-id-list", {8589934592LL, 6}}}}}, 6},
      {Value(true), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseJobIDList(&c.reply), c.id) << c.reply.dump();
  // The reply is passed by pointer, and a null pointer yields no id.
  EXPECT_EQ(parseJobIDList(nullptr), std::nullopt);
}

TEST(CommandEnvelope, CarriesMethodParamsAndExtraKeys) {
  EXPECT_EQ(commandEnvelope(5, "get-prop", Value::array({"model"}), std::nullopt),
            (Value{{"id", 5}, {"method", "get-prop"}, {"params", Value::array({"model"})}}));
  // An extra key replaces a standard one of the same name, so params becomes 1 instead of the
  // empty object.
  const Value replaced =
      commandEnvelope(5, "m", Value::object(), Value{{"params", 1}, {"spec-type", 1}});
  EXPECT_EQ(replaced["params"], 1);
  EXPECT_EQ(replaced["spec-type"], 1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int id = newCommandID();
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 999999);
    seen.insert(id);
  }
  // Ids may repeat. 2000 even draws from 999999 numbers give about two repeats, so more than 1900
  // distinct values leaves ample room for chance.
  EXPECT_GT(seen.size(), 1900u);
}

TEST(PrinterErrors, DescribeThemselves) {
  // A message that already reads as a rejected job is kept as it is, while other text gets
  // "Unexpected printer response: " in front.
  EXPECT_STREQ(PrintTransportError::badResponse("Printer rejected job (error-code=1)").what(),
               "Printer rejected job (error-code=1)");
  EXPECT_STREQ(PrintTransportError::badResponse("No JSON object in response").what(),
               "Unexpected printer response: No JSON object in response");
  EXPECT_STREQ(PrintTransportError::timeout().what(),
               "Printer stopped responding - power-cycle and retry.");
  EXPECT_STREQ(PrintTransportError::deviceNotFound().what(),
               "RevOdu printer not found. Check the USB cable and try again.");
  EXPECT_STREQ(PrintTransportError::chunkNack("x").what(), "Printer rejected data chunk: x");
  EXPECT_STREQ(SidecarCLIError::missingPayload("cut SVG").what(), "Missing cut SVG payload.");
  EXPECT_STREQ(SidecarCLIError::cancelled().what(), "Print job canceled.");
}

}  // namespace
}  // namespace glimra
