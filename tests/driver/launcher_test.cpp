// Tests of the launcher's dialog procedure through the dialog controller, as a desktop dialog
// manager drives it.
#include <gtest/gtest.h>

#include "driver/launcher.h"
#include "driver/options.h"
#include "driver/program_resources.h"
#include "platform/sdl/dialog_controller.h"

namespace tessora {
namespace {

using platform::DialogController;

// Parses the built-in dialog anew for each caller, so a test can add items to its copy. The check
// is EXPECT_TRUE because gtest's ASSERT macros need a void function; after a failed parse the test
// is marked failed but still goes on with t.
DialogTemplate launcher_template() {
    DialogTemplate t;
    EXPECT_TRUE(
        parse_dialog_template(launcher_dialog, static_cast<std::size_t>(kLauncherDialogSize), t));
    return t;
}

// The launcher with check boxes 1000 and 1001 (automatic, or three-state automatic) added.
DialogTemplate with_check_boxes(std::uint32_t box_type) {
    DialogTemplate t = launcher_template();
    for (std::int32_t id : {kSoundCheckBoxId, kFullscreenCheckBoxId}) {
        DialogItem box;
        // The kind goes into the low bits: 3 gives 0x50010003, an automatic check box, and 6 gives
        // 0x50010006, a three-state one.
        box.style = 0x50010000 | box_type;
        box.window_class = DialogName{true, kDialogClassButton, {}};
        box.id = static_cast<std::uint32_t>(id);
        box.x = 0;
        // With a height of 15 the boxes span 20 to 35 and 40 to 55, so they don't overlap and a
        // click at one's centre can't land on the other.
        box.y = static_cast<std::int16_t>(id == kSoundCheckBoxId ? 20 : 40);
        box.cx = 140;
        box.cy = 15;
        box.text.text = id == kSoundCheckBoxId ? "sound" : "full screen";
        t.items.push_back(box);
    }
    // Tall enough to hold the lower box, which ends at 55.
    t.cy = 60;
    return t;
}

platform::Point centre_of(const DialogController& d, std::int32_t id) {
    for (const auto& c : d.controls()) {
        if (c.id == id) return {(c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2};
    }
    // Not fatal: the caller carries on with a default point, so later failures in the same test
    // may only follow from this one.
    ADD_FAILURE() << "no control " << id;
    return {};
}

void click(DialogController& d, std::int32_t id) {
    d.mouse_down(centre_of(d, id));
    d.mouse_up(centre_of(d, id));
}

// The dialog procedure writes to the options shared by the whole program, so they return to their
// defaults before each test; otherwise a box unticked in one test would open unticked in the next.
class LauncherTest : public ::testing::Test {
  protected:
    void SetUp() override { intro_options() = IntroOptions{}; }
};

TEST_F(LauncherTest, EnterAndClickStartEscAndCloseCancel) {
    struct Case {
        const char* name;
        void (*act)(DialogController&);
        std::intptr_t result;
    };
    const Case cases[] = {
        {"enter", [](DialogController& d) { d.key_enter(); }, 1},
        {"click", [](DialogController& d) { click(d, 1); }, 1},
        {"space", [](DialogController& d) { d.key_space(); }, 1},
        {"escape", [](DialogController& d) { d.key_escape(); }, 0},
        {"close", [](DialogController& d) { d.close_request(); }, 0},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, since the action ends it.
        DialogController d(launcher_template(), launcher_dialog_proc, 0);
        d.start();
        c.act(d);
        EXPECT_TRUE(d.ended()) << c.name;
        EXPECT_EQ(d.result(), c.result) << c.name;
        // This template has no check boxes, so both options must keep their defaults, whether the
        // dialog was accepted or cancelled.
        EXPECT_TRUE(intro_options().fullscreen) << c.name;
        EXPECT_TRUE(intro_options().sound) << c.name;
    }
}

TEST_F(LauncherTest, PressAndReleaseOnDifferentPlacesIsNoClick) {
    DialogController d(launcher_template(), launcher_dialog_proc, 0);
    d.start();
    d.mouse_down(centre_of(d, 1));
    // A negative point lies outside the button, so the release must not complete the click begun
    // on it.
    d.mouse_up({-5, -5});
    EXPECT_FALSE(d.ended());
}

TEST_F(LauncherTest, CheckBoxesOpenTickedAndEachClickSetsItsOption) {
    DialogController d(with_check_boxes(3), launcher_dialog_proc, 0);
    d.start();
    EXPECT_EQ(d.button_state(kSoundCheckBoxId), platform::kButtonChecked);
    EXPECT_EQ(d.button_state(kFullscreenCheckBoxId), platform::kButtonChecked);
    click(d, kSoundCheckBoxId);
    EXPECT_FALSE(intro_options().sound);
    // Each box may change only its own option.
    EXPECT_TRUE(intro_options().fullscreen);
    click(d, kFullscreenCheckBoxId);
    EXPECT_FALSE(intro_options().fullscreen);
    click(d, kSoundCheckBoxId);
    EXPECT_TRUE(intro_options().sound);
    // Check box commands must leave the dialog open; only the Enter below ends it.
    EXPECT_FALSE(d.ended());
    d.key_enter();
    EXPECT_EQ(d.result(), 1);
}

TEST_F(LauncherTest, OptionsOffAtTheStartOpenUnticked) {
    // Must come before start(), as the opening ticks are taken from the options.
    intro_options().sound = false;
    DialogController d(with_check_boxes(3), launcher_dialog_proc, 0);
    d.start();
    EXPECT_EQ(d.button_state(kSoundCheckBoxId), platform::kButtonUnchecked);
    EXPECT_EQ(d.button_state(kFullscreenCheckBoxId), platform::kButtonChecked);
}

TEST_F(LauncherTest, IndeterminateCountsAsOff) {
    DialogController d(with_check_boxes(6), launcher_dialog_proc, 0);  // three-state boxes
    d.start();
    click(d, kSoundCheckBoxId);  // checked -> indeterminate
    EXPECT_EQ(d.button_state(kSoundCheckBoxId), platform::kButtonIndeterminate);
    // Only a full tick means on; a test for "not unchecked" would leave the sound on here.
    EXPECT_FALSE(intro_options().sound);
}

TEST_F(LauncherTest, WithoutCheckBoxesTheInitialTicksChangeNothing) {
    DialogController d(launcher_template(), launcher_dialog_proc, 0);
    d.start();
    EXPECT_EQ(d.button_state(kSoundCheckBoxId), platform::kButtonUnchecked);
    ASSERT_EQ(d.controls().size(), 1u);
    EXPECT_EQ(d.focus(), 0);
    // Unknown commands and messages are left alone.
    EXPECT_FALSE(launcher_dialog_proc(&d, platform::kMessageCommand, 1234, 0));
    EXPECT_FALSE(launcher_dialog_proc(&d, 0x0200, 1, 0));
    EXPECT_FALSE(d.ended());
    // The notification code in the high half is not looked at.
    EXPECT_FALSE(launcher_dialog_proc(&d, platform::kMessageCommand, (5u << 16) | 2u, 0));
    // The id is the low half, 2, which cancels with result 0. The procedure returns false for
    // ignored commands as well, so it is ended() that shows this one was acted on.
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(d.ended());
}

}  // namespace
}  // namespace tessora
