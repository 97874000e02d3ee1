// The gameplay scene pauses itself when the window loses the focus, and only a
// running game.
#include "FrontendFixture.h"

namespace bp::test {
namespace {

TEST(FocusPause, LosingTheFocusPausesARunningGameOnce) {
    FrontendFixture f;
    f.open("GamePlay");
    f.frames(1);
    ASSERT_FALSE(f.shown("PausePanel"));
    f.input->windowLostFocus();
    f.frames(1);
    EXPECT_TRUE(f.shown("PausePanel"));
    EXPECT_EQ(f.engine->timeScale(), 0.f);
    EXPECT_TRUE(GameConstants::pauseCheck);

    // Already stopped (paused here; a failure or completion panel likewise): nothing more.
    f.obj("PausePanel")->setActive(false);
    f.input->windowLostFocus();
    f.frames(2);
    EXPECT_FALSE(f.shown("PausePanel"));
    EXPECT_FALSE(f.input->lostFocus()) << "the loss shows for one frame";
}

}  // namespace
}  // namespace bp::test
