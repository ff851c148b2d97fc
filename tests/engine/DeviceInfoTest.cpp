/*
 * Checks what the engine reports about the machine and the application: language, battery, clock
 * offset, network, identifier and version. Locale parsing is tested as a plain function, while the
 * rest runs on a headless device whose facts the tests change under a live engine. The identifier
 * is cached and can also be stored in the data directory, so its test resets the cache whenever it
 * changes the source beneath it.
 */
#include "engine/device/DeviceInfo.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/io/DataDir.h"
#include "engine/io/Files.h"

using namespace enginetest;
using engine::SystemLanguage;

namespace {

TEST(DeviceInfoTest, LocaleNamesGiveTheirLanguage) {
    struct Case {
        const char* locale;
        SystemLanguage language;
    };
    // The encoding after the dot and the modifier after the @ do not affect these results. The
    // region does matter for Chinese: zh_CN is simplified, zh_TW is traditional and a bare zh is
    // neither. Names without a known language, the empty one included, give Unknown.
    const Case cases[] = {
        {"de_DE.UTF-8", SystemLanguage::German},
        {"en_US", SystemLanguage::English},
        {"pt_BR.utf8", SystemLanguage::Portuguese},
        {"nb_NO", SystemLanguage::Norwegian},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_TW", SystemLanguage::ChineseTraditional},
        {"zh", SystemLanguage::Chinese},
        {"he_IL", SystemLanguage::Hebrew},
        {"sr_RS@latin", SystemLanguage::SerboCroatian},
        {"hi_IN", SystemLanguage::Hindi},
        {"C", SystemLanguage::Unknown},
        {"C.UTF-8", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"xx_YY", SystemLanguage::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::SystemLanguageFromLocale(c.locale), c.language) << c.locale;
}

// A suite of its own, since gtest does not allow TEST and TEST_F to share a suite name.
class DeviceInfoEngineTest : public EngineTest {};

TEST_F(DeviceInfoEngineTest, HeadlessFactsAreWhatTheTestSets) {
    // Asked before and after the change, so a language remembered from the first call would fail
    // the second check.
    EXPECT_EQ(engine::Application::systemLanguage(), SystemLanguage::English);
    device.facts.language = SystemLanguage::Turkish;
    device.facts.batteryLevel = 0.42f;
    device.facts.batteryStatus = engine::BatteryStatus::Charging;
    // Seconds east of UTC, so five hours west is −18000.
    device.facts.utcOffsetSeconds = -5 * 3600;
    device.SetNetworkReachable(false);
    EXPECT_EQ(engine::Application::systemLanguage(), SystemLanguage::Turkish);
    EXPECT_FLOAT_EQ(engine::SystemInfo::batteryLevel(), 0.42f);
    EXPECT_EQ(engine::SystemInfo::batteryStatus(), engine::BatteryStatus::Charging);
    EXPECT_EQ(engine::SystemInfo::UtcOffsetSeconds(), -5 * 3600);
    EXPECT_EQ(engine::Application::internetReachability(), engine::NetworkReachability::NotReachable);
    EXPECT_EQ(engine::SystemInfo::deviceUniqueIdentifier(), device.facts.deviceId);
}

TEST_F(DeviceInfoEngineTest, AMachineWithoutItsOwnIdentifierGetsOneDerivedAndStoredOnce) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("ringboard-devid-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::DataDir::SetOverride(dir);
    // An identifier cached earlier would otherwise be returned without looking at the device or
    // the directory.
    engine::SystemInfo::ResetCachedIdentifier();
    // An empty identifier stands for a machine that has none, which leads to the derived one.
    device.facts.deviceId.clear();
    std::string id = engine::SystemInfo::deviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(engine::Files::ReadAllText(dir / "device_id"), id);
    // a later run reads the stored one
    engine::SystemInfo::ResetCachedIdentifier();
    // Replaced with a value that differs from the derived one, so getting it back proves that the
    // file is read and the identifier is not derived again.
    engine::Files::WriteAllText(dir / "device_id", "00000000000000000000000000000abc");
    EXPECT_EQ(engine::SystemInfo::deviceUniqueIdentifier(), "00000000000000000000000000000abc");
    // never the raw machine id
    if (auto raw = engine::Files::ReadAllText("/etc/machine-id")) EXPECT_EQ(raw->find(id), std::string::npos);
    // The cache and the override outlive this test's directory unless they are dropped, and a
    // later test would then see the planted identifier.
    engine::SystemInfo::ResetCachedIdentifier();
    engine::DataDir::SetOverride({});
    std::filesystem::remove_all(dir);
}

TEST_F(DeviceInfoEngineTest, TheApplicationsIdentityComesFromGameConfigs) {
    EXPECT_EQ(engine::Application::identifier(), "org.ringboard.game");
    EXPECT_EQ(engine::Application::version(), "0.1.0");
    EXPECT_EQ(engine::Application::buildNumber(), "1");
    EXPECT_FALSE(engine::Application::engineVersion().empty());
}

} // namespace
