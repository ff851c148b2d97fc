// The development backend's remote settings file is read as any outside JSON: an error says why,
// never aborts the server.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RemoteSettings.h"

namespace {

using ::testing::HasSubstr;

TEST(RemoteSettingsFileTest, NumbersBeyondTheDoubleRangeAndDeepNestingAreReportedNotFatal) {
    struct Case {
        std::string text;
        const char* why;
    };
    const Case cases[] = {
        {R"([{"key": "prize_remote", "value": 1e400}])", "not JSON: number overflow parsing '1e400'"},
        {std::string(60000, '[') + std::string(60000, ']'), "not JSON: lists and objects nest deeper than 64 levels"},
        {"{", "not JSON: "},
    };
    for (const Case& c : cases) {
        OrvoSDK::DataModels::InitResponse answer;
        EXPECT_THAT(ringboard::backend::RemoteSettings::Parse(c.text, answer), HasSubstr(c.why)) << c.text.substr(0, 40);
    }
}

} // namespace
