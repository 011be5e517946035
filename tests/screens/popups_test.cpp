#include "screens/popups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ads/ad_manager.h"
#include "platform/device.h"
#include "platform/ui.h"
#include "progress/game_settings.h"
#include "screens/level_select.h"
#include "screens/menu_fixture.h"

namespace lp {
namespace {

using testing::MenuFixture;

int taps(MenuFixture& f) {
    int n = 0;
    for (const auto& p : f.game().audio().plays()) n += p.clip == "tap";
    return n;
}

bool takesInput(const View& popup) {
    const auto* fader = popup.getComponent<GroupFader>();
    return fader->blocksInput() && fader->interactable();
}

class PopupsTest : public ::testing::Test {
  protected:
    PopupsTest() { f.runUntil(2.0); }
    MenuFixture f;
};

TEST_F(PopupsTest, ShowTakesInputAtOnceHideKeepsItForTheAnimation) {
    View& store = f.at("Popups/Store");
    auto& popup = f.get<LPPopup>("Popups/Store");
    EXPECT_FALSE(takesInput(store));

    f.game().tap(f.at("Menu/FreeCoins"));
    EXPECT_TRUE(takesInput(store));
    f.game().run(0.5);
    EXPECT_NEAR(store.getComponent<Image>()->color().a, 0.7f, 1e-4f);
    EXPECT_EQ(store.getComponent<Image>()->color().r, 0.0f);
    EXPECT_NEAR(popup.board->localScale().x, 1.0f, 1e-4f);
    // The backdrop catches presses meant for the menu behind it.
    f.game().tap(f.at("Menu/Play"));
    f.game().run(1.0);
    EXPECT_FALSE(f.get<LPLevelSelect>("Menu/LevelSelect").backButtonEnable());

    f.game().tap(f.at("Popups/Store/Board/Close"));
    f.game().run(0.4);
    EXPECT_TRUE(takesInput(store));
    f.game().run(0.15);
    EXPECT_FALSE(takesInput(store));
    EXPECT_NEAR(popup.board->localScale().x, 0.0f, 1e-4f);
    EXPECT_NEAR(store.getComponent<Image>()->color().a, 0.0f, 1e-4f);

    // Shown again while it is still shrinking: the old hide must not switch it off.
    popup.Appear();
    f.game().run(0.2);
    popup.Disappear();
    f.game().run(0.2);
    popup.Appear();
    f.game().run(1.0);
    EXPECT_TRUE(takesInput(store));
    EXPECT_NEAR(popup.board->localScale().x, 1.0f, 1e-4f);
}

TEST_F(PopupsTest, SwitchesWriteTheSaveFileAndSilenceTheTaps) {
    f.game().tap(f.at("Menu/Gear"));
    f.game().run(0.6);
    auto& sound = f.get<Toggle>("Popups/Settings/Board/Sound");
    auto& music = f.get<Toggle>("Popups/Settings/Board/Music");
    EXPECT_TRUE(sound.isOn());
    EXPECT_TRUE(music.isOn());
    const int before = taps(f);

    f.game().tap(sound.view());  // off: the switch's own tap is already silent
    EXPECT_FALSE(sound.isOn());
    EXPECT_FALSE(f.saved().sound);
    f.game().tap(music.view());
    EXPECT_FALSE(f.saved().music);
    EXPECT_TRUE(f.saved().sound == false && f.saved().music == false);
    EXPECT_EQ(taps(f), before);

    f.game().tap(sound.view());  // on again: this one is heard
    EXPECT_TRUE(f.saved().sound);
    EXPECT_EQ(taps(f), before + 1);

    // The switches show the stored flags when the scene is built again.
    f.game().tap(sound.view());
    f.loadMenu();
    EXPECT_FALSE(f.get<Toggle>("Popups/Settings/Board/Sound").isOn());
    EXPECT_FALSE(f.get<Toggle>("Popups/Settings/Board/Music").isOn());
    EXPECT_FALSE(f.saved().sound);
}

TEST(SupportMail, EscapesAsAFormComponentWithSpacesAsPercentTwenty) {
    const struct {
        const char* in;
        const char* want;
    } cases[] = {
        {"", ""},
        {"Lumo Path Demo v1", "Lumo%20Path%20Demo%20v1"},
        {"a+b c", "a%2bb%20c"},  // an input "+" stays a plus, not a space
        {"x@y&z=1?#%/\\", "x%40y%26z%3d1%3f%23%25%2f%5c"},
        {"(ok)*~-_.", "(ok)*~-_."},
        {"caf\xc3\xa9\t", "caf%c3%a9%09"},
        {"[{|^`}]!$,;:<>\"'", "%5b%7b%7c%5e%60%7d%5d%21%24%2c%3b%3a%3c%3e%22%27"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LPPopupSettings::MyEscapeURL(c.in), c.want) << c.in;
    }
}

TEST_F(PopupsTest, SupportOpensTheMailLinkWithTheAddressEscaped) {
    f.game().tap(f.at("Menu/Gear"));
    f.game().run(0.6);
    View& support = f.at("Popups/Settings/Board/Support");
    f.game().tap(support);
    // An address with characters that would otherwise add fields to the link.
    LPGameSettings::instance->supportEmail = "help+me&cc=x?@lumo path.app";
    f.game().tap(support);
    const auto& opened = f.game().urls().opened;
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], "mailto:help@lumopath.app?subject=Lumo%20Path%20Demo%20v1&body=");
    EXPECT_EQ(opened[1],
              "mailto:help%2bme%26cc%3dx%3f@lumo%20path.app?subject=Lumo%20Path%20Demo%20v1&body=");
}

TEST_F(PopupsTest, InstallIsOfferedOnlyWhileTheDeviceOffersIt) {
    RecordingFeedback device;
    device.offersInstall = true;
    f.rt().services().feedback = &device;
    f.game().tap(f.at("Menu/Gear"));
    f.game().run(0.6);
    View& install = f.at("Popups/Settings/Board/Install");
    EXPECT_TRUE(install.activeInHierarchy());
    f.game().tap(install);
    EXPECT_EQ(device.installs, 1);
    EXPECT_FALSE(install.activeSelf());  // asked once; the device takes it from there
    // Opened again: shown only while the device (there may be none) still offers it.
    struct Case {
        bool withDevice;
        bool offers;
        bool shown;
    };
    for (const Case c :
         {Case{true, false, false}, Case{false, true, false}, Case{true, true, true}}) {
        f.game().tap(f.at("Popups/Settings/Board/Close"));
        f.game().run(0.6);
        device.offersInstall = c.offers;
        f.rt().services().feedback = c.withDevice ? &device : nullptr;
        f.game().tap(f.at("Menu/Gear"));
        f.game().run(0.6);
        EXPECT_EQ(install.activeSelf(), c.shown) << c.withDevice << c.offers;
    }
    f.rt().services().feedback = nullptr;
}

TEST_F(PopupsTest, FreeCoinsPayOnceWhenTheVideoReportsItsReward) {
    auto& store = f.get<LPPopupStore>("Popups/Store");
    const Text& label = f.get<Text>("Popups/Store/Board/Coins");
    const Text& menuCoins = f.get<Text>("Menu/Coins");
    View& freeCoins = f.at("Popups/Store/Board/FreeCoins");
    const int start = LPGameSettings::instance->coins();
    f.game().tap(f.at("Menu/FreeCoins"));
    f.game().run(0.6);

    // Nothing loaded yet: no coins, no label change.
    f.game().tap(freeCoins);
    EXPECT_FALSE(store.a);
    EXPECT_EQ(LPGameSettings::instance->coins(), start);
    EXPECT_EQ(label.text(), "<sprite=0>" + std::to_string(start));
    // An interstitial reports no reward: it does not serve.
    ASSERT_TRUE(f.game().ads().finishLoad(AdFormat::Interstitial));
    f.game().tap(freeCoins);
    EXPECT_FALSE(store.a);
    EXPECT_FALSE(f.game().ads().showing());

    // A rewarded video is ready: nothing at the press, the amount once at the reward.
    ASSERT_TRUE(f.game().ads().finishLoad(AdFormat::RewardedVideo));
    f.game().tap(freeCoins);
    EXPECT_TRUE(store.a);
    EXPECT_TRUE(f.game().ads().showing());
    EXPECT_EQ(LPGameSettings::instance->coins(), start);
    ASSERT_TRUE(f.game().ads().earnReward());
    ASSERT_TRUE(f.game().ads().earnReward());  // a second report pays nothing more
    const int paid = start + LPAdMobManager::instance->freeCoinsReward;
    EXPECT_EQ(LPGameSettings::instance->coins(), paid);
    EXPECT_EQ(f.saved().coins, paid);
    EXPECT_EQ(label.text(), "<sprite=0>" + std::to_string(paid));
    EXPECT_EQ(menuCoins.text(), "<sprite=0>" + std::to_string(paid) + " Coins");
    ASSERT_TRUE(f.game().ads().closeAd());
    f.game().frame();
    EXPECT_EQ(LPGameSettings::instance->coins(), paid);
    EXPECT_EQ(f.get<Text>("Popups/Store/Board/Notice").text(), "");
}

}  // namespace
}  // namespace lp
