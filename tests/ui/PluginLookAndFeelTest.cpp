/*
 * Checks PluginLookAndFeel and RasterSliderLookAndFeel three ways: through their colour tables,
 * through their layout callbacks, and through pixels of rendered snapshots. Styled attaches a
 * look-and-feel to a real component and sizes it, so a case can draw it to an image. isTeal and
 * tealColumns then inspect that image, and barSlider sets up the bar sliders that both slider
 * tests render. The fixture owns one instance of each look-and-feel. Components declared inside a
 * test body are destroyed before those fixture members.
 */
#include "ui/PluginLookAndFeel.h"
#include "base/EmbeddedResources.h"
#include "support/TestSupport.h"
#include "ui/RasterSliderLookAndFeel.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// A rough hue test: green and blue must each exceed red by more than 50 on the 0–255 scale. The
// accent 0xFF20828A (red 32, green 130, blue 138) passes, while any grey, having equal channels,
// never does.
bool isTeal (juce::Colour c)
{
    return c.getGreen() > c.getRed() + 50 && c.getBlue() > c.getRed() + 50;
}

/** A component drawn with a look-and-feel; resets it before the look-and-feel goes. */
template <typename ComponentType> struct Styled
{
    // Bounds start at the origin so snapshot pixel coordinates equal the component's local
    // coordinates.
    Styled (juce::LookAndFeel& lookAndFeel, int width, int height)
    {
        component.setLookAndFeel (&lookAndFeel);
        component.setBounds (0, 0, width, height);
    }
    ~Styled() { component.setLookAndFeel (nullptr); }

    // Renders the whole component at scale 1 with its child components included (the true
    // argument), so a combo box's label is part of the image.
    juce::Image snapshot() { return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f); }

    ComponentType component;
};

/** Columns of the image holding a teal pixel in the given row range. */
std::set<int> tealColumns (const juce::Image& image, int fromRow, int toRow)
{
    // The set keeps each column once however many of its rows in [fromRow, toRow) are teal, and
    // keeps columns sorted so begin and rbegin give the leftmost and rightmost.
    std::set<int> columns;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = fromRow; y < toRow; ++y)
            if (isTeal (image.getPixelAt (x, y)))
                columns.insert (x);
    return columns;
}

// The step of 1.0 snaps values to whole numbers. The value is set without notification, so no
// listener runs. The same slider is returned so the call can sit inside another expression.
juce::Slider& barSlider (juce::Slider& slider, double minimum, double maximum, double value)
{
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (minimum, maximum, 1.0);
    slider.setValue (value, juce::dontSendNotification);
    return slider;
}

// One of each look-and-feel per test; both are built before and destroyed after every component in
// the test body.
class LookAndFeelTest : public testing::Test
{
protected:
    PluginLookAndFeel lookAndFeel;
    RasterSliderLookAndFeel rasterLookAndFeel;
};
} // namespace

TEST_F (LookAndFeelTest, SetsTheDarkPaletteWithATealAccent)
{
    // Expected ARGB values for PluginLookAndFeel; RasterSliderLookAndFeel must match every entry
    // but one, handled below.
    const std::pair<int, juce::uint32> expected[] = {
        { juce::ResizableWindow::backgroundColourId, 0xFF3A3A3A },
        { juce::AlertWindow::backgroundColourId, 0xFF3A3A3A },
        { juce::TooltipWindow::backgroundColourId, 0xFF3A3A3A },
        { juce::BubbleComponent::backgroundColourId, 0xFF3A3A3A },
        { juce::PropertyComponent::backgroundColourId, 0xFF3A3A3A },
        { juce::ProgressBar::backgroundColourId, 0xFF303030 },
        { juce::ProgressBar::foregroundColourId, 0xFF20828A },
        { juce::Slider::thumbColourId, 0xFF20828A },
        { juce::Slider::backgroundColourId, 0xFF4E4E4E },
        { juce::Slider::trackColourId, 0xFF20828A },
        { juce::Slider::textBoxBackgroundColourId, 0xFF4E4E4E },
        { juce::ScrollBar::thumbColourId, 0xFF20828A },
        { juce::PopupMenu::backgroundColourId, 0xFF3A3A3A },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xFF4E4E4E },
        { juce::TextButton::buttonColourId, 0xFF4E4E4E },
        { juce::TextButton::buttonOnColourId, 0xFF20828A },
        { juce::ComboBox::backgroundColourId, 0xFF4E4E4E },
        { juce::ListBox::backgroundColourId, 0xFF303030 },
        { juce::TextEditor::backgroundColourId, 0xFF303030 },
        { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, 0xFF303030 },
        { juce::FileBrowserComponent::filenameBoxBackgroundColourId, 0xFF303030 },
        { juce::ComboBox::outlineColourId, 0xFF1C1C1C },
        { juce::Slider::textBoxOutlineColourId, 0xFF1C1C1C },
        { juce::ListBox::outlineColourId, 0xFF1C1C1C },
        { juce::TextEditor::outlineColourId, 0xFF1C1C1C },
        { juce::TextEditor::focusedOutlineColourId, 0xFF1C1C1C },
        { juce::Slider::rotarySliderOutlineColourId, 0xFF1C1C1C },
        { juce::TooltipWindow::outlineColourId, 0xFFFFFFFF },
    };
    for (const auto& [id, argb] : expected)
    {
        // The colour ID is streamed in hex so a failure names the table entry.
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << "colour id 0x" << std::hex << id;
        // The raster variant differs only for the slider text-box outline: the same RGB as the
        // slider background, but with alpha 0, so fully transparent.
        const auto raster = id == juce::Slider::textBoxOutlineColourId ? juce::uint32 (0x004E4E4E) : argb;
        EXPECT_EQ (rasterLookAndFeel.findColour (id).getARGB(), raster) << "raster, colour id 0x" << std::hex << id;
    }
    // Everything else keeps the framework's dark scheme.
    EXPECT_EQ (lookAndFeel.findColour (juce::Label::textColourId), juce::LookAndFeel_V4().findColour (juce::Label::textColourId));
}

TEST_F (LookAndFeelTest, NarrowComboBoxesHaveNoArrowAndAWideTextLabel)
{
    // One row per box width: whether an arrow is drawn, the label width, the label font height and
    // the popup item height expected.
    struct Case
    {
        int width;
        bool arrow;
        int labelWidth;
        float fontHeight;
        int itemHeight;
    };
    // With height 14 the case comments work out as 0.8 × 14 = 11.2 (above the floor of 9) and 0.85
    // × 14 = 11.9, while 1.5 × 12 = 18 rises to the 22 minimum.
    constexpr int height = 14;
    const Case cases[] = {
        { 45, false, 44, 11.2f, 22 }, // font max (0.8 h, 9); items 1.5 x the 12-pixel label, at least 22
        { 46, true, 16, 11.9f, 22 },  // font 0.85 h; items as high as the label, at least 22
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        Styled<juce::ComboBox> box (lookAndFeel, c.width, height);
        juce::Label label;
        lookAndFeel.positionComboBoxText (box.component, label);
        // The label sits one pixel in at top and left and is 14 − 2 = 12 high in both cases; only
        // its width changes with the arrow.
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, c.labelWidth, height - 2));
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.fontHeight);

        // The popup must be at least as wide as the box and open on the box itself.
        const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box.component, label);
        EXPECT_EQ (options.getStandardItemHeight(), c.itemHeight);
        EXPECT_EQ (options.getMinimumWidth(), c.width);
        EXPECT_EQ (options.getTargetComponent(), &box.component);

        // The arrow's lower tip: (w - 14, h/2 + 3), stroked 2 wide.
        const auto tip = box.snapshot().getPixelAt (c.width - 14, height / 2 + 2);
        // Row 7 + 2 = 9 falls inside the 2-pixel stroke near the tip, so it is bright only when
        // the arrow is drawn.
        EXPECT_EQ (tip.getBrightness() > 0.6f, c.arrow) << tip.toDisplayString (true);
    }
}

TEST_F (LookAndFeelTest, LowConnectedButtonsDrawDarkText)
{
    // Light text colour: only the low connected button (the swing grid) turns it black.
    struct Case
    {
        int height;
        bool connected;
        bool darkText;
    };
    // The three cases separate the two conditions: only height 13 with both edges connected
    // expects dark text; the same height unconnected, or a connected button 24 high, keeps white.
    for (const auto& c : { Case{ 13, true, true }, Case{ 13, false, false }, Case{ 24, true, false } })
    {
        SCOPED_TRACE (juce::String (c.height) + (c.connected ? " connected" : ""));
        Styled<juce::TextButton> button (lookAndFeel, 60, c.height);
        button.component.setButtonText ("1/16");
        // Light grey fill and white text, so any pixel darker than 0.3 can only come from text the
        // look-and-feel drew dark.
        button.component.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFB0B0B0));
        button.component.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        if (c.connected)
            button.component.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);

        const auto image = button.snapshot();
        float darkest = 1.0f;
        // A 3-pixel margin keeps the button's outline and edges out of the darkest-pixel search.
        for (int x = 3; x < image.getWidth() - 3; ++x)
            for (int y = 3; y < image.getHeight() - 3; ++y)
                darkest = juce::jmin (darkest, image.getPixelAt (x, y).getBrightness());
        EXPECT_EQ (darkest < 0.3f, c.darkText) << darkest;
    }
}

TEST_F (LookAndFeelTest, BarSlidersFromTheCentreGrowFromTheMiddle)
{
    constexpr int width = 102, height = 20;
    struct Case
    {
        double value;
        int firstColumn, lastColumn; // teal columns, bar and marker
        // The fewest teal columns expected.
        size_t minimumColumns;
    };
    // Slider area x 1..101: centre 51, value 1 at 76.
    for (const auto& c : { Case{ 0, 50, 53, 2 }, Case{ 1, 50, 78, 25 }, Case{ -2, 0, 52, 48 } })
    {
        SCOPED_TRACE (c.value);
        Styled<juce::Slider> slider (lookAndFeel, width, height);
        barSlider (slider.component, -2, 2, c.value);
        // Rows 2 to height − 2 skip the slider's top and bottom edges.
        const auto columns = tealColumns (slider.snapshot(), 2, height - 2);
        ASSERT_FALSE (columns.empty());
        // The bounds are loose on purpose: value 1 spans centre 51 to 76, 25 columns, with room up
        // to 78 for the marker; −2 runs from the left edge back to about the centre, at least 48
        // columns.
        EXPECT_GE (*columns.begin(), c.firstColumn);
        EXPECT_LE (*columns.rbegin(), c.lastColumn);
        EXPECT_GE (columns.size(), c.minimumColumns);
        if (c.value == 0)
        {
            EXPECT_LE (columns.size(), 3u) << "value 0 shows only the 2-pixel marker";
        }
    }
}

TEST_F (LookAndFeelTest, RasterSlidersFillTheCellOfTheValue)
{
    struct Case
    {
        double minimum, maximum, value;
        int cell;
    };
    const Case cases[] = {
        { -2, 2, 1, 3 }, // the octave slider: five cells
        { -2, 2, -2, 0 },
        { 0, 7, 7, 7 },
        { 1, 8, 8, 7 }, // counted from the minimum, not from 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.minimum) + ".." + juce::String (c.maximum) + " = " + juce::String (c.value));
        Styled<juce::Slider> slider (rasterLookAndFeel, 162, 22);
        barSlider (slider.component, c.minimum, c.maximum, c.value);
        const auto image = slider.snapshot();

        // One cell per whole value: −2..2 gives 5 cells, 0..7 and 1..8 give 8.
        const int cells = (int)(c.maximum - c.minimum) + 1;
        // Cells share 160 pixels of the 162-wide slider, offset by 1 pixel below.
        const float cellWidth = 160.0f / (float)cells;
        for (int k = 0; k < cells; ++k)
        {
            // The centre of cell k at row 6; with 5 cells of 32 pixels, k = 3 samples x = 96 + 1 +
            // 16 = 113.
            const auto middle = image.getPixelAt ((int)((float)k * cellWidth + 1.0f + cellWidth / 2.0f), 6);
            // Only cell value − minimum is filled: in 1..8 the value 8 is cell 7, not 8.
            EXPECT_EQ (isTeal (middle), k == c.cell) << "cell " << k << ": " << middle.toDisplayString (true);
        }
    }
}

TEST_F (LookAndFeelTest, TooltipsOpenAwayFromTheMouseTowardsTheMiddle)
{
    const juce::Rectangle<int> parent (0, 0, 1000, 800);
    const juce::String tip ("Generates a new chord progression");
    struct Case
    {
        juce::Point<int> mouse;
        bool rightHalf, lowerHalf;
    };
    // One mouse position in each quadrant of the 1000 × 800 parent.
    for (const auto& c : { Case{ { 300, 200 }, false, false }, Case{ { 700, 200 }, true, false },
                           Case{ { 300, 600 }, false, true }, Case{ { 700, 600 }, true, true } })
    {
        SCOPED_TRACE (c.mouse.toString());
        const auto box = lookAndFeel.getTooltipBounds (tip, c.mouse, parent);
        // Horizontally the box opens towards the middle: in the right half it ends 12 pixels left
        // of the mouse, in the left half it starts 24 pixels right of it.
        if (c.rightHalf)
            EXPECT_EQ (box.getRight(), c.mouse.x - 12);
        else
            EXPECT_EQ (box.getX(), c.mouse.x + 24);
        // Vertically the gap is 6 pixels either way.
        if (c.lowerHalf)
            EXPECT_EQ (box.getBottom(), c.mouse.y - 6);
        else
            EXPECT_EQ (box.getY(), c.mouse.y + 6);
    }

    // Near a corner the box stays inside; long texts wrap at 390 pixels.
    const auto corner = lookAndFeel.getTooltipBounds (tip, { 995, 795 }, parent);
    // At (995, 795) the offsets alone would leave the parent, so the box must be moved back inside
    // it.
    EXPECT_TRUE (parent.contains (corner)) << corner.toString();
    const auto longBox = lookAndFeel.getTooltipBounds (juce::String::repeatedString (tip + " ", 8), { 10, 10 }, parent);
    // The wrap width plus up to 14 pixels for the box's padding.
    EXPECT_LE (longBox.getWidth(), 390 + 14);
    // Taller than 2 × 13 = 26 pixels, so the repeated text did not stay on one line.
    EXPECT_GT (longBox.getHeight(), 2 * 13);
}

TEST_F (LookAndFeelTest, FontsAndIconsAreAlwaysThere)
{
    // With or without the embedded faces: a face for every font.
    const juce::Font regular (12.0f), bold (12.0f, juce::Font::bold);
    const auto regularFace = lookAndFeel.getTypefaceForFont (regular);
    const auto boldFace = lookAndFeel.getTypefaceForFont (bold);
    ASSERT_NE (regularFace, nullptr);
    ASSERT_NE (boldFace, nullptr);

    int size = 0;
    // The face checks below run only when the embedded regular face is present; otherwise the test
    // just requires non-null faces.
    if (getEmbeddedResource ("OpenSansRegular_ttf", size) != nullptr)
    {
        // A separate look-and-feel, asked for another size, must return the very same face
        // pointer.
        EXPECT_EQ (PluginLookAndFeel().getTypefaceForFont (juce::Font (20.0f)), regularFace) << "one face per process";
        EXPECT_NE (regularFace, boldFace);
        const juce::Font mono (juce::Font::getDefaultMonospacedFontName(), 12.0f, juce::Font::plain);
        // A monospaced font names its own face and must not be replaced by the embedded regular
        // one.
        EXPECT_NE (lookAndFeel.getTypefaceForFont (mono), regularFace) << "a font naming its face keeps it";
    }

    const auto* folder = lookAndFeel.getDefaultFolderImage();
    ASSERT_NE (folder, nullptr);
    EXPECT_FALSE (folder->getDrawableBounds().isEmpty());
    // A second call returns the same drawable pointer, so the image is built once per
    // look-and-feel.
    EXPECT_EQ (lookAndFeel.getDefaultFolderImage(), folder);

    int width = 0, height = 0;
    // Separator items (the true argument) with empty text: a standard height of 24 gives 50 × 12,
    // and 0 gives a height of 10.
    lookAndFeel.getIdealPopupMenuItemSize ({}, true, 24, width, height);
    EXPECT_EQ (juce::Point<int> (width, height), juce::Point<int> (50, 12));
    lookAndFeel.getIdealPopupMenuItemSize ({}, true, 0, width, height);
    EXPECT_EQ (height, 10);
}
