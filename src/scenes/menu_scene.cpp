#include "scenes/menu_scene.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "platform/camera.h"
#include "platform/contrast.h"
#include "platform/drawing.h"
#include "platform/keyboard.h"
#include "platform/local_ads_sdk.h"
#include "platform/scroll_view.h"
#include "platform/ui.h"
#include "platform/ui_layout.h"
#include "scenes/game_content.h"
#include "scenes/outline.h"
#include "scenes/view_builders.h"
#include "screens/daily_button.h"
#include "screens/daily_reward.h"
#include "screens/level_select.h"
#include "screens/menu.h"
#include "screens/popups.h"
#include "widgets/widgets.h"

namespace lp {

namespace {

// A calm, flat palette.
constexpr Color kBackground{0.106f, 0.196f, 0.290f};  // deep blue
constexpr Color kAccent{0.957f, 0.647f, 0.290f};      // warm amber: the main actions
constexpr Color kSecondary{0.165f, 0.478f, 0.451f};   // deep teal: white reads on it
constexpr Color kBoard{0.980f, 0.969f, 0.949f};       // popup panels
constexpr Color kInk{0.165f, 0.204f, 0.271f};         // text on panels
constexpr Color kMuted{0.690f, 0.714f, 0.741f};       // switch off
constexpr Color kWhite{1.0f, 1.0f, 1.0f};
// The chapter cards: the white wash they had over the background, made opaque so nothing
// behind them shows through.
constexpr Color kCard{0.160f, 0.244f, 0.333f};

// White or ink, whichever reads better on `back`: white on the light amber is barely legible.
Color inkOn(Color back) {
    return ContrastRatio(kWhite, back) >= ContrastRatio(kInk, back) ? kWhite : kInk;
}

Image& rounded(View& v, Color colour, float radius) {
    auto& image = v.addComponent<Image>(colour);
    image.setShape(ImageShape::RoundedRectangle);
    image.setCornerRadius(radius);
    return image;
}

Image& icon(View& parent, std::string name, const std::string& sprite, Vec3 position, Vec2 size,
            Color colour = kWhite) {
    auto& image = place(parent, std::move(name), position, size).addComponent<Image>(colour);
    image.setSprite(sprite);
    image.setRaycastTarget(false);
    return image;
}

// A button with the tap sound: a rounded panel, or a circle when `radius` is negative.
Button& button(View& parent, std::string name, Vec3 position, Vec2 size, Color colour,
               float radius) {
    View& v = place(parent, std::move(name), position, size);
    if (radius < 0) {
        v.addComponent<Image>(colour).setShape(ImageShape::Circle);
    } else {
        rounded(v, colour, radius);
    }
    auto& b = v.addComponent<Button>();
    v.addComponent<LPButtonTap>();
    return b;
}

Button& textButton(View& parent, std::string name, const std::string& text, Vec3 position,
                   Vec2 size, Color colour) {
    Button& b = button(parent, std::move(name), position, size, colour, size.y * 0.5f);
    label(b.view(), "Text", text, Vec3(0.0f), size, 52, inkOn(colour), "display").setBold(true);
    return b;
}

// A switch: a track that shows "On" or "Off".
Toggle& switchControl(View& parent, std::string name, Vec3 position) {
    const Vec2 size{170, 86};
    View& v = place(parent, std::move(name), position, size);
    v.addComponent<Image>(Color{0, 0, 0, 0});  // the hit area
    View& on = place(v, "On", Vec3(0.0f), size);
    rounded(on, kSecondary, 43).setRaycastTarget(false);
    place(on, "Knob", {42, 0, 0}, {70, 70})
        .addComponent<Image>(kWhite)
        .setShape(ImageShape::Circle);
    View& off = place(v, "Off", Vec3(0.0f), size);
    rounded(off, kMuted, 43).setRaycastTarget(false);
    place(off, "Knob", {-42, 0, 0}, {70, 70})
        .addComponent<Image>(kWhite)
        .setShape(ImageShape::Circle);
    auto& toggle = v.addComponent<Toggle>(true);
    toggle.setOnLook(&on);
    toggle.setOffLook(&off);
    v.addComponent<LPToggleTap>();
    return toggle;
}

struct PopupShell {
    View& root;
    View& board;
    LPPopup& popup;
};

// A full-canvas popup laid out hidden: clear backdrop, board at scale 0, no input.
PopupShell popupShell(View& parent, std::string name, Vec2 boardSize, const std::string& heading) {
    View& root = place(parent, std::move(name), Vec3(0.0f), {kCanvasWidth, kCanvasHeight});
    root.addComponent<Image>(Color{0, 0, 0, 0});
    root.addComponent<WindowFill>();  // the dimmer covers the whole window
    root.addComponent<GroupFader>(1.0f, false, false);
    auto& popup = root.addComponent<LPPopup>();
    View& board = place(root, "Board", Vec3(0.0f), boardSize);
    rounded(board, kBoard, 48);
    board.setLocalScale(Vec3(0.0f));
    popup.board = &board;
    const float top = boardSize.y * 0.5f;
    label(board, "Heading", heading, {0, top - 90, 0}, {boardSize.x - 200, 100}, 72, kInk,
          "display")
        .setBold(true);
    Button& close =
        button(board, "Close", {boardSize.x * 0.5f - 80, top - 80, 0}, {96, 96}, kMuted, -1);
    icon(close.view(), "Icon", "close", Vec3(0.0f), {48, 48}, inkOn(kMuted));
    popup.view().keep(close.onClick.subscribe([p = &popup] { p->OnClose(); }));
    root.addComponent<KeyScope>().cancel = &close;  // Escape closes it
    return {root, board, popup};
}

// ---- templates of the level select

std::shared_ptr<const Template> levelButtonTemplate() {
    auto t = std::make_shared<Template>();
    t->name = "LevelButton";
    t->sprite = "lock";
    // The level the player is at: a white frame with a play badge in the main-action colour,
    // unlike the keyboard's ring (amber on a dark rim, outside the button).
    auto currentMark = std::make_shared<Template>();
    currentMark->name = "Current";
    currentMark->build = [](View& frame) {
        frame.setSize({170, 170});
        auto& line = frame.addComponent<PolylineRenderer>();
        line.setUseWorldSpace(false);
        line.setPositions(RoundedOutline({91, 91}, 42));
        line.setWidth(10);
        line.setRoundJoins(true);
        line.setColorGradient(ColorGradient::solid(kWhite));
        View& badge = place(frame, "Badge", {-60, 60, 0}, {52, 52});
        auto& disc = badge.addComponent<Image>(kAccent);
        disc.setShape(ImageShape::Circle);
        disc.setRaycastTarget(false);
        icon(badge, "Icon", "play", {2, 0, 0}, {26, 26}, inkOn(kAccent));
    };
    // A completed level: a check badge on the top-right corner.
    auto completedMark = std::make_shared<Template>();
    completedMark->name = "Check";
    completedMark->build = [](View& check) {
        check.setLocalPosition({72, 72, 0});
        check.setSize({64, 64});
        auto& image = check.addComponent<Image>(kWhite);
        image.setSprite("check");
        image.setRaycastTarget(false);
    };
    t->build = [currentMark, completedMark](View& root) {
        root.setSize({170, 170});
        rounded(root, kWhite, 36);
        // The locked look: lock drawn, button off, number hidden.
        auto& b = root.addComponent<Button>();
        b.setInteractable(false);
        root.addComponent<LPButtonTap>();
        // Number and lock take the chapter's tile-letter colour when the button is set up.
        auto& number = label(root, "Text", "", Vec3(0.0f), {170, 170}, 72, kWhite, "display");
        number.setBold(true);
        number.setEnabled(false);
        Image& lock = icon(root, "Lock", "lock", Vec3(0.0f), {72, 72}, kWhite);
        auto& button = root.addComponent<LPLevelButton>();
        button.lockedImage = &lock;
        button.currentMark = currentMark;
        button.completedMark = completedMark;
    };
    return t;
}

std::shared_ptr<const Template> chapterTemplate(std::shared_ptr<const Template> levelButton) {
    auto t = std::make_shared<Template>();
    t->name = "Chapter";
    // The list places the title, the grid and the buttons from its metrics.
    t->build = [levelButton](View& root) {
        root.setSize({1000, 0});
        rounded(root, kCard, 40);
        label(root, "Title", "", Vec3(0.0f), {960, 96}, 60, kWhite, "display").setBold(true);
        place(root, "Levels", Vec3(0.0f), {960, 0});
        root.addComponent<LPChapter>().levelButton = levelButton;
        // Drawn once into a texture and moved as a whole while the list scrolls.
        root.addComponent<CachedLayer>();
    };
    return t;
}

// One chapter in the picker: its colour, number, name and progress.
std::shared_ptr<const Template> chapterChipTemplate() {
    auto t = std::make_shared<Template>();
    t->name = "ChapterChip";
    t->build = [](View& root) {
        root.setSize({176, 150});
        rounded(root, kWhite, 28);
        root.addComponent<Button>();
        root.addComponent<LPButtonTap>();
        label(root, "Number", "", {0, 34, 0}, {170, 70}, 56, kInk, "display").setBold(true);
        label(root, "Name", "", {0, -16, 0}, {170, 36}, 23, kInk, "text").setBold(true);
        label(root, "Progress", "", {0, -50, 0}, {168, 36}, 27, kInk, "text");
    };
    return t;
}

LPLevelSelect& buildLevelSelect(View& menu) {
    View& screen = place(menu, "LevelSelect", Vec3(0.0f), {kCanvasWidth, kCanvasHeight});
    // Under the top row and the chapter bar, down to the banner along the canvas bottom: the
    // list ends above it, nothing of it hides under the banner.
    const float banner = static_cast<float>(AdSize::banner().height) * LocalAdsSdk::kUnitsPerDp;
    constexpr float kListTop = 670;
    const float listBottom = -kCanvasHeight * 0.5f + banner;
    const float listHeight = kListTop - listBottom;
    View& viewport =
        place(screen, "Viewport", {0, (kListTop + listBottom) * 0.5f, 0}, {1040, listHeight});
    viewport.addComponent<Image>(Color{0, 0, 0, 0});  // drags start anywhere on the list
    viewport.addComponent<RectMask>();
    auto& scroll = viewport.addComponent<ScrollView>();
    View& content = place(viewport, "Content", {0, listHeight * 0.5f, 0}, {1000, 0});
    content.setPivot({0.5f, 1.0f});  // grows downwards from the viewport's top
    scroll.setContent(&content);
    LevelListMetrics metrics;
    // A wheel notch moves the list by about one row.
    scroll.setWheelDistance(metrics.cell.y + metrics.cellSpacing);

    // The chapter index: the chapter at the top of the list; a tap opens the picker.
    Button& bar = button(screen, "ChapterBar", {0, 745, 0}, {1000, 110}, kCard, 55);
    View& swatch = place(bar.view(), "Swatch", {-440, 0, 0}, {56, 56});
    auto& swatchImage = swatch.addComponent<Image>(kWhite);
    swatchImage.setShape(ImageShape::Circle);
    swatchImage.setRaycastTarget(false);
    Text& barName = label(bar.view(), "Name", "", {-80, 0, 0}, {640, 100}, 48, kWhite, "display");
    barName.setBold(true);
    barName.setHorizontalAlignment(HAlign::Left);
    Text& barProgress =
        label(bar.view(), "Progress", "", {330, 0, 0}, {160, 100}, 44, kWhite, "text");
    barProgress.setHorizontalAlignment(HAlign::Right);
    Image& chevron = icon(bar.view(), "More", "play", {445, 0, 0}, {40, 40});
    chevron.view().setLocalEulerAngles({0, 0, -90});  // pointing down: a list opens
    // Still while the list scrolls under it: composited from one texture.
    bar.view().addComponent<CachedLayer>(true);

    // The picker: every chapter at once, over the list.
    View& picker = place(screen, "ChapterPicker", Vec3(0.0f), {kCanvasWidth, kCanvasHeight});
    picker.addComponent<Image>(kBackground.withAlpha(0.85f));  // takes the presses it covers
    View& panel = place(picker, "Board", {0, -40, 0}, {1020, 1620});
    rounded(panel, kBoard, 48);
    label(panel, "Heading", "Chapters", {0, 720, 0}, {700, 100}, 64, kInk, "display").setBold(true);
    Button& close = button(panel, "Close", {430, 720, 0}, {96, 96}, kMuted, -1);
    icon(close.view(), "Icon", "close", Vec3(0.0f), {48, 48}, inkOn(kMuted));
    View& chips = place(panel, "Chips", {0, -60, 0}, {960, 1440});
    chips.addComponent<Image>(Color{0, 0, 0, 0});
    chips.addComponent<RectMask>();
    auto& chipScroll = chips.addComponent<ScrollView>();
    View& chipContent = place(chips, "Content", {0, 720, 0}, {960, 0});
    chipContent.setPivot({0.5f, 1.0f});
    auto& chipGrid = chipContent.addComponent<GridLayout>();
    chipGrid.setCellSize({176, 150});
    chipGrid.setSpacing({18, 18});
    chipGrid.setColumns(5);
    chipGrid.setPadding({0, 0, 10, 10});
    chipContent.addComponent<SizeFitter>();
    chipScroll.setContent(&chipContent);
    picker.addComponent<KeyScope>().cancel = &close;  // Escape closes it
    picker.setActive(false);

    // What a tapped locked level says, above the banner.
    View& hint = place(screen, "LockedHint", {0, listBottom + 90, 0}, {920, 110});
    rounded(hint, kInk.withAlpha(0.92f), 55).setRaycastTarget(false);
    hint.addComponent<GroupFader>(0.0f, false, false);
    Text& hintText = label(hint, "Text", "", Vec3(0.0f), {880, 110}, 44, kWhite, "text");
    hintText.setBold(true);

    // The off look: not interactable, scale 0.
    Button& back = button(screen, "Back", {-460, 880, 0}, {110, 110}, kSecondary, -1);
    icon(back.view(), "Icon", "back", Vec3(0.0f), {56, 56});
    back.view().addComponent<CachedLayer>(true);
    back.setInteractable(false);
    back.view().setLocalScale(Vec3(0.0f));

    auto& select = screen.addComponent<LPLevelSelect>();
    select.content = &content;
    select.scroll = &scroll;
    select.metrics = metrics;
    select.chapterTemplate = chapterTemplate(levelButtonTemplate());
    select.backButton = &back.view();
    select.chapterBar = &bar;
    select.chapterBarName = &barName;
    select.chapterBarProgress = &barProgress;
    select.chapterBarSwatch = &swatchImage;
    select.picker = &picker;
    select.pickerContent = &chipContent;
    select.chapterChip = chapterChipTemplate();
    select.lockedHint = &hintText;
    select.view().keep(close.onClick.subscribe([s = &select] { s->ClosePicker(); }));
    return select;
}

std::shared_ptr<const Template> rewardBurstTemplate() {
    auto t = std::make_shared<Template>();
    t->name = "RewardBurst";
    t->build = [](View& root) {
        ParticleDefinition def;
        def.count = 36;
        def.lifetime = {0.5f, 0.9f};
        def.speed = {2.0f, 5.5f};
        def.size = {0.12f, 0.3f};
        def.gravity = {0.0f, -6.0f, 0.0f};
        def.radius = 0.3f;
        def.endSizeScale = 0.4f;
        root.addComponent<ParticleBurst>(def);
        root.setSortOrder(100);  // over the popups
    };
    return t;
}

void buildStore(View& popups, const GameContent& content, View* coinObject, LPPopup*& out) {
    out = &BuildStorePopup(popups, content, coinObject);
}

void buildDailyReward(View& popups, const GameContent& content, Text& coinDisplay,
                      View*& rewardView) {
    // As tall as its rows: heading, hint, the gifts, and a margin like the sides' below them.
    PopupShell shell = popupShell(popups, "DailyReward", {920, 700}, "Daily Reward");
    auto& reward = shell.root.addComponent<LPDailyReward>();
    reward.coinLabel = &coinDisplay;
    reward.particle = rewardBurstTemplate();
    const auto& choices = content.config.dailyRewardChoices;
    // Any amount from the smallest to the largest configured choice.
    reward.rewardMin = choices.empty() ? 0 : *std::min_element(choices.begin(), choices.end());
    reward.rewardMax = choices.empty() ? 1 : *std::max_element(choices.begin(), choices.end()) + 1;
    label(shell.board, "Hint", "Pick a gift", {0, 95, 0}, {760, 70}, 44, kInk.withAlpha(0.7f),
          "text");

    static constexpr Color kGifts[] = {{0.914f, 0.439f, 0.420f},
                                       {0.275f, 0.651f, 0.620f},
                                       {0.957f, 0.647f, 0.290f},
                                       {0.502f, 0.455f, 0.804f}};
    const int n = static_cast<int>(std::max<std::size_t>(1, choices.size()));
    const float step = std::min(270.0f, 800.0f / static_cast<float>(n));
    for (int i = 0; i < n; ++i) {
        const float x = (static_cast<float>(i) - static_cast<float>(n - 1) * 0.5f) * step;
        Button& b = button(shell.board, "Choice" + std::to_string(i + 1), {x, -130, 0},
                           {step - 30, 300}, kWhite, 36);
        icon(b.view(), "Image", "gift", {0, 10, 0}, {150, 150}, kGifts[i % 4]);
        label(b.view(), "Reward", "", {0, -110, 0}, {step - 40, 80}, 60, kInk, "display")
            .setBold(true);
        reward.buttons.push_back(&b);
        reward.view().keep(b.onClick.subscribe([r = &reward, v = &b.view()] { r->OnPresent(*v); }));
    }
    rewardView = &shell.root;
}

}  // namespace

LPPopup& BuildStorePopup(View& parent, const GameContent& content, View* coinObject) {
    PopupShell shell = popupShell(parent, "Store", {860, 800}, "Store");
    auto& store = shell.root.addComponent<LPPopupStore>();
    store.coinObject = coinObject;
    store.coinLabel =
        &label(shell.board, "Coins", CoinText(0), {0, 130, 0}, {700, 110}, 80, kInk, "display");
    store.coinLabel->setBold(true);
    label(shell.board, "Hint", "Watch a short video for free coins", {0, 10, 0}, {760, 70}, 40,
          kInk.withAlpha(0.7f), "text");
    Button& free = textButton(shell.board, "FreeCoins",
                              LPPopupStore::FreeCoinsText(content.config.ads.freeCoinsReward),
                              {0, -170, 0}, {600, 130}, kAccent);
    store.freeCoinsLabel = free.view().findChild("Text")->getComponent<Text>();
    store.view().keep(free.onClick.subscribe([s = &store] { s->OnFreeCoins(); }));
    // Empty until a video is closed before it pays.
    store.notice = &label(shell.board, "Notice", "", {0, -310, 0}, {760, 60}, 38,
                          kInk.withAlpha(0.8f), "text");
    return shell.popup;
}

LPPopup& BuildHintOfferPopup(View& parent) {
    PopupShell shell = popupShell(parent, "HintOffer", {860, 600}, "Out of coins");
    auto& offer = shell.root.addComponent<LPHintOffer>();
    label(shell.board, "Offer", LPHintOffer::kOfferText, {0, 40, 0}, {760, 120}, 48, kInk, "text");
    Button& watch = textButton(shell.board, "Watch", "Watch", {0, -150, 0}, {520, 130}, kAccent);
    icon(watch.view(), "Icon", "play", {-190, 0, 0}, {64, 64}, inkOn(kAccent));
    offer.view().keep(watch.onClick.subscribe([o = &offer] { o->OnWatch(); }));
    return shell.popup;
}

LPPopup& BuildSettingsPopup(View& parent, SettingsPopupOptions options) {
    const bool keys = !options.keyHelp.empty();
    // The keys' line fits under the last button: hidden, it leaves no empty band.
    const float height = options.withMenuButton ? 940.0f : 780.0f;
    PopupShell shell = popupShell(parent, "Settings", {860, height}, "Settings");
    const float top = height * 0.5f;
    // Left-aligned in one column, so "Sound" and "Music" start at the same place.
    for (auto [name, text, y] : {std::tuple{"SoundLabel", "Sound", top - 250},
                                 std::tuple{"MusicLabel", "Music", top - 380}})
        label(shell.board, name, text, {-170, y, 0}, {360, 90}, 56, kInk, "text")
            .setHorizontalAlignment(HAlign::Left);
    Toggle& sound = switchControl(shell.board, "Sound", {220, top - 250, 0});
    Toggle& music = switchControl(shell.board, "Music", {220, top - 380, 0});

    auto& settings = shell.root.addComponent<LPPopupSettings>();
    settings.sound = &sound;
    settings.music = &music;
    settings.view().keep(
        sound.onValueChanged.subscribe([s = &settings](bool v) { s->OnSound(v); }));
    settings.view().keep(
        music.onValueChanged.subscribe([s = &settings](bool v) { s->OnMusic(v); }));

    Button& support = textButton(shell.board, "Support", "Contact support", {0, top - 540, 0},
                                 {600, 120}, kSecondary);
    settings.view().keep(support.onClick.subscribe([s = &settings] { s->OnSupport(); }));
    // The address in plain sight: where no mail program takes the link, it can be copied.
    settings.address = &label(shell.board, "SupportAddress", "", {0, top - 640, 0}, {760, 60}, 40,
                              kInk.withAlpha(0.8f), "text");
    // Where the device offers to install the game as an app: opposite the close button.
    Button& install = button(shell.board, "Install", {-300, top - 80, 0}, {200, 96}, kAccent, 48);
    label(install.view(), "Text", "Install", Vec3(0.0f), {200, 96}, 40, inkOn(kAccent), "display")
        .setBold(true);
    settings.view().keep(install.onClick.subscribe([s = &settings] { s->OnInstall(); }));
    settings.install = &install;
    if (options.withMenuButton) {
        Button& menu =
            textButton(shell.board, "Menu", "Main menu", {0, top - 780, 0}, {600, 120}, kAccent);
        settings.view().keep(menu.onClick.subscribe([s = &settings] { s->OnBackToMenu(); }));
    }
    if (keys) {
        // Shown only once a keyboard was used: on a phone the shortcuts mean nothing.
        settings.keyHelp = &label(shell.board, "Keys", options.keyHelp, {0, -top + 48, 0},
                                  {800, 60}, 34, kInk.withAlpha(0.75f), "text")
                                .view();  // small text: kept above 4.5:1 on the panel
    }
    return shell.popup;
}

void BuildMenuScene(Runtime& rt, const GameContent& content) {
    BuildManagers(rt, content);
    // The letterbox bars take the menu's colour, not the last level's.
    rt.camera().setClearColor(kBackground);

    View& background = rt.createCanvas("Background");
    background.setSortOrder(-20);
    View& fill = place(background, "background", Vec3(0.0f), {kCanvasWidth, kCanvasHeight});
    fill.addComponent<Image>(kBackground).setRaycastTarget(false);
    fill.addComponent<WindowFill>();

    // The wave lives in the world, on the canvas plane; the menu moves it under the title.
    // Sizes here are world units (100 canvas units each).
    View& wave = rt.createRoot("Wave");
    wave.setSortOrder(-10);
    wave.setSize({14, 6});
    // Across the whole window, however wide, also while it shrinks away: its ends never show.
    for (Image* band :
         {&icon(wave, "Crest", "wave", {0, -2.3f, 0}, {14, 5}, kWhite.withAlpha(0.30f)),
          &icon(wave, "Swell", "wave", {0.9f, -2.8f, 0}, {14, 5}, kSecondary.withAlpha(0.35f))})
        band->view().addComponent<WindowFill>(true, false);

    View& menu = rt.createCanvas("Menu");
    LPLevelSelect& levelSelect = buildLevelSelect(menu);

    Text& title =
        label(menu, "Title", "Lumo Path", {0, 480, 0}, {1000, 230}, 170, kWhite, "display");
    title.setBold(true);
    // Over the level list the title leaves upwards, and the wave under it, so the list has
    // the room.
    View& titlePosition = place(menu, "TitlePosition", {0, 1560, 0}, {10, 10});

    Button& play = button(menu, "Play", {0, -170, 0}, {300, 300}, kAccent, -1);
    icon(play.view(), "Icon", "play", {12, 0, 0}, {140, 140}, inkOn(kAccent));
    // The level Play leads to, under it.
    Text& playLevel =
        label(play.view(), "Level", "", {0, -205, 0}, {500, 70}, 48, kWhite, "display");
    playLevel.setBold(true);
    Button& freeCoins = button(menu, "FreeCoins", {0, -520, 0}, {520, 130}, kSecondary, 65);
    icon(freeCoins.view(), "Icon", "coin", {-190, 0, 0}, {80, 80});
    label(freeCoins.view(), "Text", "Free coins", {40, 0, 0}, {380, 130}, 52, inkOn(kSecondary),
          "display")
        .setBold(true);

    // Today's puzzle under the free coins, clear of the banner; its second line is the streak.
    Button& daily = button(menu, "Daily", {0, -700, 0}, {520, 150}, kBoard, 75);
    icon(daily.view(), "Icon", "star", {-190, 0, 0}, {84, 84}, kAccent);
    label(daily.view(), "Text", "Daily", {40, 24, 0}, {380, 70}, 52, kInk, "display").setBold(true);
    auto& dailyButton = daily.view().addComponent<LPDailyButton>();
    dailyButton.streak =
        &label(daily.view(), "Streak", "", {40, -34, 0}, {380, 50}, 34, kInk, "text");
    dailyButton.view().keep(daily.onClick.subscribe([d = &dailyButton] { d->OnDaily(); }));

    // Top row: back (level select) on the left, the balance in the middle, settings right.
    Text& coins =
        label(menu, "Coins", CoinText(0) + " Coins", {0, 880, 0}, {600, 80}, 52, kWhite, "display");
    Button& gear = button(menu, "Gear", {470, 880, 0}, {100, 100}, kWhite.withAlpha(0.12f), -1);
    icon(gear.view(), "Icon", "settings", Vec3(0.0f), {64, 64});
    gear.view().addComponent<CachedLayer>(true);

    auto& action = menu.addComponent<LPMenuAction>();
    action.wave = &wave;
    action.TitlePosition = &titlePosition;
    action.levelSelect = &levelSelect;
    auto& gameMenu = menu.addComponent<LPGameMenu>();
    gameMenu.playLevel = &playLevel;
    // A level button or the daily puzzle plays the menu's exit before its level opens.
    levelSelect.menuAction = &action;
    dailyButton.menuAction = &action;

    gameMenu.view().keep(play.onClick.subscribe([m = &gameMenu] { m->OnPlay(); }));
    gameMenu.view().keep(freeCoins.onClick.subscribe([m = &gameMenu] { m->OnStore(); }));
    auto& keys = menu.addComponent<KeyScope>();
    if (auto* back = levelSelect.backButton->getComponent<Button>()) {
        action.view().keep(back->onClick.subscribe([a = &action] { a->OnBackToMenu(); }));
        keys.cancel = back;  // Escape leaves the level select; on the menu itself it is off
    }
    keys.onKey = [s = &levelSelect](const KeyEvent& key) { return s->OnKey(key); };

    View& popups = rt.createCanvas("Popups");
    popups.setSortOrder(10);
    View* rewardView = nullptr;
    buildDailyReward(popups, content, coins, rewardView);
    LPPopup* store = nullptr;
    buildStore(popups, content, rewardView, store);
    gameMenu.store = store;
    LPPopup& settings = BuildSettingsPopup(popups, {.withMenuButton = false});
    settings.view().keep(gear.onClick.subscribe([p = &settings] { p->Appear(); }));
}

void RegisterMenuScene(Runtime& rt, std::shared_ptr<const GameContent> content) {
    rt.registerScene(kMenuSceneName, [content](Runtime& r) { BuildMenuScene(r, *content); });
}

}  // namespace lp
