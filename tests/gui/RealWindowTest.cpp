// The real-window helper itself: input sent through the X server reaches the component at the
// positions asked for, and screenshots show what the component painted, where it painted it.
#include "support/RealWindow.h"

#include <gtest/gtest.h>

namespace
{
/** Paints two known colours side by side and records the input it gets. */
class Probe : public juce::Component
{
public:
    Probe()
    {
        // The screenshot test expects a shot of exactly these bounds, and every click target, up
        // to (318, 198), lies inside them.
        setSize (320, 200);
        // Without this, grabKeyboardFocus in the key test would not make the probe the key target,
        // and keyPressed would get nothing.
        setWantsKeyboardFocus (true);
    }

    // With a width of 320, removeFromRight (160) covers columns 160 to 319, so column 159 is the
    // last of left and 160 the first of right, as the screenshot test checks.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (left);
        g.setColour (right);
        g.fillRect (getLocalBounds().removeFromRight (getWidth() / 2));
    }

    // Only presses record the button and the click count; tests wait for an up, by which time the
    // matching down is already in downs.
    void mouseDown (const juce::MouseEvent& e) override
    {
        downs.add (e.getPosition());
        rightButton = e.mods.isRightButtonDown();
        clicks = e.getNumberOfClicks();
    }
    void mouseDrag (const juce::MouseEvent& e) override { lastDrag = e.getPosition(); }
    void mouseUp (const juce::MouseEvent& e) override { ups.add (e.getPosition()); }
    // Deltas add up, so the scroll tests check only the sign of the running total.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override { wheelY += wheel.deltaY; }
    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.add (key);
        // Returning true consumes each key, so no parent sees it.
        return true;
    }

    juce::Colour left{ 0xff2080c0 }, right{ 0xffe0a020 };
    juce::Array<juce::Point<int>> downs, ups;
    // (-1, -1) stands for no drag received yet.
    juce::Point<int> lastDrag{ -1, -1 };
    bool rightButton = false;
    int clicks = 0;
    float wheelY = 0.0f;
    juce::Array<juce::KeyPress> keys;
};

class RealWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_REAL_WINDOWS();
        window = std::make_unique<RealWindow> (probe);
        ASSERT_TRUE (window->isShown());
    }

    Probe probe;
    // Declared after probe, the window is destroyed first, so the component never outlives its
    // desktop window in reverse.
    std::unique_ptr<RealWindow> window;
};
} // namespace

TEST_F (RealWindowTest, ClicksLandWhereTheyAreAimed)
{
    const juce::Point<int> targets[]{ { 1, 1 }, { 160, 100 }, { 318, 198 }, { 25, 170 } };
    for (const auto target : targets)
    {
        const auto before = probe.downs.size();
        ASSERT_TRUE (window->click (target));
        // Waiting for the up rather than the down means the whole click arrived before the next
        // starts, so downs.getLast is this target's press.
        ASSERT_TRUE (RealWindow::pumpUntil ([&] { return probe.ups.size() > before; })) << target.toString();
        EXPECT_EQ (probe.downs.getLast(), target);
        EXPECT_FALSE (probe.rightButton);
    }

    // The wait on rightButton expects button 3 to arrive as the right button.
    ASSERT_TRUE (window->click ({ 50, 60 }, 3));
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return probe.rightButton; }));
    EXPECT_EQ (probe.downs.getLast(), juce::Point<int> (50, 60));

    // Two quick clicks at one place count as a double-click, so the second press carries a click
    // count of 2.
    ASSERT_TRUE (window->click ({ 70, 80 }, 1, 2));
    EXPECT_TRUE (RealWindow::pumpUntil ([&] { return probe.clicks == 2; }));
}

TEST_F (RealWindowTest, DragsWheelsAndKeysArrive)
{
    ASSERT_TRUE (window->drag ({ 20, 30 }, { 200, 150 }));
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return ! probe.ups.isEmpty(); }));
    EXPECT_EQ (probe.downs.getFirst(), juce::Point<int> (20, 30));
    EXPECT_EQ (probe.lastDrag, juce::Point<int> (200, 150));
    EXPECT_EQ (probe.ups.getFirst(), juce::Point<int> (200, 150));

    ASSERT_TRUE (window->scroll ({ 100, 100 }, -3));
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return probe.wheelY < 0.0f; }));
    ASSERT_TRUE (window->scroll ({ 100, 100 }, 6));
    EXPECT_TRUE (RealWindow::pumpUntil ([&] { return probe.wheelY > 0.0f; }));

    probe.grabKeyboardFocus();
    ASSERT_TRUE (window->typeText ("aZ1"));
    ASSERT_TRUE (window->pressKeys ("Return"));
    // Three typed characters and Return make four key presses.
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return probe.keys.size() == 4; })) << probe.keys.size();
    EXPECT_EQ (probe.keys[0].getTextCharacter(), 'a');
    EXPECT_EQ (probe.keys[1].getTextCharacter(), 'Z');
    EXPECT_EQ (probe.keys[2].getTextCharacter(), '1');
    EXPECT_EQ (probe.keys[3].getKeyCode(), juce::KeyPress::returnKey);
}

TEST_F (RealWindowTest, ScreenshotsShowThePaintedPixelsInPlace)
{
    auto shot = window->screenshot();
    ASSERT_FALSE (shot.isNull());
    EXPECT_EQ (shot.getBounds(), probe.getLocalBounds());
    EXPECT_EQ (shot.getPixelAt (0, 0), probe.left);
    EXPECT_EQ (shot.getPixelAt (159, 199), probe.left);
    EXPECT_EQ (shot.getPixelAt (160, 0), probe.right);
    EXPECT_EQ (shot.getPixelAt (319, 199), probe.right);

    // A repaint shows in the next screenshot.
    probe.left = juce::Colour (0xff10e050);
    probe.repaint();
    shot = window->screenshot();
    EXPECT_EQ (shot.getPixelAt (40, 40), probe.left);
}
