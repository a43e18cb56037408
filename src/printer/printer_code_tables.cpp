/*
 * Looks up the printer's numeric codes in constant tables and gives back sentences, progress
 * fractions and diagnostic labels. Two binary searches serve the tables that carry text: findCode
 * gives a whole row, textOf just the words, and both need rows in ascending code order. The list
 * of action-required codes is searched from front to back instead. The three label functions share
 * one template that parses the text and adds the number, and they differ in what they do with a
 * code that has no row.
 */
#include "printer/printer_code_tables.h"

#include <algorithm>
#include <array>

#include "printer/lenient_readers.h"

namespace glimra {
namespace {

// The text is a view of a string literal, so lookups can hand it out without copying and it stays
// valid for the whole run.
struct CodeText {
  std::int64_t code;
  std::string_view text;
};

// One sub-state carries two wordings, because progress and diagnostics can name it differently:
// 4002 shows "Processing..." to someone waiting for a job but is labelled "Sleep".
struct SubStateRow {
  std::int64_t code;
  std::string_view progress;
  double fraction;
  const char* label;  // null: the fault text of the code
};

// Sorted by code.
constexpr std::array<CodeText, 67> kAlertTexts{{
    {5001, "Paper is empty - load a new sheet and wait for the printer to resume."},
    {5002,
     "Paper is installed but the printer cannot identify its size - check the tray and media."},
    {5003, "Printer detected 4x6 media when this job expects different stock."},
    {5004, "Printer detected 5x7 media when this job expects different stock."},
    {5005, "Printer detected A4 media when this job expects different stock."},
    {5199,
     "Ribbon or paper feed jam - power off the printer and clear the jammed ribbon or media before "
     "retrying."},
    {5301, "Paper feeder alignment error - remove and reinsert the paper tray, then retry."},
    {5302, "Paper feeder alignment error - remove and reinsert the paper tray, then retry."},
    {5303, "Paper feeder alignment error - remove and reinsert the paper tray, then retry."},
    {5304, "Paper mismatch - load the correct media for this job."},
    {5305, "Paper tray position fault - reseat the tray and retry."},
    {5306, "No paper/media cartridge installed - insert the paper cartridge and retry."},
    {5401, "Paper cartridge is out of paper - refill or replace the paper cassette and retry."},
    {5402, "Paper was not picked up - reload the sheet or tray and retry."},
    {5403, "Paper jam in the feed path - power off the printer and clear the jam before retrying."},
    {5404, "Paper is too short for this job - remove it and load the correct media."},
    {5405, "Paper was not picked from the bypass path - reload the media and retry."},
    {5406, "Paper jam at the registration sensor - power off the printer and clear the jam."},
    {5407, "Paper jam before the exit sensor - power off the printer and clear the jam."},
    {5408, "Paper jam at the exit sensor - power off the printer and clear the jam."},
    {5409, "Paper jam in the fuser path - power off the printer and clear the jam."},
    {5410, "Paper was not picked for duplex handling - reload the media and retry."},
    {5411, "Paper jam at the relay sensor - power off the printer and clear the jam."},
    {5412, "Paper jam before the registration sensor - power off the printer and clear the jam."},
    {5413, "Bypass tray is out of paper - load media and retry."},
    {5414,
     "Media size mismatch - wrong paper stock loaded for this job type. Open the bottom panel to "
     "remove the paper, then power cycle and retry with the correct stock."},
    {5415, "Paper kick failed - remove and reload the media, then retry."},
    {5416, "Paper mismatch - load the correct media for this job."},
    {5417, "Printer is waiting for paper removal - remove the sheet and wait for it to resume."},
    {5418, "Printer is waiting for paper removal - remove the sheet and wait for it to resume."},
    {5419,
     "Paper was removed during the job - reload media and retry if the printer does not resume."},
    {5420, "Paper pickup jam - clear the feed path and reload the media."},
    {5506, "Printer cover is open - close it and wait for the printer to resume."},
    {6002, "Printer system error - power-cycle the printer and retry."},
    {7305, "Printer battery is very low - connect power before retrying."},
    {7306, "Printer battery charge is very low - connect power before retrying."},
    {8001, "Printer rejected an invalid print-job request."},
    {8006,
     "Printer is still processing the previous job. Wait a few seconds for it to finish cancelling "
     "or resetting, then try again."},
    {8008, "File size of job is too large as submitted."},
    {8011,
     "Printer rejected job - likely in an error state. Power it off and back on, then retry."},
    {8101, "Ink/ribbon cartridge empty - replace the cartridge."},
    {8102, "No ink ribbon installed - insert a ribbon cartridge and retry."},
    {8103,
     "Paper or ribbon jam - power off the printer and clear the jammed media before retrying."},
    {8104, "Invalid ribbon type - install the correct ribbon cartridge."},
    {8105, "Ribbon jam - power off the printer and clear the ribbon path before retrying."},
    {8106, "Ribbon initialization error - reseat or replace the ribbon cartridge."},
    {8199, "Ribbon error - reseat or replace the ribbon cartridge."},
    {8301, "Cut path is outside the printer's cut range - reduce or move the cut path and retry."},
    {8302, "Printer rejected the PLT cut data - simplify the cut path and retry."},
    {8303, "Printer timed out while processing PLT cut data - simplify the cut path and retry."},
    {8401, "Cutter media sensor jam - power off the printer and clear the cutter path."},
    {8402, "Cutter initialization paper jam - power off the printer and clear the media path."},
    {8403, "Cutter found media in the path during initialization - remove the media and retry."},
    {8404, "Cutter failed to return home - power off the printer and check the cutter path."},
    {8405, "Cutter paper handoff failed - power off the printer and clear the media path."},
    {8406, "Cutter failed to pick paper - reload the media and retry."},
    {8407, "Cutter failed to pick paper - reload the media and retry."},
    {8408, "Cutter failed to find home - power off the printer and check the cutter path."},
    {8409, "Cutter feed motor stalled - power off the printer and clear the media path."},
    {8410, "Cutter carriage motor stalled - power off the printer and check the cutter path."},
    {8411, "Cutter paper eject failed - power off the printer and remove the media."},
    {8412, "Cutter sensor jam - power off the printer and clear the cutter path."},
    {8413, "Cutter motor stalled - power off the printer and check the cutter path."},
    {9002, "Paper tray battery is very low - connect power before retrying."},
    {9003, "Paper tray battery charge is very low - connect power before retrying."},
    {9004, "Paper tray battery temperature is high - let the printer cool before retrying."},
    {9005, "Paper tray battery temperature is low - let the printer warm up before retrying."},
}};
// Kept apart from the alert texts, so that a fault sub-state and an alert are never looked up in
// each other's table: 5000 has a sentence here and none among the alerts, and 5001 the reverse.
// Rows must stay sorted by code.
constexpr std::array<CodeText, 2> kFaultTexts{{
    {5000,
     "Printer mechanism jam or internal fault - power off the printer and clear any jammed paper "
     "or ribbon before retrying."},
    {6000,
     "Printer entered a hardware error state - power off the printer and clear any jammed paper or "
     "ribbon before retrying."},
}};
// Rows must stay sorted by code for findCode. The declared size has to match the rows: with too
// few, the array ends in zero-filled rows whose code 0 breaks the order. Fractions do not rise
// with the codes (3021 gives 0.73 and 3022 gives 0.57), so a caller that wants progress which
// never falls must keep the maximum itself, as ProgressHighWatermark does.
constexpr std::array<SubStateRow, 32> kSubStates{{
    {1000, "Initializing...", 0.57, "Initializing"},
    {2000, "Idle", 0.57, "Idle"},
    {3002, "Transferring file...", 0.55, "Transferring file"},
    {3006, "Cancelling...", 0.6, "Cancelling"},
    {3007, "Updating firmware...", 0.57, "Updating firmware"},
    {3008, "Calibrating...", 0.57, "Calibrating"},
    {3009, "Semi-auto printing...", 0.6, "Semi-auto printing"},
    {3010, "Scan required...", 0.6, "Scan required"},
    {3011, "Semi-auto scanning...", 0.6, "Semi-auto scanning"},
    {3012, "Waiting to scan...", 0.6, "Waiting to scan"},
    {3013, "Waiting to copy...", 0.6, "Waiting to copy"},
    {3014, "Rendering...", 0.57, "Rendering"},
    {3015, "Initializing...", 0.57, "Initializing"},
    {3016, "Decoding...", 0.58, "Decoding"},
    {3017, "Loading paper...", 0.59, "Loading paper"},
    {3018, "Printing Yellow...", 0.62, "Printing yellow"},
    {3019, "Printing Magenta...", 0.66, "Printing magenta"},
    {3020, "Printing Cyan...", 0.7, "Printing cyan"},
    {3021, "Printing OverCoat...", 0.73, "Printing overcoat"},
    {3022, "Preheating...", 0.57, "Preheating"},
    {3023, "Cooling down...", 0.74, "Cooling down"},
    {3024, "Cleaning...", 0.74, "Cleaning"},
    {3025, "Feeding...", 0.63, "Feeding"},
    {3026, "Ejecting paper...", 0.75, "Ejecting paper"},
    {3027, "Smart sheet...", 0.74, "Smart sheet"},
    {3028, "Cut pick...", 0.76, "Cut pick"},
    {3029, "Cut home...", 0.76, "Cut home"},
    {3030, "Cutting...", 0.79, "Cutting"},
    {3031, "Ejecting...", 0.97, "Cut eject"},
    {4002, "Processing...", 0.6, "Sleep"},
    {5002, "Printer off...", 0.6, "Off"},
    {6000, "Printer error...", 0.6, nullptr},
}};

// Sorted by code. PrinterStatus compares the same states as text ("20", "30", "40", "60"), so a
// changed code has to be changed there as well.
constexpr std::array<CodeText, 6> kStates{{
    {10, "Initializing"},
    {20, "Idle"},
    {30, "Sleep"},
    {40, "Processing"},
    {50, "Off"},
    {60, "Error"},
}};

// Sorted by code. Two codes share one wording, and the number that label appends is what tells
// them apart: "No media requested (5009)" and "No media requested (5011)".
constexpr std::array<CodeText, 4> kMediaSizes{{
    {5009, "No media requested"},
    {5011, "No media requested"},
    {5012, "4 x 6"},
    {5013, "4 x 7"},
}};

// Membership here decides more than wording: through PrinterStatus::failsJob, an error state whose
// alerts are all in this list does not end a job. Adding a code therefore makes running jobs wait
// on it. The search is linear, so the order is free, but the size must match, or trailing zeros
// would count as listed codes.
constexpr std::array<std::int64_t, 13> kActionRequired{
    5001, 5306, 5401, 5402, 5417, 5418, 5419, 5420, 5506, 8101, 8102, 8104, 8106,
};

// Gives a pointer into the constant table, valid for the whole run, or null when no row has
// exactly this code. It is a template because it returns the row in the table's own type, which
// the sub-states need for their extra columns.
template <class Table>
auto findCode(const Table& table, std::int64_t code) -> decltype(&table[0]) {
  // lower_bound stops at the first row whose code is not less than the wanted one, which need not
  // be a match: 3003 lands on the row of 3006. Hence the equality test, and the end test before it
  // for codes above the last row.
  const auto it = std::lower_bound(table.begin(), table.end(), code,
                                   [](const auto& row, std::int64_t c) { return row.code < c; });
  if (it == table.end() || it->code != code) return nullptr;
  return &*it;
}

// The same search for the two-column tables. Taking a span lets tables of different lengths share
// one function, and nullopt says that the code has no row.
std::optional<std::string_view> textOf(std::span<const CodeText> table, std::int64_t code) {
  const auto it =
      std::lower_bound(table.begin(), table.end(), code,
                       [](const CodeText& row, std::int64_t c) { return row.code < c; });
  if (it == table.end() || it->code != code) return std::nullopt;
  return it->text;
}

// Steps shared by the three labels; `lookup` gives the label of a code or nothing.
template <class Lookup>
std::optional<std::string> label(const std::optional<std::string>& text, Lookup lookup) {
  // A value the printer did not send stays absent and gets no label.
  if (!text) return std::nullopt;
  const auto code = parseIntegerText(*text);
  // Text that does not parse as an integer is shown as it came, so a printer that sends words
  // still gives a readable diagnostic.
  if (!code) return *text;
  const std::optional<std::string_view> name = lookup(*code);
  // The lookup decides about unknown codes: returning nothing keeps the raw text, returning a name
  // such as "Unknown" gets the number added.
  if (!name) return *text;
  // The number printed is the parsed one: "3030" becomes "Cutting (3030)".
  return std::string(*name) + " (" + std::to_string(*code) + ")";
}

}  // namespace

// A code without a row still gets a usable step: 3031 gives "Ejecting..." at 0.97, and 3004, which
// has no row, gives the general text at 0.6.
SubStateProgress printerSubStateProgress(std::int64_t subState) {
  if (const auto* row = findCode(kSubStates, subState)) return {row->progress, row->fraction};
  return {"Printing...", 0.6};
}

std::optional<std::string_view> printerAlertMessage(std::int64_t code) {
  return textOf(kAlertTexts, code);
}

std::optional<std::string_view> printerFaultMessage(std::int64_t code) {
  return textOf(kFaultTexts, code);
}

// The span views the constant table, so the caller may keep it.
std::span<const std::int64_t> actionRequiredAlertCodes() {
  return kActionRequired;
}

// Tests one code by itself; alertsRequireAction uses it as the predicate for a whole list.
bool isActionRequiredAlert(std::int64_t code) {
  return std::find(kActionRequired.begin(), kActionRequired.end(), code) != kActionRequired.end();
}

// One code outside the list is enough for false: {5401, 5402} is true, {5401, 8105} is false
// because a ribbon jam is not listed.
bool alertsRequireAction(const std::vector<std::int64_t>& codes) {
  return std::all_of(codes.begin(), codes.end(), isActionRequiredAlert);
}

std::optional<std::string> printerStateLabel(const std::optional<std::string>& text) {
  return label(text, [](std::int64_t code) -> std::optional<std::string_view> {
    // The fallback to "Unknown" means that each text holding an integer gets a label here: "70"
    // becomes "Unknown (70)".
    return textOf(kStates, code).value_or("Unknown");
  });
}

// Resolves in three steps: no row gives "Unknown", a row without a label borrows the fault
// sentence, and other rows give their own label.
std::optional<std::string> printerSubStateLabel(const std::optional<std::string>& text) {
  return label(text, [](std::int64_t code) -> std::optional<std::string_view> {
    const auto* row = findCode(kSubStates, code);
    if (row == nullptr) return "Unknown";
    // This must come before the string_view is built, since building one from a null pointer is
    // undefined. Code 6000 takes this path, and its fault sentence is followed by "(6000)".
    if (row->label == nullptr) return printerFaultMessage(code);
    return std::string_view(row->label);
  });
}

// Passes a missing row on as nothing, unlike the state labels, so "5010" comes back as "5010" and
// not as "Unknown (5010)".
std::optional<std::string> mediaSizeLabel(const std::optional<std::string>& text) {
  return label(text, [](std::int64_t code) { return textOf(kMediaSizes, code); });
}

}  // namespace glimra
