/*
 * Tests small widgets. It checks ScaleChooserComponent's list contents, its layout in each mode
 * and its two-way link with ScaleModel. It checks that LabelComponent paints at tiny widths and
 * that ClickableLabelButton draws only its text, with no background. It checks SVG icon parsing
 * with drawableFromSvg and iconSvgText. Model changes reach the chooser through queued messages,
 * so those tests pump the message loop before checking the lists.
 */
#include "support/TestSupport.h"
#include "ui/ClickableLabelButton.h"
#include "ui/LabelComponent.h"
#include "ui/PluginLookAndFeel.h"
#include "ui/ScaleChooserComponent.h"
#include "ui/SvgIcons.h"

#include <gtest/gtest.h>

namespace
{
/** The items of a list as "id name", separators as "---". */
juce::StringArray listItems (juce::ComboBox& list)
{
    juce::StringArray items;
    // Walks the combo box's root menu, including separators, and turns each item into "id text".
    for (juce::PopupMenu::MenuItemIterator it (*list.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        items.add (item.isSeparator ? juce::String ("---") : juce::String (item.itemID) + " " + item.text);
    }
    return items;
}

// Counts comboBoxChanged calls, to show that updates driven by the model notify no listener.
struct ChangeCounter : juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox*) override { ++changes; }
    int changes = 0;
};

/** Lets the queued model messages (and anything they post in turn) arrive. */
void deliverMessages()
{
    // The predicate is never true, so the loop always pumps for the full 100 ms.
    pumpMessagesUntil ([] { return false; }, 100);
}
} // namespace

TEST (ScaleChooser, OffersTheScalesInTableOrderWithoutUserDefinedAndMelodicMinor)
{
    ScaleModel model;
    ScaleChooserComponent chooser (model, 0);

    // Each root id is the note index plus one, from C as 1 to B as 12.
    EXPECT_EQ (listItems (chooser.getRootList()), juce::StringArray ({ "1 C", "2 C#", "3 D", "4 D#", "5 E", "6 F", "7 F#", "8 G",
                                                                       "9 G#", "10 A", "11 A#", "12 B" }));
    // Ids 4 and 6 are skipped because those table entries are left out; the remaining ids keep
    // their table index plus one.
    EXPECT_EQ (
        listItems (chooser.getScaleList()),
        juce::StringArray ({ "1 Major", "2 Minor", "3 Chromatic", "---", "5 Harmonic Minor", "7 Major Pentatonic",
                             "8 Minor Pentatonic", "9 Blues", "---", "10 Ionian", "11 Dorian", "12 Phrygian", "13 Lydian",
                             "14 Mixolydian", "15 Aeolian", "16 Locrian", "17 Dorian Pentatonic", "18 Mixolydian Pentatonic" }));
    // A new ScaleModel starts on the chromatic scale, whose id is its index plus one.
    EXPECT_EQ (chooser.getScaleList().getSelectedId(), ScaleModel::chromaticScale + 1) << "starts on the model's values";
}

TEST (ScaleChooser, ModeOneShowsTheRootListOnly)
{
    ScaleModel model;
    struct Case
    {
        int mode;
        juce::Rectangle<int> root, scale;
        bool scaleVisible;
    };
    // In mode 1 the root list fills the full 200 and the scale list gets empty bounds at x = 205
    // and is hidden. In mode 0 the widths split as 60 + 5 + 135 = 200.
    for (const auto& c :
         { Case{ 1, { 0, 0, 200, 24 }, { 205, 0, 0, 0 }, false }, Case{ 0, { 0, 0, 60, 24 }, { 65, 0, 135, 24 }, true } })
    {
        SCOPED_TRACE (c.mode);
        ScaleChooserComponent chooser (model, c.mode);
        chooser.setBounds (0, 0, 200, 24);
        EXPECT_EQ (chooser.getRootList().getBounds(), c.root);
        EXPECT_EQ (chooser.getScaleList().getBounds(), c.scale);
        EXPECT_EQ (chooser.getScaleList().isVisible(), c.scaleVisible);
    }
}

TEST (ScaleChooser, ChoicesSetTheModelAndModelChangesOnlyUpdateTheLists)
{
    ScaleModel model;
    ScaleChooserComponent chooser (model, 0);

    // Id 10 selects root note 9, since ids are notes plus one.
    chooser.getRootList().setSelectedId (10, juce::sendNotificationSync);
    chooser.getScaleList().setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (model.getRootNote(), 9);
    EXPECT_EQ (model.getScaleName(), "Harmonic Minor");
    // Flushes the messages from these choices before the counters attach, so they do not count
    // them.
    deliverMessages();

    // Changes made elsewhere select the new values and send nothing back.
    ChangeCounter rootChanges, scaleChanges;
    chooser.getRootList().addListener (&rootChanges);
    chooser.getScaleList().addListener (&scaleChanges);

    // Root 6 shows as id 7, and Dorian as id 11.
    model.setRootNote (6);
    model.setScaleByName ("Dorian");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return chooser.getScaleList().getSelectedId() == 11; }));
    EXPECT_EQ (chooser.getRootList().getSelectedId(), 7);

    // A scale the list does not offer leaves it without a selection, and the model keeps it.
    model.setScaleByName ("Melodic Minor");
    // Id 0 means no selection.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return chooser.getScaleList().getSelectedId() == 0; }));
    deliverMessages();
    EXPECT_EQ (model.getScaleName(), "Melodic Minor");
    EXPECT_EQ (model.getRootNote(), 6);
    // None of the model-driven updates notified either list's listeners.
    EXPECT_EQ (rootChanges.changes + scaleChanges.changes, 0);

    chooser.getRootList().removeListener (&rootChanges);
    chooser.getScaleList().removeListener (&scaleChanges);
}

TEST (LabelComponent, PaintsItsBodyAndPointerAtAnyWidth)
{
    const juce::Colour body (0xFF1D1D1D);
    for (const int width : { 0, 1, 4, 5, 6, 40 })
    {
        SCOPED_TRACE (width);
        for (const bool pointer : { false, true })
        {
            LabelComponent label ("Swing 50 %", pointer);
            label.setBounds (0, 0, width, 15);
            // jmax keeps the image at least one pixel wide when the label is zero wide.
            juce::Image image (juce::Image::ARGB, juce::jmax (1, width), 15, true);
            juce::Graphics g (image);
            label.paint (g);

            if (width == 40)
            {
                // At width 40, pixel (36, 7) has the body colour whether the label has a pointer
                // or not.
                EXPECT_EQ (image.getPixelAt (36, 7), body) << "the triangle, or the body without pointer";
                if (pointer)
                {
                    EXPECT_EQ (image.getPixelAt (37, 1).getAlpha(), 0) << "beside the triangle";
                }
            }
            else if (pointer && width <= LabelComponent::pointerWidth)
            {
                EXPECT_EQ (image.getPixelAt (0, 1).getAlpha(), 0) << "no body left beside the pointer";
            }
        }
    }

    LabelComponent caption ("old", false);
    caption.setText ("new");
    EXPECT_EQ (caption.getText(), "new");
}

TEST (ClickableLabelButton, DrawsOnlyItsText)
{
    PluginLookAndFeel lookAndFeel;
    ClickableLabelButton link ("Open the folder");
    link.setLookAndFeel (&lookAndFeel);
    link.setBounds (0, 0, 140, 20);
    link.setUnderlined (true);

    // The snapshot keeps alpha, so a pixel with zero alpha means nothing was drawn there.
    const auto image = link.createComponentSnapshot (link.getLocalBounds(), true, 1.0f);
    int inked = 0;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            inked += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << "no background";
    // More than 50 inked pixels shows that the text and its underline were drawn.
    EXPECT_GT (inked, 50);
    EXPECT_EQ (link.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    link.setLookAndFeel (nullptr);
}

TEST (SvgIcons, InvalidTextGivesNoDrawable)
{
    // The inputs are empty text, whitespace, non-XML text, an unterminated tag and a root that is
    // not svg.
    for (const auto* text : { "", "   ", "not xml at all", "<svg viewBox=\"0 0 10 10\"", "<html><body/></html>" })
        EXPECT_EQ (drawableFromSvg (text), nullptr) << text;

    const auto folder = drawableFromSvg (PluginLookAndFeel::builtInFolderIconSvg);
    ASSERT_NE (folder, nullptr);
    EXPECT_FALSE (folder->getDrawableBounds().isEmpty());

    // Every icon the program carries is a drawable; a missing one is simply empty.
    EXPECT_TRUE (iconSvgText ("iconNoSuchThing_svg").isEmpty());
    for (const auto* name :
         { "iconCog_svg", "iconDice_svg", "iconFolderOpen_svg", "iconArrowLeft_svg", "iconArrowRight_svg", "iconArrowUp_svg",
           "iconArrowDown_svg", "iconClipboard_svg", "iconSoundSelect_svg", "volumedown_svg", "poweroff_svg", "signoutalt_svg" })
    {
        const auto text = iconSvgText (name);
        // Names whose text is empty are skipped, so only icons that are present must parse.
        if (text.isNotEmpty())
        {
            EXPECT_NE (drawableFromSvg (text), nullptr) << name;
        }
    }
}
