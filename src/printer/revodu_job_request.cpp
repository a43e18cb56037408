/*
 * Builds the JSON command that creates a job, in the Bluetooth LE or the USB dialect, and reads
 * the printer's answer to it. makeJobRequest chooses the dialect by isBLE and the single or
 * combined form by printOnly, and leaves the parameters to the small builders before it. On the
 * way back, submission asks jobRejectionMessage first and parseJobID second, so a refusal is
 * reported with its code and not as a lost job ID. Nothing is kept between calls: the send time
 * and document stem come from the caller.
 */
#include "printer/revodu_job_request.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/uuid.h"
#include "printer/job_id_list.h"
#include "printer/lenient_readers.h"
#include "printer/printer_code_tables.h"

namespace glimra {
namespace {

// Fixed identity texts the printer expects in every USB job. They are our own values, the
// same in every job; the printer does not check the hash against the file.
namespace usb_identity {
constexpr const char* kDeviceUUID = "6c1f0e9a3b7d42e58a90c4d2f1b38e7a5d0c6b19";
constexpr const char* kHashValue = "e3b7a1c95d2f48060b9e7c4a1d3f85b26a0c9e74";
constexpr const char* kUserAccount = "20486173";
}  // namespace usb_identity

// Applied where the JSON is built, so the options keep the raw number: 0 is sent as 1, and 250 as
// 99.
std::int64_t clampedCopies(std::int64_t copies) {
  return std::clamp<std::int64_t>(copies, 1, 99);
}

// The keys here use underscores, while the other builders use hyphens, so entries cannot be copied
// between them unchanged. The image size goes out twice and both entries must agree.
json::Value blePrintOnly(const JobRequestOptions& o, std::int64_t sendTime) {
  return {{"file_size", o.jpegSize},
          {"file_name", "p.jpg"},
          {"copies", clampedCopies(o.copies)},
          {"file_type", 11},
          {"job_type", 0},
          {"channel", 528},
          {"media_type", o.mediaType},
          {"media_size", o.mediaSize},
          {"picture_size", o.jpegSize},
          {"send_time", sendTime},
          {"os", "m_"}};
}

// One half of a combined job. The flag switches format, name, size and method together: a cut half
// has 18, "c.plt", pltSize and "cut-job". Copies, media and job type are the same in both halves.
json::Value bleSubRequest(const JobRequestOptions& o, bool cut) {
  const json::Value params = {{"channel", 528},
                              {"copies", clampedCopies(o.copies)},
                              {"document-format", cut ? 18 : 9},
                              {"document-name", cut ? "c.plt" : "p.jpg"},
                              {"file-size", cut ? o.pltSize : o.jpegSize},
                              {"job-type", o.jobType},
                              {"media-size", o.mediaSize},
                              {"media-type", o.mediaType}};
  return {
      {"id", 0}, {"method", cut ? "cut-job" : "print-job"}, {"spec-type", 0}, {"params", params}};
}

// Serves both as the whole parameters of a print-only job and as the print half of a combined one.
json::Value usbPrintParams(const JobRequestOptions& o, const std::string& stem) {
  return {{"uuid", usb_identity::kDeviceUUID},
          {"job-url", ""},
          {"print-quality", 4},
          {"copies", clampedCopies(o.copies)},
          {"document-name", stem + ".jpg"},
          {"file-size", o.jpegSize},
          {"document-format", 9},
          {"hash-method", 1},
          {"hash-value", usb_identity::kHashValue},
          {"media-size", o.mediaSize},
          {"media-type", o.mediaType},
          {"user-account", usb_identity::kUserAccount},
          {"job-type", o.jobType},
          {"channel", 14864},
          {"timeout", 180}};
}

// Carries no copies, media or job type; in a combined USB job these travel in the print half. Both
// halves share the stem, so the two files differ in extension alone.
json::Value usbCutParams(const JobRequestOptions& o, const std::string& stem) {
  return {
      {"file-size", o.pltSize}, {"document-format", 18}, {"document-name", stem + ".plt"},
      {"job-url", ""},          {"hash-method", 1},      {"hash-value", usb_identity::kHashValue},
      {"timeout", 100}};
}

// Where a job reply keeps its payload: "result" as an object, or the first element of a
// "result" array when that is an object.
const json::Value* payloadOf(const json::Value& reply) {
  const json::Value* result = memberOf(reply, "result");
  if (result == nullptr) return nullptr;
  if (result->is_object()) return result;
  const json::Value* first = elementOf(*result, 0);
  if (first != nullptr && first->is_object()) return first;
  return nullptr;
}

// Only a JSON integer the printer could have given a job counts.
std::optional<std::uint32_t> jobIDIn(const json::Value* object) {
  if (object == nullptr) return std::nullopt;
  // A key whose value is no integer, such as the text "17", or is refused as an ID does not end
  // the search; the other spelling is still tried.
  for (const char* key : {"job_id", "job-id"}) {
    const json::Value* value = memberOf(*object, key);
    if (value == nullptr || !value->is_number_integer()) continue;
    if (const auto id = jobIDFromInteger(lenientInt(value))) return id;
  }
  return std::nullopt;
}

// Gives -1 for anything unreadable. is_number_integer is true for unsigned values too, so they are
// excluded here and read by lenientInt, as they can be too large for a signed 64-bit result.
std::int64_t errorCode(const json::Value& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) return lenientInt(&value).value_or(-1);
  if (value.is_string()) return parseIntegerText(value.get_ref<const std::string&>()).value_or(-1);
  return -1;
}

}  // namespace

RevOduJobRequest makeJobRequest(const JobRequestOptions& options, bool isBLE,
                                std::int64_t sendTimeSeconds, const std::string& documentStem) {
  if (isBLE) {
    if (options.printOnly) return {"print_job", {blePrintOnly(options, sendTimeSeconds)}, {}};
    // The print half comes first, then the cut half. The envelope gets "spec-type" 1 through
    // extra, while each half carries its own 0.
    return {"combo-job",
            {json::Value::array({bleSubRequest(options, false), bleSubRequest(options, true)})},
            RevOduCommandPayload{{{"spec-type", 1}}}};
  }
  const json::Value print = usbPrintParams(options, documentStem);
  // The braces around the object fill the payload struct; params is the object itself, not an
  // array of one.
  if (options.printOnly) return {"print-job", {print}, {}};
  const json::Value cut = usbCutParams(options, documentStem);
  return {"combo-job",
          {json::Value::array({{{"method", "print-job"}, {"params", print}},
                               {{"method", "cut-job"}, {"params", cut}}})},
          {}};
}

std::string newDocumentStem() {
  std::string stem;
  for (const char c : Uuid::random().text()) {
    if (c == '-') continue;
    // std::tolower is undefined for negative characters, hence the cast to unsigned char first.
    stem.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return stem;
}

std::optional<std::string> jobRejectionMessage(const json::Value& reply) {
  const json::Value* payload = payloadOf(reply);
  if (payload == nullptr) return std::nullopt;
  // An ID key in either spelling counts as acceptance, even beside an error code. Whether its
  // value is usable is left to parseJobID.
  if (memberOf(*payload, "job_id") != nullptr || memberOf(*payload, "job-id") != nullptr) {
    return std::nullopt;
  }
  const json::Value* code = memberOf(*payload, "error-code");
  // With neither an ID nor a code this is no refusal; the caller then fails on the missing ID
  // instead.
  if (code == nullptr) return std::nullopt;
  const std::int64_t number = errorCode(*code);
  std::string message = "Printer rejected job (error-code=" + std::to_string(number) + ")";
  if (const auto text = printerAlertMessage(number)) message += ": " + std::string(*text);
  return message;
}

// Searches from the inside out and goes on after each miss, unlike payloadOf, which settles on one
// place. For {"result": {}, "job_id": 7} the empty result yields nothing and the top level is
// read.
std::optional<std::uint32_t> parseJobID(const json::Value& reply) {
  const json::Value* result = memberOf(reply, "result");
  if (result != nullptr && result->is_object()) {
    if (const auto id = jobIDIn(result)) return id;
  }
  if (result != nullptr) {
    const json::Value* first = elementOf(*result, 0);
    if (first != nullptr && first->is_object()) {
      if (const auto id = jobIDIn(first)) return id;
    }
  }
  return jobIDIn(&reply);
}

}  // namespace glimra
