/*
 * Turns the bytes of an announcement feed into messages and picks the one to show. Decoding reads
 * each JSON message through small helpers that either throw, which voids the feed, or yield
 * nothing, which leaves that key unset. The choice then filters the messages by platform, version,
 * time and dismissal, and sorts what is left. Version texts and dates have their own parsers, and
 * the filter compares only their results. Nothing here keeps state between calls.
 */
#include "app/announcement.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/json.h"

namespace glimra {

namespace {

using json::Value;

constexpr qsizetype kMaxFeedBytes = 4 * 1024 * 1024;

// A missing key and a value of another type look the same to the caller; requiredText turns both
// into an error, while optional keys simply stay unset.
std::optional<QString> text(const Value& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

QString requiredText(const Value& object, const char* key) {
  auto value = text(object, key);
  if (!value) throw json::DecodeError(key, "expected a string");
  return *value;
}

// One entry that is not a string voids the whole list. For "platforms" and "versions" an unset
// list means no restriction, so isApplicable then lets the message through on that point.
std::optional<QStringList> textList(const Value& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_array()) return std::nullopt;
  QStringList list;
  for (const Value& entry : *found) {
    if (!entry.is_string()) return std::nullopt;
    list.append(QString::fromStdString(entry.get<std::string>()));
  }
  return list;
}

// The match is exact, so "Critical" counts as info, as do an unknown word and a missing key.
AnnouncementSeverity severity(const std::optional<QString>& value) {
  if (value == QLatin1String("warning")) return AnnouncementSeverity::warning;
  if (value == QLatin1String("critical")) return AnnouncementSeverity::critical;
  return AnnouncementSeverity::info;
}

// An entry that is no object, or lacks a text label or url, drops all actions of the message, but
// the message itself stays in the feed.
std::optional<std::vector<AnnouncementAction>> actions(const Value& object) {
  const auto found = object.find("actions");
  if (found == object.end() || !found->is_array()) return std::nullopt;
  std::vector<AnnouncementAction> list;
  for (const Value& entry : *found) {
    if (!entry.is_object()) return std::nullopt;
    auto label = text(entry, "label");
    auto url = text(entry, "url");
    if (!label || !url) return std::nullopt;
    list.push_back({*label, *url});
  }
  return list;
}

Announcement decodeAnnouncement(const Value& object) {
  if (!object.is_object()) throw json::DecodeError({}, "expected an object");
  Announcement message;
  message.id = requiredText(object, "id");
  message.severity = severity(text(object, "severity"));
  message.title = requiredText(object, "title");
  message.format = text(object, "format").value_or(QStringLiteral("markdown"));
  message.body = requiredText(object, "body");
  message.platforms = textList(object, "platforms");
  message.versions = textList(object, "versions");
  message.minVersion = text(object, "minVersion");
  message.maxVersion = text(object, "maxVersion");
  message.publishedAt = parseAnnouncementDate(text(object, "publishedAt"));
  message.expiresAt = parseAnnouncementDate(text(object, "expiresAt"));
  const auto mandatory = object.find("mandatory");
  // Only a JSON true counts; the text "true" or the number 1 leaves the message dismissible.
  message.mandatory =
      mandatory != object.end() && mandatory->is_boolean() && mandatory->get<bool>();
  message.actions = actions(object);
  return message;
}

// Joins all digits of the part and skips the rest, so "rc1" gives 1 and "4b2" gives 42. A number
// beyond 64 bits makes from_chars report an error and gives 0.
std::int64_t componentValue(const QString& part) {
  std::string digits;
  for (const QChar c : part) {
    if (c.isDigit()) digits.push_back(c.toLatin1());
  }
  std::int64_t value = 0;
  // Digits of other scripts read as '\0' and fail the parse: they count as 0.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) return 0;
  return value;
}

}  // namespace

std::optional<AnnouncementFeed> AnnouncementFeed::decode(const QByteArray& bytes) {
  // Checked before parsing, so an oversized feed costs no parse.
  if (bytes.size() > kMaxFeedBytes) return std::nullopt;
  try {
    const Value root = Value::parse(bytes.constBegin(), bytes.constEnd());
    if (!root.is_object()) return std::nullopt;
    AnnouncementFeed feed;
    // A feed without "schema" is accepted and leaves the field unset; one with a schema that is
    // not an integer is refused.
    if (const auto schema = root.find("schema"); schema != root.end()) {
      if (!schema->is_number_integer()) return std::nullopt;
      feed.schema = schema->get<std::int64_t>();
    }
    const auto messages = root.find("messages");
    if (messages == root.end() || !messages->is_array()) return std::nullopt;
    for (const Value& message : *messages) feed.messages.push_back(decodeAnnouncement(message));
    return feed;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::vector<std::int64_t> versionComponents(const QString& version) {
  static const QRegularExpression separators(QStringLiteral("[-+ ]"));
  const QStringList parts = version.split(separators, Qt::SkipEmptyParts);
  // Text made only of separators leaves no parts, so it is used whole and gives a single 0. An
  // empty version gives no components, which compareVersions treats like 0.
  const QString core = parts.isEmpty() ? version : parts.front();
  std::vector<std::int64_t> components;
  for (const QString& part : core.split(u'.', Qt::SkipEmptyParts)) {
    components.push_back(componentValue(part));
  }
  return components;
}

int compareVersions(const QString& a, const QString& b) {
  const auto left = versionComponents(a);
  const auto right = versionComponents(b);
  // Runs to the longer list and compares numbers, not text: 1.10 is above 1.9 because 10 > 9, and
  // 1.2 against 1.2.1 is decided by 0 < 1 in the third place.
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    const std::int64_t x = i < left.size() ? left[i] : 0;
    const std::int64_t y = i < right.size() ? right[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::optional<QDateTime> parseAnnouncementDate(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  static const QRegularExpression form(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(Z|([+-])(\d{2}):(\d{2}))$)"));
  const auto match = form.match(*text);
  if (!match.hasMatch()) return std::nullopt;
  const auto number = [&match](int group) { return match.captured(group).toInt(); };
  const QDate date(number(1), number(2), number(3));
  // Brings the fraction to exactly three digits of milliseconds: ".5" becomes 500, ".123456" is
  // cut to 123, and no fraction gives 000.
  const QString fraction = match.captured(7).left(3).leftJustified(3, u'0');
  const QTime time(number(4), number(5), number(6), fraction.toInt());
  // The pattern checks only the digit count, so a month 13 or a second 60 is refused here.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  int offset = 0;
  if (match.captured(8) != QLatin1String("Z")) {
    if (number(10) > 23 || number(11) > 59) return std::nullopt;
    // The offset is in seconds east of UTC: "+02:00" gives 7200, so 12:00 there becomes 10:00 UTC,
    // while "-02:00" gives 14:00.
    offset =
        (number(10) * 3600 + number(11) * 60) * (match.captured(9) == QLatin1String("-") ? -1 : 1);
  }
  return QDateTime(date, time, Qt::OffsetFromUTC, offset).toUTC();
}

bool Announcement::isApplicable(const QString& version, const QString& platform,
                                const QDateTime& now) const {
  if (platforms && !platforms->isEmpty() && !platforms->contains(platform, Qt::CaseInsensitive)) {
    return false;
  }
  // The message passes when one listed version equals this one by number, so a listed "1.4" also
  // matches 1.4.0. An empty list restricts nothing, like a missing one.
  if (versions && !versions->isEmpty() &&
      std::none_of(versions->begin(), versions->end(),
                   [&version](const QString& v) { return compareVersions(version, v) == 0; })) {
    return false;
  }
  if (minVersion && compareVersions(version, *minVersion) == -1) return false;
  if (maxVersion && compareVersions(version, *maxVersion) == 1) return false;
  if (publishedAt && *publishedAt > now) return false;
  // The expiry instant itself is already too late, whereas the publication instant above is
  // already in time.
  if (expiresAt && !(now < *expiresAt)) return false;
  return true;
}

std::optional<Announcement> chooseAnnouncement(const AnnouncementFeed& feed, const QString& version,
                                               const QString& platform, const QDateTime& now,
                                               const QSet<QString>& dismissedIDs) {
  // Holds pointers into the feed to sort without copying messages; they stay valid because the
  // feed is const and outlives this call.
  std::vector<const Announcement*> kept;
  for (const Announcement& message : feed.messages) {
    if (!message.isApplicable(version, platform, now)) continue;
    if (dismissedIDs.contains(message.id) && !message.mandatory) continue;
    kept.push_back(&message);
  }
  // A message without a publication date sorts after dated ones of the same severity.
  const auto published = [](const Announcement* message) {
    return message->publishedAt ? message->publishedAt->toMSecsSinceEpoch()
                                : std::numeric_limits<qint64>::min();
  };
  // The stable sort keeps feed order for messages that tie on both keys. Comparing severities
  // relies on the order of the enum's values.
  std::stable_sort(kept.begin(), kept.end(), [&published](const auto* a, const auto* b) {
    if (a->severity != b->severity) return a->severity > b->severity;
    return published(a) > published(b);
  });
  if (kept.empty()) return std::nullopt;
  return *kept.front();
}

}  // namespace glimra
