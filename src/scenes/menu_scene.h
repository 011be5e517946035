#pragma once
// The "Menu" scene: title over the wave, play and free-coins buttons, the level select with
// every chapter, the store, the settings and the daily reward. Also the settings popup on its
// own, which the gameplay scene reuses.

#include <memory>
#include <string>

#include "platform/runtime.h"
#include "scenes/game_content.h"

namespace lp {

class LPPopup;

inline constexpr const char* kMenuSceneName = "Menu";

// Builds the whole scene into the runtime (the singletons first, as every scene does).
void BuildMenuScene(Runtime& runtime, const GameContent& content);
// Registers "Menu" with a builder that keeps the content alive.
void RegisterMenuScene(Runtime& runtime, std::shared_ptr<const GameContent> content);

struct SettingsPopupOptions {
    // The gameplay scene offers a way back to the menu; the menu itself does not need one.
    bool withMenuButton = true;
    // A line at the bottom telling the keyboard's shortcuts; empty: none.
    std::string keyHelp;
};

// A full-screen settings popup under `parent` (a canvas or a full-canvas view), laid out
// hidden: sound and music switches, the support mail, optionally "back to the menu", close.
LPPopup& BuildSettingsPopup(View& parent, SettingsPopupOptions options = {});

// The store popup (free coins for a rewarded video), laid out hidden; the gameplay scene's
// coin counter opens one too. `coinObject` may be null.
LPPopup& BuildStorePopup(View& parent, const GameContent& content, View* coinObject);
// The offer of a free hint for a video, laid out hidden; its LPHintOffer sits on the root.
LPPopup& BuildHintOfferPopup(View& parent);

}  // namespace lp
