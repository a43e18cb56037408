/*
 * Pins down how a remote announcement feed is read and reduced to at most one popup. The tests
 * follow the path of the data: version texts and dates are parsed, the JSON feed is decoded into
 * messages, a message is checked against app version, platform and time, one is chosen, and its
 * popup is built. Several tests loop over a table of inputs and expected results, so a new case is
 * often one more row. Nothing is fetched and the current time is passed in, so results do not
 * depend on the clock.
 */
#include "app/announcement.h"

#include <gtest/gtest.h>

#include "app/announcement_service.h"

namespace glimra {
namespace {

TEST(AnnouncementVersions, ComponentsAndComparison) {
  // An empty part between dots is dropped, so "1..2" gives 1 and 2, but a part without digits
  // counts as 0, so "a.b" gives two zeros. The first number of the last row is larger than a
  // 64-bit integer can hold: it becomes 0, and the part after it is still read.
  const struct {
    const char* text;
    std::vector<std::int64_t> components;
  } parts[] = {{"1.4.2-beta", {1, 4, 2}},
               {"1.4.2+77", {1, 4, 2}},
               {"1.4.2 (77)", {1, 4, 2}},
               {"v2", {2}},
               {"0b3", {3}},
               {"1..2", {1, 2}},
               {"", {}},
               {"--", {0}},
               {"a.b", {0, 0}},
               {"99999999999999999999.1", {0, 1}}};
  for (const auto& c : parts) {
    EXPECT_EQ(versionComponents(QString::fromUtf8(c.text)), c.components) << c.text;
  }
  // Missing trailing components count as 0, which makes 1.2 equal to 1.2.0.0. Components compare
  // as numbers, so 1.10 is above 1.9 although it sorts lower as text.
  const struct {
    const char *a, *b;
    int result;
  } comparisons[] = {{"1.2", "1.2.0.0", 0},     {"2.1", "2.1.0", 0}, {"1.4.2", "1.4", 1},
                     {"1.4.1", "1.4.2", -1},    {"1.10", "1.9", 1},  {"abc", "def", 0},
                     {"1.4.2", "1.4.1-beta", 1}};
  for (const auto& c : comparisons) {
    EXPECT_EQ(compareVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
    // Swapping the sides must flip the sign; a tie stays 0 either way.
    EXPECT_EQ(compareVersions(c.b, c.a), -c.result) << c.b << " vs " << c.a;
  }
}

TEST(AnnouncementDates, OnlyInternetDateTimesWithAZone) {
  // QDateTime compares instants, so 13:30 at offset +01:30 equals this noon. Digits beyond
  // milliseconds are cut: .123456 gives 123 ms. A time without a zone names no single instant and
  // is refused, as is 30 February, which has the right form but is no day.
  const QDateTime noon(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
  const struct {
    std::optional<QString> text;
    std::optional<QDateTime> date;
  } cases[] = {
      {"2026-03-01T12:00:00Z", noon},
      {"2026-03-01T12:00:00.250Z", noon.addMSecs(250)},
      {"2026-03-01T13:30:00+01:30", noon},
      {"2026-03-01T12:00:00.123456Z", noon.addMSecs(123)},
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"soon", std::nullopt},
      {"2026-03-01T12:00:00", std::nullopt},
      {"2026-03-01", std::nullopt},
      {"2026-02-30T12:00:00Z", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseAnnouncementDate(c.text), c.date) << c.text.value_or("(none)").toStdString();
  }
}

TEST(AnnouncementFeedDecoding, StrictAboutIdentityLenientAboutTheRest) {
  const auto decode = [](const char* text) { return AnnouncementFeed::decode(QByteArray(text)); };
  EXPECT_FALSE(decode("not json"));
  EXPECT_FALSE(decode("[]"));
  EXPECT_FALSE(decode(R"({"schema": 1})"));
  EXPECT_FALSE(decode(R"({"schema": "1", "messages": []})"));
  // One message without a body sinks the whole feed, although the message before it is complete.
  EXPECT_FALSE(decode(R"({"messages": [{"id": "a", "title": "T", "body": "B"},
                                       {"id": "b", "title": "T"}]})"));
  EXPECT_FALSE(decode(R"({"messages": [{"id": 5, "title": "T", "body": "B"}]})"));

  // Message a fills optional fields with values of the wrong type or form, and each falls back to
  // its default instead of failing the feed. Severity is matched by case, so "Critical" becomes
  // info. The second action lacks a url, which drops the whole list, its complete first entry
  // included. Message b shows that well-formed values do get through.
  const auto feed = decode(R"({"schema": 2, "extra": true, "messages": [
      {"id": "a", "title": "T", "body": "B", "severity": "Critical", "platforms": [1],
       "expiresAt": "plain words", "publishedAt": "", "mandatory": "yes",
       "actions": [{"label": "One", "url": "https://x.test"}, {"label": "Two"}]},
      {"id": "b", "title": "T", "body": "B", "severity": "warning", "mandatory": true,
       "actions": [{"label": "One", "url": "https://x.test/a"}]}]})");
  ASSERT_TRUE(feed);
  EXPECT_EQ(feed->schema, 2);
  ASSERT_EQ(feed->messages.size(), 2u);
  const Announcement& a = feed->messages[0];
  EXPECT_EQ(a.severity, AnnouncementSeverity::info);
  EXPECT_FALSE(a.platforms);
  EXPECT_FALSE(a.expiresAt);
  EXPECT_FALSE(a.publishedAt);
  EXPECT_FALSE(a.mandatory);
  EXPECT_FALSE(a.actions);
  EXPECT_EQ(a.format, "markdown");
  const Announcement& b = feed->messages[1];
  EXPECT_EQ(b.severity, AnnouncementSeverity::warning);
  EXPECT_TRUE(b.mandatory);
  EXPECT_EQ(b.actions, (std::vector<AnnouncementAction>{{"One", "https://x.test/a"}}));
}

TEST(AnnouncementFilter, ApplicabilityAtVersion142) {
  const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
  // Changes one field of a default message, so a failing row points at a single condition.
  const auto with = [](const std::function<void(Announcement&)>& change) {
    Announcement message;
    change(message);
    return message;
  };
  const struct {
    const char* what;
    Announcement message;
    bool applies;
  } cases[] = {
      {"plain", {}, true},
      {"only ios", with([](auto& m) { m.platforms = QStringList{"ios"}; }), false},
      {"empty platforms", with([](auto& m) { m.platforms = QStringList{}; }), true},
      {"Linux and ios", with([](auto& m) {
         m.platforms = QStringList{"Linux", "ios"};
       }),
       true},
      {"min 1.4.2", with([](auto& m) { m.minVersion = "1.4.2"; }), true},
      {"max 1.4.2", with([](auto& m) { m.maxVersion = "1.4.2"; }), true},
      {"min 1.4.3", with([](auto& m) { m.minVersion = "1.4.3"; }), false},
      {"max 1.4.1-beta", with([](auto& m) { m.maxVersion = "1.4.1-beta"; }), false},
      {"versions 1.4", with([](auto& m) { m.versions = QStringList{"1.4"}; }), false},
      {"versions 1.4.2.0", with([](auto& m) { m.versions = QStringList{"1.4.2.0"}; }), true},
      {"published now", with([&now](auto& m) { m.publishedAt = now; }), true},
      {"published later", with([&now](auto& m) { m.publishedAt = now.addMSecs(1); }), false},
      {"expires now", with([&now](auto& m) { m.expiresAt = now; }), false},
      {"expires later", with([&now](auto& m) { m.expiresAt = now.addSecs(1); }), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.message.isApplicable("1.4.2", "linux", now), c.applies) << c.what;
  }
}

TEST(AnnouncementFilter, SeverityThenPublicationThenFeedOrder) {
  const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
  const auto message = [](const char* id, AnnouncementSeverity severity,
                          std::optional<QDateTime> published, bool mandatory = false) {
    Announcement m;
    m.id = id;
    m.severity = severity;
    m.publishedAt = published;
    m.mandatory = mandatory;
    return m;
  };
  using S = AnnouncementSeverity;
  // An empty string stands for no message chosen, so the ids used here must not be empty.
  const auto pick = [&now](std::vector<Announcement> messages, QSet<QString> dismissed = {}) {
    const auto chosen =
        chooseAnnouncement({std::nullopt, std::move(messages)}, "1.0", "linux", now, dismissed);
    return chosen ? chosen->id : QString();
  };
  EXPECT_EQ(pick({}), "");
  // Severity outranks recency.
  EXPECT_EQ(
      pick({message("today", S::info, now), message("yesterday", S::warning, now.addDays(-1))}),
      "yesterday");
  EXPECT_EQ(pick({message("undated", S::critical, {}), message("dated", S::critical, now)}),
            "dated");
  // With severity and date alike the feed's order decides, so the ranking must not swap equals.
  EXPECT_EQ(pick({message("first", S::critical, {}), message("second", S::critical, {})}), "first");
  // A dismissed message drops out whatever its severity, which lets a mere info win over a
  // critical one.
  EXPECT_EQ(pick({message("gone", S::critical, {}), message("next", S::info, {})}, {"gone"}),
            "next");
  EXPECT_EQ(pick({message("gone", S::info, {})}, {"gone"}), "");
  // A mandatory message is shown again despite its dismissal.
  EXPECT_EQ(pick({message("kept", S::info, {}, true)}, {"kept"}), "kept");
}

TEST(AnnouncementPopup, OnlySecureLinksBecomeButtons) {
  Announcement message;
  message.title = "News";
  message.body = "**Hello** <b>raw</b>";
  message.severity = AnnouncementSeverity::critical;
  // Of these five links only the https one with a host becomes a button. The others are left out
  // without stopping the popup from being built.
  message.actions = std::vector<AnnouncementAction>{{"Web", "https://glimra.test/news"},
                                                    {"Plain", "http://glimra.test"},
                                                    {"Script", "javascript:alert(1)"},
                                                    {"File", "file:///etc/passwd"},
                                                    {"Broken", "https://"}};
  const PopupConfig config = AnnouncementService::popupConfig(message);
  ASSERT_EQ(config.actions.size(), 1u);
  EXPECT_EQ(config.actions[0].label, "Web");
  EXPECT_EQ(config.windowTitle, "Glimra Announcements");
  EXPECT_EQ(config.headerIcon, "exclamationmark.octagon.fill");
  EXPECT_EQ(config.body, PopupBody::markdown(message.body));
  EXPECT_EQ(config.primaryLabel, "Dismiss");
}

TEST(AnnouncementPopup, FeedAddress) {
  // The trailing slash of the base is not doubled in the path. Platform and channel are not passed
  // here; feedURL fills them in.
  EXPECT_EQ(AnnouncementService::feedURL("https://glimra.test/", "1.2.0").toString(),
            "https://glimra.test/motd/feed.json?app=1.2.0&os=linux&ch=stable");
  EXPECT_TRUE(AnnouncementService::feedURL("not an address", "1.0").isEmpty());
}

}  // namespace
}  // namespace glimra
