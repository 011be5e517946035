/*
 * Builds the jar button and its popup as two trees of views, then links their parts by raw
 * pointer. BuildBonusJar is the entry: it makes the button with its rings and texts, has
 * buildPopup make the popup, and fills in the fields of the jar component from these and the
 * config. A separate tint component gets pointers to the coloured parts and recolours them at
 * awake, so the white they are built with is only a starting value. Each tap handler is handed to
 * the view of the component it calls.
 */
#include "scenes/bonus_jar_view.h"

#include "platform/keyboard.h"
#include "platform/ui.h"
#include "progress/game_manager.h"
#include "scenes/game_config.h"
#include "scenes/view_builders.h"
#include "screens/bonus_jar.h"
#include "screens/popups.h"
#include "widgets/widgets.h"

namespace lp {

namespace {

// The popups' own palette (as the menu's popups): panel, ink and the close button.
constexpr Color kBoard{0.980f, 0.969f, 0.949f};
constexpr Color kInk{0.165f, 0.204f, 0.271f};
constexpr Color kMuted{0.690f, 0.714f, 0.741f};
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

constexpr float kJarSize = 170.0f;
// The ring's radius is 103 against the disc's 85. A 12-unit band drawn inward from that edge ends
// at 91, which leaves a gap of 6, so a jar wider than 182 would run into its ring.
constexpr float kRingSize = 206.0f;

// The ring, the cue and the flying word take the theme's tile colour, which reads on the
// level's background in light and dark chapters alike (as the spelled word does).
class LPJarTint : public Component {
  public:
    // Parts of the jar, read once at awake.
    Image* track = nullptr;
    Image* ring = nullptr;
    Text* cue = nullptr;
    LPBonusJar* jar = nullptr;

  protected:
    // The builder sets the pointers after addComponent returns, so awake has to run later than
    // that; a part that is still null is skipped. With no game manager there is no theme to read
    // and the parts keep their built colours.
    void awake() override {
        if (!LPGameManager::instance) return;
        const Color tile = LPGameManager::instance->LevelTheme().style.tile.withAlpha(1.0f);
        // The same hue as the fill but faint, so the unfilled part of the circle still shows.
        if (track) track->setColor(tile.withAlpha(0.22f));
        if (ring) ring->setColor(tile);
        if (cue) cue->setColor(tile);
        if (jar) jar->wordColor = tile;
    }
};

Image& ringImage(View& parent, const char* name, Color colour) {
    Image& image =
        place(parent, name, Vec3(0.0f), {kRingSize, kRingSize}).addComponent<Image>(colour);
    image.setShape(ImageShape::Ring);
    image.setRingThickness(12.0f);
    // The ring is a child larger than the jar's button, so it must not take the taps meant for the
    // button.
    image.setRaycastTarget(false);
    return image;
}

LPBonusJarPopup& buildPopup(View& popups) {
    const Vec2 size{860, 780};
    View& root = place(popups, "BonusWords", Vec3(0.0f), {kCanvasWidth, kCanvasHeight});
    root.addComponent<Image>(Color{0, 0, 0, 0});
    root.addComponent<GroupFader>(1.0f, false, false);
    auto& popup = root.addComponent<LPPopup>();
    View& board = place(root, "Board", Vec3(0.0f), size);
    Image& panel = board.addComponent<Image>(kBoard);
    panel.setShape(ImageShape::RoundedRectangle);
    panel.setCornerRadius(48);
    // At scale zero the board is built but not visible; the popup component gets it through the
    // pointer below.
    board.setLocalScale(Vec3(0.0f));
    popup.board = &board;
    const float top = size.y * 0.5f;
    label(board, "Heading", "Bonus Words", {0, top - 90, 0}, {size.x - 200, 100}, 72, kInk,
          "display")
        .setBold(true);

    View& close = place(board, "Close", {size.x * 0.5f - 80, top - 80, 0}, {96, 96});
    close.addComponent<Image>(kMuted).setShape(ImageShape::Circle);
    Button& closeButton = close.addComponent<Button>();
    close.addComponent<LPButtonTap>();
    Image& cross = place(close, "Icon", Vec3(0.0f), {48, 48}).addComponent<Image>(kInk);
    cross.setSprite("close");
    cross.setRaycastTarget(false);
    popup.view().keep(closeButton.onClick.subscribe([p = &popup] { p->OnClose(); }));
    root.addComponent<KeyScope>().cancel = &closeButton;  // Escape closes it

    auto& jarPopup = root.addComponent<LPBonusJarPopup>();
    jarPopup.popup = &popup;
    Text& progress =
        label(board, "Progress", "", {0, top - 195, 0}, {size.x - 100, 70}, 44, kInk, "text");
    progress.setBold(true);
    Text& words = label(board, "Words", "", {0, -95, 0}, {size.x - 120, 440}, 50, kInk, "display");
    words.setWrap(true);
    // Text starts at the top of the box, so a longer list grows downward, away from the progress
    // line.
    words.setVerticalAlignment(VAlign::Top);
    jarPopup.progress = &progress;
    jarPopup.words = &words;
    return jarPopup;
}

}  // namespace

LPBonusJar& BuildBonusJar(View& screen, View& popups, Vec3 position, const GameConfig& config) {
    // The jar is a round button like the others; its rings lie just outside its disc.
    View& jarView = place(screen, "BonusJar", position, {kJarSize, kJarSize});
    jarView.addComponent<Image>(kWhite).setShape(ImageShape::Circle);
    jarView.addComponent<LPDynamicColor>().gameObjectColor = LPDynamicColor::LPGOColor::Button;
    Button& button = jarView.addComponent<Button>();
    jarView.addComponent<LPButtonTap>();
    Image& track = ringImage(jarView, "Track", kWhite);
    Image& ring = ringImage(jarView, "Fill", kWhite);
    Image& icon = place(jarView, "Image", {0, 16, 0}, {84, 84}).addComponent<Image>(kWhite);
    icon.setSprite("jar");
    icon.setRaycastTarget(false);
    Text& count = label(place(jarView, "Count", {0, -50, 0}, {160, 44}), "", 36, kWhite, true);
    // Above the jar, moved in from the canvas edge.
    Text& cue = label(place(jarView, "Cue", {70, 140, 0}, {300, 60}), "", 40, kWhite, true);

    auto& jar = jarView.addComponent<LPBonusJar>();
    // A loaded config holds at least 1 here, so a share of this count never divides by zero.
    jar.bonusWordsPerReward = config.bonusWordsPerReward;
    jar.bonusReward = config.bonusReward;
    jar.count = &count;
    // Only this ring goes to the jar; the track stays a full circle.
    jar.fill = &ring;
    jar.cue = &cue;
    jar.popup = &buildPopup(popups);
    auto& tint = jarView.addComponent<LPJarTint>();
    tint.track = &track;
    tint.ring = &ring;
    tint.cue = &cue;
    tint.jar = &jar;
    jar.view().keep(button.onClick.subscribe([&jar] { jar.OnTap(); }));
    return jar;
}

}  // namespace lp
