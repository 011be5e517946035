// The gameplay screen as the editor would lay it out: the crossword in the upper part with
// its praise word, the word being spelled, the letter wheel on its disc between the shuffle
// and hint buttons, the coin counter at the top, and the level-complete overlay over it all.
// The bottom kBannerHeight units stay free for the banner.

#include "scenes/gameplay_scene.h"

#include <algorithm>
#include <utility>

#include "audio/sound_manager.h"
#include "crossword/crossword.h"
#include "gameplay/gameplay.h"
#include "gameplay/gameplay_action.h"
#include "gameplay/tutorial_hand.h"
#include "gameplay/word_tap.h"
#include "platform/drawing.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/types.h"
#include "platform/ui.h"
#include "progress/game_manager.h"
#include "progress/game_settings.h"
#include "scenes/bonus_jar_view.h"
#include "scenes/game_content.h"
#include "scenes/level_complete_overlay.h"
#include "scenes/menu_scene.h"
#include "scenes/outline.h"
#include "scenes/view_builders.h"
#include "scenes/wheel_templates.h"
#include "screens/bonus_jar.h"
#include "screens/level_completed.h"
#include "screens/level_title.h"
#include "screens/meaning_card.h"
#include "screens/popups.h"
#include "wheel/letter_board.h"
#include "widgets/cues.h"
#include "widgets/widgets.h"

namespace lp {

namespace {

const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Positions are from the canvas centre, y up.
constexpr float kTop = 0.5f * kCanvasHeight;
constexpr float kBottom = -0.5f * kCanvasHeight + kBannerHeight;
// The grid has the whole width and everything from below the top row (gear, place, coins)
// down to the spelled word; its cells grow no larger than kMaxCell.
constexpr float kGridTop = kTop - 155.0f;
constexpr float kGridBottom = -10.0f;
constexpr Vec2 kCrosswordSize{1040.0f, kGridTop - kGridBottom};
constexpr Vec3 kCrosswordAt{0.0f, 0.5f * (kGridTop + kGridBottom), 0.0f};
constexpr float kMaxCell = 180.0f;
constexpr Vec3 kWordAt{0.0f, -75.0f, 0.0f};
// The disc's bottom just clears the banner's band.
constexpr Vec3 kWheelAt{0.0f, kBottom + 350.0f, 0.0f};
// The meaning card: a light panel with dark ink on every theme.
constexpr Color kCardColor{0.980f, 0.969f, 0.949f, 1.0f};
constexpr Color kCardInk{0.165f, 0.204f, 0.271f, 1.0f};
constexpr float kButtonSize = 170.0f;
constexpr float kButtonX = 0.5f * kCanvasWidth - 30.0f - 0.5f * kButtonSize;
constexpr float kButtonY = kBottom + 40.0f + 0.5f * kButtonSize;
constexpr float kJarY = -210.0f;  // clear of the wheel's disc and of the spelled word

// A round button with an icon; the transitions tint its disc with the theme's button colour.
View& roundButton(View& parent, const char* name, Vec3 position, const char* icon, Button*& button,
                  bool tap = true) {
    View& v = place(parent, name, position, {kButtonSize, kButtonSize});
    v.addComponent<Image>(kWhite).setShape(ImageShape::Circle);
    button = &v.addComponent<Button>();
    if (tap) v.addComponent<LPButtonTap>();
    Image& image = place(v, "Image", {0, 0, 0}, {96, 96}).addComponent<Image>(kWhite);
    image.setSprite(icon);
    image.setRaycastTarget(false);
    return v;
}

// Gives a label (and a frame drawn on its view) the theme's tile colour on creation, as
// LPDynamicColor does for images: it stands out on the light themes' backgrounds and on
// the dark ones alike.
class LPThemeText : public Component {
  protected:
    void awake() override {
        if (!LPGameManager::instance) return;
        const Color tile = LPGameManager::instance->LevelTheme().style.tile;
        if (auto* text = view().getComponent<Text>()) text->setColor(tile);
        if (auto* frame = view().getComponent<PolylineRenderer>())
            frame->setColorGradient(ColorGradient::solid(tile.withAlpha(1.0f)));
    }
};

// Picks the wrong-word tint that reads on the level's background: a deep red on the light
// themes, a light one on the dark.
class LPCueTint : public Component {
  public:
    LPWordCue* cue = nullptr;  // on this view

  protected:
    void awake() override {
        if (!cue || !LPGameManager::instance) return;
        const Color bg = LPGameManager::instance->LevelTheme().backgroundColor;
        const float light = 0.2126f * bg.r + 0.7152f * bg.g + 0.0722f * bg.b;
        cue->tint = light > 0.5f ? Color{0.72f, 0.08f, 0.12f, 1.0f} : Color{1.0f, 0.5f, 0.5f, 1.0f};
    }
};

// Applies the run's start level once the level sequence and the settings exist, before the
// screen's parts read the selected level's theme.
class LPGameStartLevel : public Component {
  public:
    std::optional<LPSelectedLevel> level;

  protected:
    void awake() override {
        LPGameManager* manager = LPGameManager::instance;
        if (!manager) return;
        if (level)
            manager->selectedLevel = *level;
        else if (LPGameSettings::instance)
            manager->selectedLevel = FirstOpenLevel(*manager, *LPGameSettings::instance);
        view().destroy();
    }
};

// Fits the crossword's rectangle to the level's grid shape inside the space the screen gives
// it, so the cells come out square and the tiles sit evenly apart. Scene data in the editor's
// sense: it only sets the rectangle the crossword then lays itself out in.
class LPCrosswordFit : public Component {
  public:
    Vec2 space{0.0f, 0.0f};
    float maxCell = 1e9f;  // small boards keep sane tiles instead of filling the space

  protected:
    void awake() override {
        if (!LPGameManager::instance) return;
        const LPCell grid = LPGameManager::instance->LevelData().gridSize;
        if (grid.column <= 0 || grid.row <= 0) return;
        const float cell = std::min({space.x / static_cast<float>(grid.column),
                                     space.y / static_cast<float>(grid.row), maxCell});
        view().setSize(
            {cell * static_cast<float>(grid.column), cell * static_cast<float>(grid.row)});
    }
};

}  // namespace

LPSelectedLevel FirstOpenLevel(const LPGameManager& manager, const LPGameSettings& settings) {
    for (int c = 0; c < static_cast<int>(manager.chapters.size()); ++c) {
        const auto& levels = manager.chapters[static_cast<std::size_t>(c)].levels;
        for (int l = 0; l < static_cast<int>(levels.size()); ++l) {
            const LPSelectedLevel sl{c, l};
            if (settings.IsLevelUnLocked(sl) && !settings.IsLevelCompleted(sl)) return sl;
        }
    }
    return {0, 0};
}

namespace {

// What one step of the build hands on to the later ones, used only while the screen is built. Each
// step adds its views and components in the order the whole screen is built in (components wake in
// that order).
struct GamePlayParts {
    View* canvas = nullptr;
    View* screen = nullptr;
    // The board.
    View* board = nullptr;
    LPCrossword* crossword = nullptr;
    // The word.
    Text* word = nullptr;
    LPWordCue* wordCue = nullptr;
    // The wheel and the buttons.
    LetterWheel wheel;
    View* shuffle = nullptr;
    View* hint = nullptr;
    Button* shuffleButton = nullptr;
    Button* hintButton = nullptr;
    Text* price = nullptr;
    // The head-up display.
    LPLevelCompleted* overlay = nullptr;
    View* coins = nullptr;
    Image* pill = nullptr;
    Text* coinText = nullptr;
    LPCoinCue* coinCue = nullptr;
    // The help over the screen.
    LPTutorialHand* tutorial = nullptr;
    View* cardView = nullptr;
    LPMeaningCard* card = nullptr;
    // The popups.
    Button* gearButton = nullptr;
    LPPopup* hintOfferPopup = nullptr;
    LPBonusJar* jar = nullptr;
};

// The canvas, its window-wide background and the screen: everything the player acts on,
// under one input switch that starts off.
void BuildScreen(Runtime& rt, GamePlayParts& p) {
    View& canvas = rt.createCanvas("GamePlayCanvas");
    p.canvas = &canvas;
    View& background = place(canvas, "background", {0, 0, 0}, {kCanvasWidth, kCanvasHeight});
    background.addComponent<Image>(kWhite).setRaycastTarget(false);
    background.addComponent<WindowFill>();
    background.addComponent<LPDynamicColor>().gameObjectColor =
        LPDynamicColor::LPGOColor::Background;

    View& screen = place(canvas, "GamePlay", {0, 0, 0}, {kCanvasWidth, kCanvasHeight});
    p.screen = &screen;
    screen.addComponent<GroupFader>(1.0f, false, false);
}

// The crossword, fitted to the level's grid, and its praise word.
void BuildBoard(const GameContent& content, GamePlayParts& p) {
    View& screen = *p.screen;
    View& board = place(screen, "Crossword", kCrosswordAt, kCrosswordSize);
    p.board = &board;
    // After the start level is chosen (its root wakes first), before the level loads.
    auto& fit = board.addComponent<LPCrosswordFit>();
    fit.space = kCrosswordSize;
    fit.maxCell = kMaxCell;
    auto& crossword = board.addComponent<LPCrossword>();
    p.crossword = &crossword;
    // The praise word pops in the larger free band above or below the tiles (the crossword
    // moves and fits its spot), after the crossword in draw order, on a plate of the
    // background colour: its letters read as the spelled word does, on the same colours.
    View& spot = place(screen, "PraiseSpot", {0, kCrosswordAt.y, 0}, {880, 210});
    View& praise = place(spot, "Compliment", {0, 0, 0}, {880, 210});
    praise.setLocalScale(Vec3(0.0f));
    Image& plate = praise.addComponent<Image>(kWhite);
    plate.setShape(ImageShape::RoundedRectangle);
    plate.setCornerRadius(105);
    plate.setRaycastTarget(false);
    praise.addComponent<LPDynamicColor>().gameObjectColor = LPDynamicColor::LPGOColor::Background;
    auto& frame = praise.addComponent<PolylineRenderer>();
    frame.setUseWorldSpace(false);
    frame.setPositions(RoundedOutline({440, 105}, 105));
    frame.setWidth(10);
    frame.setRoundJoins(true);
    Text& praiseText = label(praise, "", 140, kWhite, true);
    praise.addComponent<LPThemeText>();
    crossword.compliment = &praiseText;
    // From the top row down to the top of the wheel's highest letter: the wheel is leaving
    // by then, and the spelled word is empty.
    crossword.complimentLimits = {
        kGridTop, kWheelAt.y + content.config.wheelRadius + 0.5f * kWheelLetterSize + 10.0f};
}

// The word being spelled, with the wrong-word cue's echo exactly over it.
void BuildWord(GamePlayParts& p) {
    View& wordView = place(*p.screen, "Word", kWordAt, {1000, 130});
    p.word = &label(wordView, "", 100, kWhite, true);
    wordView.addComponent<LPThemeText>();
    Text& rejected =
        label(place(wordView, "Rejected", {0, 0, 0}, {1000, 130}), "", 100, kWhite, true);
    auto& wordCue = wordView.addComponent<LPWordCue>();
    wordCue.echo = &rejected;
    wordView.addComponent<LPCueTint>().cue = &wordCue;
    p.wordCue = &wordCue;
}

// The letter wheel on its disc, between the shuffle and hint buttons; all of them enter.
void BuildButtons(const GameContent& content, GamePlayParts& p) {
    View& screen = *p.screen;
    // The segments take each letter's own colour as they are drawn; the style only gives the
    // template its default.
    const LPChapterStyle style =
        content.chapters.empty() ? LPChapterStyle{} : content.chapters.front().chapterTheme.style;
    p.wheel = BuildLetterWheel(screen, kWheelAt, content.config.wheelRadius,
                               content.config.wheelScaleDelta, style);
    // The disc enters with the wheel; its colour comes from the theme.
    p.wheel.backdrop->setLocalScale(Vec3(0.0f));
    p.wheel.board->setLocalScale(Vec3(0.0f));
    p.wheel.backdropFader->setAlpha(0.0f);
    p.wheel.fader->setAlpha(0.0f);

    View& shuffle =
        roundButton(screen, "Shuffle", {-kButtonX, kButtonY, 0}, "shuffle", p.shuffleButton);
    // The hint taps only when it can be bought; a refused hint shows on the coin counter.
    View& hint = roundButton(screen, "Hint", {kButtonX, kButtonY, 0}, "hint", p.hintButton, false);
    hint.findChild("Image")->setLocalPosition({0, 14, 0});
    View& priceTag = place(hint, "Price", {0, -58, 0}, {160, 44});
    p.price = &label(priceTag, "", 36, kWhite, true);
    for (View* b : {&shuffle, &hint}) b->setLocalScale(Vec3(0.0f));  // they pop in
    p.shuffle = &shuffle;
    p.hint = &hint;
}

// Where the player is, the level-complete overlay and the coin counter.
void BuildHeadUpDisplay(const GameContent& content, GamePlayParts& p) {
    View& canvas = *p.canvas;
    // Small, between the gear and the coin counter, above the grid.
    View& where = place(canvas, "LevelTitle", {-110, kTop - 95, 0}, {520, 110});
    Text& chapterName = label(place(where, "Chapter", {0, 22, 0}, {520, 56}), "", 44, kWhite, true);
    chapterName.view().addComponent<LPThemeText>();
    Text& levelNumber = label(place(where, "Level", {0, -30, 0}, {520, 44}), "", 34, kWhite, true);
    levelNumber.setBold(false);
    levelNumber.view().addComponent<LPThemeText>();
    auto& title = where.addComponent<LPLevelTitle>();
    title.chapter = &chapterName;
    title.level = &levelNumber;

    // The overlay covers the screen; the coin counter and the gear, built after it, stay over
    // it: the chapter's reward flies to the counter, and the settings open from there too.
    p.overlay = &BuildLevelCompleteOverlay(canvas, content.config.chapterReward);

    // The coin counter: a pill at the top, outside the screen's input switch.
    View& coins = place(canvas, LPCoinLabel::kViewName, {kCanvasWidth * 0.5f - 210, kTop - 90, 0},
                        {340, 100});
    Image& pill = coins.addComponent<Image>(kWhite);
    pill.setShape(ImageShape::RoundedRectangle);
    pill.setCornerRadius(50);
    pill.setRaycastTarget(false);
    coins.addComponent<LPDynamicColor>().gameObjectColor = LPDynamicColor::LPGOColor::Button;
    p.coinText = &label(coins, "", 64, kWhite, true);
    coins.addComponent<LPCoinLabel>();
    p.coinCue = &coins.addComponent<LPCoinCue>();
    p.coins = &coins;
    p.pill = &pill;
}

// First-time help over the wheel, and a found word's meaning card with the taps that open it.
void BuildHelp(GamePlayParts& p) {
    View& screen = *p.screen;
    // The hand removes itself on every other level. The image's pivot is the fingertip, so
    // the hand's position is the point it touches.
    View& hand = place(screen, "TutorialHand", kWheelAt, {230, 230});
    hand.setPivot({44.0f / 128.0f, 1.0f - 12.0f / 128.0f});
    Image& handImage = hand.addComponent<Image>(kWhite);
    handImage.setSprite("hand");
    handImage.setRaycastTarget(false);
    p.tutorial = &hand.addComponent<LPTutorialHand>();

    // The card sits over the wheel, so the crossword stays in view for the next tap; tapping
    // the card puts it away.
    View& cardView = place(screen, "MeaningCard", kWheelAt, {920, 480});
    Image& cardPlate = cardView.addComponent<Image>(kCardColor);
    cardPlate.setShape(ImageShape::RoundedRectangle);
    cardPlate.setCornerRadius(48);
    cardView.addComponent<GroupFader>(0.0f, false, false);
    Text& cardTitle =
        label(place(cardView, "Word", {0, 165, 0}, {840, 100}), "", 76, kCardInk, true);
    Text& cardBody = label(place(cardView, "Meaning", {0, -65, 0}, {840, 330}), "", 40, kCardInk);
    cardBody.setWrap(true);
    cardBody.setVerticalAlignment(VAlign::Top);
    cardBody.setHorizontalAlignment(HAlign::Left);
    auto& card = cardView.addComponent<LPMeaningCard>();
    card.title = &cardTitle;
    card.body = &cardBody;
    p.cardView = &cardView;
    p.card = &card;
    // The board takes taps on its tiles: a clear hit area over its rectangle.
    p.board->addComponent<Image>(Color{0, 0, 0, 0});
    auto& wordTap = p.board->addComponent<LPWordTap>();
    wordTap.crossword = p.crossword;
    wordTap.card = &card;
}

// The popups over the screen: the settings behind the gear, the store behind the coin
// counter, the hint offer, and the bonus jar's list with the jar itself.
void BuildPopups(Runtime& rt, const GameContent& content, GamePlayParts& p) {
    View& canvas = *p.canvas;
    // The gear at the top left, outside the screen's input switch, opens the same settings as
    // the menu's, here with a way back to the menu. Popups draw above the screen.
    View& popups = rt.createCanvas("GamePlayPopups");
    popups.setSortOrder(10);
    LPPopup& settingsPopup = BuildSettingsPopup(
        popups, {.keyHelp = std::string("Type to spell  \u00b7  ") + LPGamePlay::kShuffleKey +
                            " shuffle  \u00b7  " + LPGamePlay::kHintKey + " hint"});
    View& gear = roundButton(canvas, "SettingsButton", {-kCanvasWidth * 0.5f + 100, kTop - 90, 0},
                             "settings", p.gearButton);
    gear.setSize({110, 110});
    gear.findChild("Image")->setSize({64, 64});
    gear.addComponent<LPDynamicColor>().gameObjectColor = LPDynamicColor::LPGOColor::Button;
    settingsPopup.view().keep(
        p.gearButton->onClick.subscribe([&settingsPopup] { settingsPopup.Appear(); }));
    // The coin counter opens the store; a hint pressed without coins may offer a video.
    LPPopup& storePopup = BuildStorePopup(popups, content, nullptr);
    p.hintOfferPopup = &BuildHintOfferPopup(popups);
    p.pill->setRaycastTarget(true);
    storePopup.view().keep(
        p.coins->addComponent<Button>().onClick.subscribe([&storePopup] { storePopup.Appear(); }));

    // Bonus words drop into the jar, left above the wheel; no jar when they are switched off.
    p.jar = content.config.bonusWords
                ? &BuildBonusJar(*p.screen, popups, {-kButtonX, kJarY, 0}, content.config)
                : nullptr;
    if (p.jar) p.jar->view().setLocalScale(Vec3(0.0f));  // it pops in with the buttons
    p.cardView->setAsLastSibling();  // the meaning card over every part of the screen
}

// The controller and the entrance last (the board and its line drawer start before the
// level loads), then the buttons and the keys.
GamePlayScreen Wire(Runtime& rt, const GamePlayParts& p) {
    auto& gamePlay = p.screen->addComponent<LPGamePlay>();
    gamePlay.crossword = p.crossword;
    gamePlay.letterBoard = p.wheel.letterBoard;
    gamePlay.word = p.word;
    gamePlay.levelCompleted = p.overlay;
    gamePlay.coinLabel = p.coinText;
    gamePlay.hintPrice = p.price;
    gamePlay.wordCue = p.wordCue;
    gamePlay.coinCue = p.coinCue;
    gamePlay.bonusJar = p.jar;
    gamePlay.hintOffer = p.hintOfferPopup->view().getComponent<LPHintOffer>();
    p.tutorial->gamePlay = &gamePlay;
    auto& action = p.screen->addComponent<LPGamePlayAction>();
    action._buttons = {p.shuffle, p.hint};
    if (p.jar) action._buttons.push_back(&p.jar->view());
    action.boardImage = p.wheel.backdrop;
    gamePlay.view().keep(p.shuffleButton->onClick.subscribe([&gamePlay] { gamePlay.OnShuffle(); }));
    gamePlay.view().keep(p.hintButton->onClick.subscribe([&gamePlay] {
        // Asked before the purchase: the price may leave too few coins for the next one.
        if (gamePlay.CanPurchase() && LPSoundManager::instance) LPSoundManager::instance->Tap();
        gamePlay.OnHint();
    }));
    // Keys: spelling first, then the shortcuts, pressed as the buttons would be; Escape
    // puts a meaning card away, else opens the settings, as the gear does.
    auto& keys = p.canvas->addComponent<KeyScope>();
    keys.cancel = p.gearButton;
    keys.onKey = [&gamePlay, &rt, &shuffle = *p.shuffle, &hint = *p.hint,
                  &card = *p.card](const KeyEvent& key) {
        if (gamePlay.OnKey(key)) return true;
        if (key.repeat || key.ctrl) return false;
        if (key.is("Escape") && card.showing()) {
            card.Hide();
            return true;
        }
        if (key.is(LPGamePlay::kShuffleKey) || key.is(LPGamePlay::kHintKey)) {
            rt.input().keyboard().press(key.is(LPGamePlay::kShuffleKey) ? shuffle : hint);
            return true;
        }
        return false;
    };

    GamePlayScreen s;
    s.canvas = p.canvas;
    s.screen = p.screen;
    s.gamePlay = &gamePlay;
    s.action = &action;
    s.shuffle = p.shuffle;
    s.hint = p.hint;
    s.coins = p.coins;
    s.levelCompleted = p.overlay;
    return s;
}

}  // namespace

GamePlayScreen BuildGamePlayScene(Runtime& rt, const GameContent& content, const GameStart* start) {
    rt.beginBatch();  // every part wakes once the whole screen exists
    BuildManagers(rt, content);
    if (start && start->pending)
        rt.createRoot("GameStart").addComponent<LPGameStartLevel>().level = start->level;
    GamePlayParts parts;
    BuildScreen(rt, parts);
    BuildBoard(content, parts);
    BuildWord(parts);
    BuildButtons(content, parts);
    BuildHeadUpDisplay(content, parts);
    BuildHelp(parts);
    BuildPopups(rt, content, parts);
    GamePlayScreen s = Wire(rt, parts);
    rt.endBatch();
    return s;
}

std::shared_ptr<GameStart> RegisterGameScenes(Runtime& runtime,
                                              std::shared_ptr<const GameContent> content) {
    auto start = std::make_shared<GameStart>();
    runtime.registerScene("GamePlay", [content, start](Runtime& rt) {
        BuildGamePlayScene(rt, *content, start.get());
        start->pending = false;
    });
    return start;
}

}  // namespace lp
