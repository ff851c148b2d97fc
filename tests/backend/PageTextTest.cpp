// The text helpers both backend pages share: escaping, links, cut texts, times and a record's gist.
#include <string>

#include <gtest/gtest.h>

#include "PageText.h"

namespace {

using namespace ringboard::backend;

TEST(PageText, EscapingLeavesNoMarkupAndLinksCarryAnyUserId) {
    EXPECT_EQ(HtmlEscape("<a href=\"x\">Tom & 'Jerry'</a>"),
              "&lt;a href=&quot;x&quot;&gt;Tom &amp; &#39;Jerry&#39;&lt;/a&gt;");
    EXPECT_EQ(HtmlEscape("plain · text"), "plain · text");
    // the unreserved characters stay, everything else (also each byte of UTF-8) is encoded
    EXPECT_EQ(UrlEncode("u-1_a.b~c"), "u-1_a.b~c");
    EXPECT_EQ(UrlEncode("b&c d/#?=%"), "b%26c%20d%2F%23%3F%3D%25");
    EXPECT_EQ(UrlEncode("é"), "%C3%A9");
}

TEST(PageText, ACutTextNeverEndsInsideACharacter) {
    EXPECT_EQ(Shortened("short", 5), "short");
    EXPECT_EQ(Shortened("abcdef", 3), "abc…");
    // "é" is two bytes: a cut after its first byte drops it whole
    EXPECT_EQ(Shortened("aéb", 2), "a…");
    EXPECT_EQ(Shortened("a€b", 3), "a…"); // three bytes, cut after two
}

TEST(PageText, TimesAreUtcAndNoTimeIsADash) {
    EXPECT_EQ(TimeText(0), "–");
    EXPECT_EQ(TimeText(-5), "–");
    EXPECT_EQ(TimeText(1798977845000), "2027-01-03 12:04:05");
}

TEST(PageText, ARecordsGistSaysWhatItIsAbout) {
    struct Case {
        const char* kind;
        const char* body;
        const char* gist;
    } cases[] = {
        {"progression", R"({"type": "complete", "level": "3", "level_try_count": 2, "level_duration": 12.34})",
         "complete · level 3 · try 2 · 12.3 s"},
        {"progression", R"({"type": "start", "level": "3", "level_try_count": 2, "level_duration": 0})",
         "start · level 3 · try 2"},
        {"event", R"({"type": "level_try_count", "level_try_count": 2, "duration": 4})", "level_try_count"},
        {"session", R"({"duration": 3.0})", "3.0 s"},
        {"event", R"({"type": "ad_shown", "custom_data": "{\"placement\": \"hammer\"}"})",
         R"(ad_shown · {"placement": "hammer"})"},
        {"monitoring", R"({"type": "error", "level": "1", "log_data": "boom"})", "error · level 1 · boom"},
        {"mmp", R"({"mmp_user_id": "m-1", "device_model": "Pixel"})", "m-1"},
        {"init", R"({"device_model": "Pixel", "app_version": "1.2"})", "Pixel · 1.2"},
        {"event", R"({"device_model": "Pixel", "app_version": "1.2"})", ""},
        {"event", R"([1, 2])", ""},
        {"event", "not json", ""},
    };
    for (const Case& c : cases) {
        StoredRecord r;
        r.kind = c.kind;
        r.body = c.body;
        EXPECT_EQ(Gist(r), c.gist) << c.kind << " " << c.body;
    }
    // a long gist is cut to 160 bytes
    StoredRecord r;
    r.kind = "event";
    r.body = "{\"type\": \"" + std::string(100, 'x') + "\", \"custom_data\": \"" + std::string(100, 'x') + "é\"}";
    const std::string gist = Gist(r);
    EXPECT_LE(gist.size(), 160u + std::string("…").size());
    EXPECT_EQ(gist.substr(0, 100), std::string(100, 'x'));
    EXPECT_EQ(gist.substr(gist.size() - 3), "…");
}

} // namespace
