// What a player on a phone can read and hit: every button and tap area of every screen is at least
// 44 points on its short side on a 390 × 844 phone (the portrait layout is 540 units wide there, so
// a unit is 390 / 540 points), and the look's text colours keep a contrast of at least 4.5:1
// against what they are written on.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/io/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "game/sdk/OrvoAndroidPlugin.h"
#include "game/shell/ShellLook.h"
#include "tools/qa/ScenarioRunner.h"

namespace {

using Main::Scripts::QA::ScenarioOptions;
using Main::Scripts::QA::ScenarioRunner;

// About 0.722 points to a unit, so 44 points need roughly 61 units of layout.
constexpr float kPointsPerUnit = 390.f / 540.f;
constexpr float kMinPoints = 44.f;

// One tappable element with its size already converted to phone points.
struct Target {
    std::string path;
    float widthPoints = 0.f, heightPoints = 0.f;
};

// Builds the path from the object up to its root by putting each parent's name in front, as in
// "Root/Panel/Button". The root's name comes first, which the consent test relies on to pick out
// its dialog.
std::string PathOf(const engine::GameObject& go) {
    std::string path = go.name();
    for (const engine::Transform* t = go.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

// Collects the tap targets below an object, parents before children. An inactive object or one
// whose canvas is disabled ends the descent, so everything beneath it is left out too.
void Walk(engine::GameObject& go, std::vector<Target>& out) {
    if (!go.activeInHierarchy()) return;
    if (const auto* canvas = go.GetComponent<engine::Canvas>(); canvas && !canvas->enabled()) return;
    const auto* button = go.GetComponent<engine::Button>();
    const auto* trigger = go.GetComponent<engine::EventTrigger>();
    auto* rect = go.GetComponent<engine::RectTransform>();
    // A button counts only while enabled and interactable, but an event trigger counts whatever
    // the state of a button beside it. Without a rectangle there is no size to measure.
    if (rect && ((button && button->enabled() && button->IsInteractable()) || trigger)) {
        const auto corners = rect->WorldCorners();
        engine::Canvas* canvas = nullptr;
        // Finds the nearest canvas, starting at the object itself; the scale is then taken from
        // that canvas's root.
        for (engine::Transform* t = &go.transform(); t && !canvas; t = t->parent())
            canvas = t->gameObject().GetComponent<engine::Canvas>();
        const float scale = canvas ? canvas->rootCanvas().scaleFactor() : 1.f;
        // Side lengths are measured between corners, so a rotated element keeps its true size.
        // Dividing by the canvas scale gives layout units: 160 at a scale of 2 is 80 units, or
        // about 57.8 points.
        const float w = glm::length(corners[3] - corners[0]) / scale, h = glm::length(corners[1] - corners[0]) / scale;
        out.push_back({PathOf(go), w * kPointsPerUnit, h * kPointsPerUnit});
    }
    for (int i = 0; i < go.transform().childCount(); ++i)
        if (engine::Transform* child = go.transform().GetChild(i)) Walk(child->gameObject(), out);
}

// The layout is brought up to date first, because the corners are read directly and would
// otherwise show sizes from before the last change. All loaded scenes are walked, not just one.
std::vector<Target> ShownTargets() {
    engine::UI::UpdateLayout();
    std::vector<Target> out;
    for (engine::Scene* scene : engine::SceneManager::LoadedScenes())
        for (const auto& root : scene->rootObjects())
            Walk(*root, out);
    return out;
}

std::vector<Target> TargetsAfter(const nlohmann::json& scenario) {
    std::vector<Target> targets;
    ScenarioOptions options;
    // Measures from inside the run, while the scenes still exist. The targets hold plain strings
    // and numbers, so they can be used after the run is over.
    options.afterSteps = [&targets] { targets = ShownTargets(); };
    const auto r = ScenarioRunner::Run(scenario, options);
    // Not fatal, because the function must return a value; the caller's check for an empty list
    // catches a run that measured nothing.
    EXPECT_TRUE(r.ran) << r.Text();
    return targets;
}

// Loads a scenario from the "examples" folder beside the content directory. A missing file is
// first reported by name, then the empty text makes the parser throw and ends the test.
nlohmann::json Example(const std::string& name) {
    std::FILE* f = std::fopen((engine::Resources::ContentDir().parent_path() / "examples" / name).c_str(), "rb");
    EXPECT_NE(f, nullptr) << name;
    std::string text;
    if (f) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, n);
        std::fclose(f);
    }
    return nlohmann::json::parse(text);
}

TEST(ReadabilityTest, EveryTapTargetOfEveryScreenIsAtLeast44PointsOnAPhone) {
    struct Screen {
        const char* name;
        nlohmann::json scenario;
    };
    // The example files are read while this table is built, so one that is missing ends the test
    // before any screen is measured.
    const Screen screens[] = {
        {"level", nlohmann::json::parse(R"({"level": "Level2", "prefs": {"GainInitialPrize": 0, "HammerUnlocked": 1,
            "HammerCount": 1}, "steps": [{"wait": 0.5}]})")},
        {"hammer banner", nlohmann::json::parse(R"({"level": "Level2", "prefs": {"GainInitialPrize": 0,
            "HammerUnlocked": 1, "HammerCount": 1}, "steps": [{"wait": 0.5}, {"tapUI": "HammerUI"}, {"wait": 1.0}]})")},
        {"settings", Example("settings-panel.json")},
        {"success", Example("won-level.json")},
        {"failure", Example("lost-level.json")},
        {"map", Example("level-map.json")},
        {"offer", Example("powerup-offer.json")},
        {"shop", Example("upgrade-shop-from-settings.json")},
        {"new power-up", nlohmann::json::parse(R"({"level": "Level1", "prefs": {"GainInitialPrize": 0,
            "CurrentLevel": 3}, "steps": [{"wait": 1.0}]})")},
        {"colour-blind offer", nlohmann::json::parse(R"({"boot": true, "steps": [{"waitScene": "TutorialScene1"},
            {"wait": 0.5}]})")},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        const std::vector<Target> targets = TargetsAfter(screen.scenario);
        // Without this a screen that showed nothing would pass, as the loop below would have
        // nothing to check.
        EXPECT_FALSE(targets.empty());
        for (const Target& t : targets) {
            std::printf("  %-14s %-64s %5.1f x %5.1f pt\n", screen.name, t.path.c_str(), t.widthPoints, t.heightPoints);
            // The shorter side decides. The 0.05 leaves room for rounding, so 43.95 points still
            // pass.
            EXPECT_GE(std::min(t.widthPoints, t.heightPoints), kMinPoints - 0.05f) << t.path;
        }
    }
}

// WCAG's relative luminance and contrast ratio.
double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
// Takes the channels as sRGB values from 0 to 1 and ignores alpha, so a translucent colour has to
// be flattened with Over first.
double Luminance(glm::vec4 c) { return 0.2126 * Linear(c.x) + 0.7152 * Linear(c.y) + 0.0722 * Linear(c.z); }
// The lighter colour goes on top of the fraction, so the order of the arguments does not matter.
// Equal colours give 1, black and white give 1.05 / 0.05 = 21.
double Contrast(glm::vec4 a, glm::vec4 b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// Blends by the top colour's alpha and treats the one beneath as opaque. White at alpha 0.25 over
// black gives a grey of 0.25 with alpha 1.
glm::vec4 Over(glm::vec4 top, glm::vec4 under) {
    return glm::vec4(glm::vec3(top) * top.w + glm::vec3(under) * (1.f - top.w), 1.f);
}

TEST(ReadabilityTest, TheConsentDialogsButtonsAreAtLeast44Points) {
    std::vector<Target> targets;
    ScenarioOptions options;
    options.afterSteps = [&targets] {
        // without an application id the start-up stops before it makes the bridge
        if (!OrvoSDK::OrvoAndroidPlugin::orvoController()) OrvoSDK::OrvoAndroidPlugin::Init();
        OrvoSDK::OrvoAndroidPlugin::ShowConsentPopUp("Your privacy", "We use data to run the game.", "Terms",
                                                     "Privacy", "OK");
        // The dialog is measured in the same hook that shows it, which works because ShownTargets
        // updates the layout first.
        targets = ShownTargets();
    };
    // a boot has the SDK and its platform bridge, which shows the dialog
    ScenarioRunner::Run(nlohmann::json::parse(R"({"boot": true, "steps": [{"waitScene": "TutorialScene1"}]})"), options);
    int consent = 0;
    for (const Target& t : targets) {
        // Keeps only paths that begin with the dialog's name; targets of the scene behind it are
        // skipped.
        if (t.path.rfind("ConsentDialog", 0) != 0) continue;
        ++consent;
        std::printf("  %-14s %-64s %5.1f x %5.1f pt\n", "consent", t.path.c_str(), t.widthPoints, t.heightPoints);
        EXPECT_GE(std::min(t.widthPoints, t.heightPoints), kMinPoints - 0.05f) << t.path;
    }
    // Guards against a dialog that did not appear, which would leave the loop with nothing to
    // check.
    EXPECT_EQ(consent, 3) << "terms, privacy and OK";
}

TEST(ReadabilityTest, TextColoursOfTheLookKeepAContrastOfAtLeast4Point5) {
    const shell::ShellLook look;
    // The chips are translucent, so their real ground is the chip colour blended over the
    // background. The other colours are compared as they are.
    const glm::vec4 chip = Over(look.chip, look.background);
    struct Pair {
        const char* what;
        glm::vec4 text, ground;
    } pairs[] = {
        {"white on the green buttons and won map nodes", look.white, look.green},
        {"white on the orange buttons and the current map node", look.white, look.orange},
        {"white on the blue button", look.white, look.blue},
        {"white on the red close buttons", look.white, look.red},
        {"white on the locked map nodes", look.white, look.locked},
        {"the off switch's knob on its track", look.white, look.track},
        {"card text on the card", look.cardText, look.card},
        {"muted text on the card", look.mutedText, look.card},
        {"card text on the secondary buttons", look.cardText, look.secondary},
        {"white on the chips (level pill, money, top buttons)", look.white, chip},
        {"quiet text on the background", look.quietText, look.background},
        {"quiet text on the background's bottom", look.quietText, look.backgroundBottom},
        {"gold on the chips", look.gold, chip},
    };
    for (const Pair& p : pairs) {
        const double ratio = Contrast(p.text, p.ground);
        std::printf("  %-56s %5.2f:1\n", p.what, ratio);
        // Not fatal, so one run reports every pair that falls short.
        EXPECT_GE(ratio, 4.5) << p.what;
    }
}

} // namespace
