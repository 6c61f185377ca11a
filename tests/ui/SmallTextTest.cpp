// The small texts of the window at 100 %, as a reader sees them in snapshots: each stands out
// from its background at 4.5:1 at the least and its capitals and figures stand as tall as those
// of 11-pixel text.
#include "support/TextInk.h"
#include "ui/SidePanelFixture.h"
#include "ui/WindowLookAndFeel.h"

namespace
{
/** Checks the text drawn inside the area of the image: contrast and the height of its ink. */
void expectSmallTextLegible (const juce::Image& image, juce::Rectangle<int> area, const juce::String& what)
{
    SCOPED_TRACE (what);
    EXPECT_GE (TextInk::strongestContrast (image, area), 4.5);
    EXPECT_GE (TextInk::inkBounds (image, area).getHeight(), TextInk::minimumCapitalHeight);
}

class SmallTextTest : public SidePanelFixture
{
protected:
    WindowLookAndFeel lookAndFeel;
};
} // namespace

TEST_F (SmallTextTest, TheSwingRowsCaptionsButtonsAndSpeedAreLegible)
{
    auto& holder = openPanel();
    holder.setLookAndFeel (&lookAndFeel);
    deliver();
    auto& row = swingPanel();

    for (auto* caption : { &row.getOctaveCaption(), &row.getSwingCaption() })
    {
        // The body, without its pointer and rounded corners.
        const auto image = caption->createComponentSnapshot (caption->getLocalBounds(), true, 1.0f);
        expectSmallTextLegible (image, caption->getLocalBounds().withTrimmedRight (LabelComponent::pointerWidth).reduced (3, 1),
                                caption->getText());
    }

    // The grid buttons, one pressed and one not; inside their outlines.
    for (auto* button : { &row.getEighthsButton(), &row.getSixteenthsButton() })
    {
        const auto image = button->createComponentSnapshot (button->getLocalBounds(), true, 1.0f);
        expectSmallTextLegible (image, button->getLocalBounds().reduced (2), button->getButtonText());
    }

    // The speed box's own text, left of its arrow.
    auto& speed = row.getSpeedBox();
    const auto image = speed.createComponentSnapshot (speed.getLocalBounds(), true, 1.0f);
    expectSmallTextLegible (image, speed.getLocalBounds().withTrimmedRight (26).reduced (2), speed.getText());
    holder.setLookAndFeel (nullptr);
}

TEST_F (SmallTextTest, TheFileListShowsSizeAndDateLegibly)
{
    const auto folder = TestHome::folder().getChildFile ("file list");
    folder.deleteRecursively();
    folder.createDirectory();
    folder.getChildFile ("chords.mid").replaceWithText (juce::String::repeatedString ("x", 3000));

    juce::TimeSliceThread thread ("file list");
    thread.startThread();
    juce::WildcardFileFilter filter ("*", "*", "all");
    juce::DirectoryContentsList contents (&filter, thread);
    contents.setDirectory (folder, true, true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! contents.isStillLoading() && contents.getNumFiles() == 1; }));

    // At the width of the file chooser's list, as the list draws it.
    juce::FileListComponent list (contents);
    list.setLookAndFeel (&lookAndFeel);
    list.setBounds (0, 0, 560, 120);
    list.setVisible (true);
    list.updateContent();
    pumpMessagesUntil ([] { return false; }, 200);
    const int rowHeight = list.getRowHeight();
    // Right of the name: the size and the date.
    const juce::Rectangle<int> sizeAndDate (list.getWidth() / 2, 1, list.getWidth() / 2 - 12, rowHeight - 2);
    expectSmallTextLegible (list.createComponentSnapshot (list.getLocalBounds(), true, 1.0f), sizeAndDate, "row");

    // The same row selected.
    juce::Image selected (juce::Image::ARGB, list.getWidth(), rowHeight, true);
    {
        juce::Graphics g (selected);
        g.fillAll (list.findColour (juce::ListBox::backgroundColourId));
        lookAndFeel.drawFileBrowserRow (g, list.getWidth(), rowHeight, folder.getChildFile ("chords.mid"), "chords.mid", nullptr,
                                        "2.9 KB", "13 Dec 2026 16:17", false, true, 0, list);
    }
    expectSmallTextLegible (selected, sizeAndDate, "selected row");
    list.setLookAndFeel (nullptr);
    thread.stopThread (2000);
}
