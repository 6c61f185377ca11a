// A window of its own over the editor (a progress window, a box) stays where it was laid out when
// something other than the user moves it through the X server, and stays where the user drags it.
#include "base/WindowBoundsKeeper.h"
#include "support/RealWindow.h"

#include <gtest/gtest.h>

namespace
{
struct MoveRecorder : juce::ComponentListener
{
    void componentMovedOrResized (juce::Component& c, bool, bool) override { seen.add (c.getBounds()); }
    juce::Array<juce::Rectangle<int>> seen;
};

class WindowBoundsKeeperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_REAL_WINDOWS();
        editor.setSize (700, 400);
        window = std::make_unique<RealWindow> (editor);
        ASSERT_TRUE (window->isShown());

        box.addButton ("OK", 1);
        box.centreAroundComponent (&editor, 360, 140);
        laidOut = box.getBounds();
        keeper = std::make_unique<WindowBoundsKeeper> (box);
        box.addToDesktop (box.getLookAndFeel().getAlertBoxWindowFlags());
        box.setVisible (true);
        ASSERT_TRUE (RealWindow::waitUntilAtRest (box));
        box.addComponentListener (&moves);
    }

    void TearDown() override
    {
        box.removeComponentListener (&moves);
        keeper.reset();
        box.removeFromDesktop();
    }

    unsigned long boxWindow() const
    {
        return static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (box.getPeer()->getNativeHandle()));
    }

    juce::Component editor;
    std::unique_ptr<RealWindow> window;
    juce::AlertWindow box{ "Corvalis", "Working...", juce::MessageBoxIconType::NoIcon };
    juce::Rectangle<int> laidOut;
    std::unique_ptr<WindowBoundsKeeper> keeper;
    MoveRecorder moves;
};
} // namespace

TEST_F (WindowBoundsKeeperTest, AWindowMovedThroughTheServerComesBack)
{
    EXPECT_EQ (box.getBounds(), laidOut);
    ASSERT_TRUE (RealWindow::runXdotool ({ "windowmove", juce::String (boxWindow()), "0", "0" }));
    // The framework takes the new place from the server, and the keeper puts the window back.
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return moves.seen.size() >= 2 && box.getBounds() == laidOut; }, 20000))
        << box.getBounds().toString() << " against " << laidOut.toString() << " after " << moves.seen.size() << " moves";
    ASSERT_TRUE (RealWindow::waitUntilAtRest (box));
    EXPECT_EQ (box.getBounds(), laidOut);
    EXPECT_TRUE (keeper->isKeeping());
}

TEST_F (WindowBoundsKeeperTest, AWindowTheUserDragsStaysThere)
{
    // The box's own drag, on its title: by 120 pixels to the left, in steps from where the
    // pointer is (the window follows the pointer).
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return box.getBounds() == laidOut; }));
    juce::StringArray drag{ "mousemove", "--window", juce::String (boxWindow()), juce::String (box.getWidth() / 2), "20" };
    drag.addArray ({ "sleep", "0.02", "mousedown", "1", "sleep", "0.02" });
    for (int i = 0; i < 8; ++i)
        drag.addArray ({ "mousemove_relative", "--", "-15", "0", "sleep", "0.01" });
    drag.addArray ({ "sleep", "0.02", "mouseup", "1" });
    ASSERT_TRUE (RealWindow::runXdotool (drag));
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return box.getX() < laidOut.getX() - 60; }, 20000)) << box.getBounds().toString();
    ASSERT_TRUE (RealWindow::waitUntilAtRest (box));
    EXPECT_LT (box.getX(), laidOut.getX() - 60);
    EXPECT_FALSE (keeper->isKeeping());
}
