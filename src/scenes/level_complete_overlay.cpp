/*
 * Builds the panel for a finished level and, as a second view under the same parent, the
 * chapter-end celebration that draws over it. Views are laid out first, then their addresses go as
 * plain pointers into the components that run them: LPDiagramma for the ring, LPChapterCelebration
 * for the chapter's end and LPLevelCompleted, which is linked to both. The Next button leads to
 * OnNext and Escape to OnMenu. Wiring has to finish inside the batch, since the components wake
 * with these pointers.
 */
#include "scenes/level_complete_overlay.h"

#include <string>

#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/types.h"
#include "platform/ui.h"
#include "scenes/view_builders.h"
#include "screens/chapter_celebration.h"
#include "screens/level_completed.h"
#include "widgets/widgets.h"

namespace lp {

namespace {

const Color kDim{0.04f, 0.05f, 0.12f, 0.86f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Color kGold{1.0f, 0.76f, 0.24f, 1.0f};

// Track and progress share this shape and thickness, so the filled arc lies exactly on the track;
// `fill` runs from 0 (nothing drawn) to 1 (a closed ring).
Image& ring(View& v, Color color, float fill) {
    Image& image = v.addComponent<Image>(color);
    image.setShape(ImageShape::Ring);
    image.setRingThickness(44.0f);
    image.setFillAmount(fill);
    image.setRaycastTarget(false);
    return image;
}

}  // namespace

LPLevelCompleted& BuildLevelCompleteOverlay(View& parent, int chapterReward) {
    Runtime& rt = parent.runtime();
    // BuildGamePlayScene already has a batch open when it gets here, so this pair then nests
    // inside that one.
    rt.beginBatch();  // the component reads its parts' places when it wakes

    View& root = place(parent, "LevelCompleted", {0, 0, 0}, parent.size());
    // Starts transparent with input off, so the backdrop cannot swallow presses while a level is
    // being played.
    root.addComponent<GroupFader>(0.0f, false, false);
    // Over the screen: its keys stay out of play. Escape leaves for the menu, as from a level.
    auto& keys = root.addComponent<KeyScope>();

    // Takes the presses meant for the board below once the overlay is on.
    View& backdrop = place(root, "Backdrop", {0, 0, 0}, {kCanvasWidth, kCanvasHeight});
    // Stays a raycast target, unlike the rings and icons: that is how it catches presses.
    backdrop.addComponent<Image>(kDim);
    backdrop.addComponent<WindowFill>();  // dims the whole window, bars and all

    View& title = place(root, "Title", {0, 660, 0}, {780, 190});
    Image& banner = title.addComponent<Image>(kGold);
    banner.setShape(ImageShape::RoundedRectangle);
    banner.setCornerRadius(95.0f);
    // The gold is only a starting colour, replaced by the theme's button colour on waking; the
    // same goes for the Next disc and the celebration's plate.
    title.addComponent<LPDynamicColor>().gameObjectColor = LPDynamicColor::LPGOColor::Button;
    label(place(title, "Text", {0, 0, 0}, {740, 170}), "Splendid!", 110, kWhite, true);

    // The ring reaches 280 from its centre, so the chapter line at 335, 70 tall, clears it by 20.
    // Its top lands at 170 + 335 + 35 = 540, under the title's lower edge at 660 - 95 = 565.
    View& diagramma = place(root, "Diagramma", {0, 170, 0}, {560, 560});
    ring(place(diagramma, "Track", {0, 0, 0}, {560, 560}), kWhite.withAlpha(0.15f), 1.0f);
    Image& progress = ring(place(diagramma, "Image", {0, 0, 0}, {560, 560}), kGold, 0.0f);
    Text& percent =
        label(place(diagramma, "Text", {0, 20, 0}, {440, 130}), "0.00%", 100, kWhite, true);
    label(place(diagramma, "Caption", {0, -80, 0}, {440, 60}), "of all levels", 40,
          kWhite.withAlpha(0.7f));
    // The ring is the chapter's: its name and count above it.
    Text& chapter =
        label(place(diagramma, "Chapter", {0, 335, 0}, {1000, 70}), "", 50, kWhite, true);
    auto& diagram = diagramma.addComponent<LPDiagramma>();
    diagram.progress = &progress;
    diagram.label = &percent;
    diagram.chapter = &chapter;

    View& completed = place(root, "Completed", {0, -330, 0}, {900, 220});
    label(completed, "Level 1-1\nCompleted", 76, kWhite);
    // A child of the completed text, so it moves and scales with it.
    Text& streak = label(place(completed, "Streak", {0, -150, 0}, {900, 70}), "", 52, kGold);

    View& next = place(root, "Next", {0, -660, 0}, {250, 250});
    Image& disc = next.addComponent<Image>(kGold);
    disc.setShape(ImageShape::Circle);
    next.addComponent<LPDynamicColor>().gameObjectColor = LPDynamicColor::LPGOColor::Button;
    Button& button = next.addComponent<Button>();
    next.addComponent<LPButtonTap>();
    Image& play = place(next, "Image", {12, 0, 0}, {120, 120}).addComponent<Image>(kWhite);
    play.setSprite("play");
    // Presses pass through the icon to the disc, which carries the Button.
    play.setRaycastTarget(false);

    // The chapter's end: over everything, hidden until a chapter's last level moves on.
    View& party = place(parent, "ChapterComplete", {0, 0, 0}, {kCanvasWidth, kCanvasHeight});
    // Needs its own fader: as a sibling of the overlay's root, it is not affected by the root's.
    party.addComponent<GroupFader>(0.0f, false, false);
    View& partyBackdrop = place(party, "Backdrop", {0, 0, 0}, {kCanvasWidth, kCanvasHeight});
    partyBackdrop.addComponent<Image>(kDim.withAlpha(0.5f));
    partyBackdrop.addComponent<WindowFill>();
    // The confetti leaves from behind the panel, so it never covers the words.
    View& burstAt = place(party, "Burst", {0, 120, 0}, {10, 10});
    // Same centre as the burst point; move both together.
    View& panel = place(party, "Panel", {0, 120, 0}, {940, 560});
    Image& plate = panel.addComponent<Image>(kGold);
    plate.setShape(ImageShape::RoundedRectangle);
    plate.setCornerRadius(80.0f);
    plate.setRaycastTarget(false);
    panel.addComponent<LPDynamicColor>().gameObjectColor = LPDynamicColor::LPGOColor::Button;
    Image& star = place(panel, "Star", {0, 190, 0}, {150, 150}).addComponent<Image>(kWhite);
    star.setSprite("star");
    star.setRaycastTarget(false);
    Text& chapterName = label(place(panel, "Name", {0, 60, 0}, {880, 150}), "", 96, kWhite, true);
    Text& caption = label(place(panel, "Caption", {0, -70, 0}, {880, 100}), "", 64, kWhite);
    // The chapter's reward: its amount beside a coin that flies off to the counter.
    Text& reward = label(place(panel, "Reward", {-45, -185, 0}, {300, 100}), "", 76, kWhite, true);
    // The box's right edge is at -45 + 150 = 105 and the coin's left edge at 165 - 45 = 120, so
    // longer amounts grow leftwards and the gap stays 15.
    reward.setHorizontalAlignment(HAlign::Right);
    View& coin = place(panel, "Coin", {165, -185, 0}, {90, 90});
    Image& coinImage = coin.addComponent<Image>(kWhite);
    coinImage.setSprite("coin");
    coinImage.setRaycastTarget(false);
    auto& celebration = party.addComponent<LPChapterCelebration>();
    celebration.chapterName = &chapterName;
    celebration.caption = &caption;
    celebration.panel = &panel;
    celebration.burstAt = &burstAt;
    celebration.reward = &reward;
    celebration.coin = &coin;

    auto& overlay = root.addComponent<LPLevelCompleted>();
    overlay.celebration = &celebration;
    overlay.streak = &streak;
    overlay.chapterReward = chapterReward;
    overlay.diagramma = &diagramma;
    overlay.title = &title;
    overlay.completed = &completed;
    overlay.next = &next;
    overlay.view().keep(button.onClick.subscribe([&overlay] { overlay.OnNext(); }));
    // Set only now because it captures the overlay. A held Escape leaves just once, as repeats are
    // refused, and other keys are reported as unhandled.
    keys.onKey = [&overlay](const KeyEvent& key) {
        if (!key.is("Escape") || key.repeat) return false;
        overlay.OnMenu();
        return true;
    };

    rt.endBatch();
    return overlay;
}

}  // namespace lp
