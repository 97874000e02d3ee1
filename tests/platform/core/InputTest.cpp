#include <gtest/gtest.h>

#include "platform/core/Input.h"

namespace bp::test {
namespace {

// What the game's reads say for "Back" in one frame.
struct Seen {
    bool held, pressed, released;
    bool operator==(const Seen&) const = default;
};

Seen seen(const Input& in) { return {in.held("Back"), in.pressed("Back"), in.released("Back")}; }

// One frame of the engine: the devices write their sources (a system's beginFrame),
// something may take the press there, then the frame's edges are computed.
void frame(Input& in, bool keyDown, bool takeItHere = false) {
    in.setButton(InputSource::Keyboard, "Back", keyDown);
    if (takeItHere && in.arrivingPress("Back")) in.consume("Back");
    in.beginFrame();
}

TEST(InputConsume, ATakenPressIsNeitherHeldPressedNorReleasedForTheGameAndTheNextPressIs) {
    struct Case {
        const char* name;
        bool takenAtArrival;  // in a system's beginFrame (a panel's shortcut), else in a step after the edge
    };
    for (const Case& c : {Case{"taken as it arrives", true}, Case{"taken after the edge", false}}) {
        SCOPED_TRACE(c.name);
        Input in;
        in.setButton(InputSource::Keyboard, "Jump", true);
        frame(in, true, c.takenAtArrival);
        EXPECT_TRUE(in.held("Jump")) << "only the button taken goes";
        if (!c.takenAtArrival) {
            EXPECT_TRUE(in.pressed("Back")) << "nothing took it yet";
            in.consume("Back");
        }
        EXPECT_EQ(seen(in), (Seen{false, false, false}));
        EXPECT_TRUE(in.consumed("Back"));
        EXPECT_TRUE(in.sourceHeld(InputSource::Keyboard, "Back")) << "the devices are still seen";
        frame(in, true);
        EXPECT_EQ(seen(in), (Seen{false, false, false})) << "held on";
        frame(in, false);
        EXPECT_EQ(seen(in), (Seen{false, false, false})) << "its release is taken too";
        // Pressed again at once, in the very next frame.
        frame(in, true);
        EXPECT_FALSE(in.consumed("Back"));
        EXPECT_EQ(seen(in), (Seen{true, true, false})) << "a new press belongs to the game again";
        frame(in, false);
        EXPECT_EQ(seen(in), (Seen{false, false, true}));
    }
}

}  // namespace
}  // namespace bp::test
