#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace glimra {

// Ordered by rank: a higher severity is shown first.
enum class AnnouncementSeverity { info, warning, critical };

// A link offered with a message; the address is checked only when the popup is built.
struct AnnouncementAction {
  QString label;
  QString url;
  friend bool operator==(const AnnouncementAction&, const AnnouncementAction&) = default;
};

// One message of the announcement feed.
struct Announcement {
  QString id;
  AnnouncementSeverity severity = AnnouncementSeverity::info;
  QString title;
  QString format = QStringLiteral("markdown");  // carried; the body is always Markdown
  QString body;
  std::optional<QStringList> platforms;
  std::optional<QStringList> versions;
  std::optional<QString> minVersion;
  std::optional<QString> maxVersion;
  std::optional<QDateTime> publishedAt;
  std::optional<QDateTime> expiresAt;
  bool mandatory = false;
  std::optional<std::vector<AnnouncementAction>> actions;

  // Whether the message is meant for this copy now: its platform (ignoring case), its
  // version lists and bounds (inclusive) and its publication and expiry instants.
  bool isApplicable(const QString& version, const QString& platform, const QDateTime& now) const;
  friend bool operator==(const Announcement&, const Announcement&) = default;
};

// The feed document. Decoding is strict about what identifies a message ("id", "title",
// "body", the "messages" list and an integer "schema"): one bad message drops the whole
// feed. Every other key falls back to its default when it is missing or malformed.
struct AnnouncementFeed {
  std::optional<std::int64_t> schema;
  std::vector<Announcement> messages;

  static std::optional<AnnouncementFeed> decode(const QByteArray& bytes);
};

// The numbers of a version text: "1.4.2-beta", "1.4.2+77" and "1.4.2 (77)" all give 1, 4, 2;
// a part without digits, or too large, counts as 0.
std::vector<std::int64_t> versionComponents(const QString& version);
// -1, 0 or 1; missing trailing components count as 0, so 1.2 equals 1.2.0.0.
int compareVersions(const QString& a, const QString& b);
// An internet date-time with a zone ("Z" or an offset), with or without fractional seconds;
// nothing for anything else.
std::optional<QDateTime> parseAnnouncementDate(const std::optional<QString>& text);

// The message to show now: the applicable ones that are not dismissed (or are mandatory),
// the highest severity first, then the latest publication, then feed order.
std::optional<Announcement> chooseAnnouncement(const AnnouncementFeed& feed, const QString& version,
                                               const QString& platform, const QDateTime& now,
                                               const QSet<QString>& dismissedIDs);

}  // namespace glimra
