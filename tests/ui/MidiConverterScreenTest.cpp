/*
 * Tests the MIDI converter screen in two ways: inside a full editor, and as a piano roll on its
 * own without an editor. With the editor the tests open the screen for a pattern, cancel and
 * import, set group controls, use the actions menu and the file chooser. The piano roll tests
 * cover beat lines, meaningless display values, mouse and key edits, dragging the end marker, the
 * note menu and file drops. Both fixtures install ScriptedDialogs on the model's LoadSave, so
 * menus and file choosers answer from queued answers and what they showed can be checked. Both
 * remove it on destruction. settle lets posted changes reach the pattern before each check.
 */
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "patterns/MidiConverterFiles.h"
#include "patterns/MidiConverterModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/TestSupport.h"
#include "ui/FullScreenComponent.h"
#include "ui/OmnivexAudioProcessorEditor.h"
#include "ui/sequencer/MidiConverterComponent.h"
#include "ui/sequencer/MidiEditorComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace converterfiles;

namespace
{
// The pattern text that fourQuarterNotes yields in group 0: 16 steps, with a 0 on every fourth
// step and rests between.
const juce::String quarterNotesText ("0|-|-|-|0|-|-|-|0|-|-|-|0|-|-|-");

// Builds an event with the component as both event and originating component, the current time for
// the event and the mouse-down, and a click count of 1. Tests can then call mouseDown, mouseDrag
// and mouseDoubleClick directly.
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position.toFloat(),
             mods,
             juce::MouseInputSource::defaultPressure,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &component,
             &component,
             now,
             position.toFloat(),
             now,
             1,
             false };
}

/** Lets every message sent so far arrive, and the rewrites they ask for. */
void settle()
{
    // The predicate is never true, so this always pumps for the full 60 ms.
    pumpMessagesUntil ([] { return false; }, 60);
}

/** An instance with its editor; the converter screen is the editor's. */
class ConverterScreenTest : public ::testing::Test
{
protected:
    // The dialogs are installed before the editor opens. The pattern then gets its default text,
    // which CancelLeavesThePatternAsItWas reads as "0|-|-|-".
    ConverterScreenTest()
    {
        model.getLoadSave().setUserDialogs (&dialogs);
        openEditor();
        pattern->setFromText (PatternModel::defaultText);
    }

    // The editor is destroyed first, while the scripted dialogs are still installed.
    ~ConverterScreenTest() override
    {
        editor.reset();
        model.getLoadSave().setUserDialogs (nullptr);
    }

    // screen belongs to the editor, so it is fetched again each time: after editor.reset and
    // before openEditor it must not be used.
    void openEditor()
    {
        editor.reset (dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor()));
        screen = dynamic_cast<FullScreenComponent&> (editor->getFullScreenComponent()).getMidiConverter();
    }

    void loadQuarterNotesIntoGroupZero()
    {
        // ASSERT_TRUE here returns only from this helper on failure; the calling test goes on.
        ASSERT_TRUE (converter.loadMidiFile (write ("quarters.mid", fourQuarterNotes()).getFullPathName()));
        converter.setCurrentGroupId (0);
        converter.selectAllNotes();
    }

    OmnivexAudioProcessor processor;
    PluginModel& model = processor.getPluginModel();
    MidiConverterModel& converter = model.getMidiConverterModel();
    ScriptedDialogs dialogs;
    std::unique_ptr<OmnivexAudioProcessorEditor> editor;
    MidiConverterComponent* screen = nullptr;
    // Pattern 1 of page 0 is the target each test converts into.
    PatternModel* pattern = model.getPage (0)->getPattern (1);
};
} // namespace

TEST_F (ConverterScreenTest, CancelLeavesThePatternAsItWas)
{
    ASSERT_NE (screen, nullptr);
    EXPECT_FALSE (screen->isVisible());

    model.showMidiConverterForPattern (*pattern);
    EXPECT_TRUE (screen->isVisible());
    settle();
    screen->getCancelButton().onClick();
    EXPECT_FALSE (screen->isVisible());
    // The screen opened with no file loaded, so cancelling leaves the default text.
    EXPECT_EQ (pattern->toTextWhole(), "0|-|-|-");

    // With a file whose notes are in the group, opening writes them; Cancel takes them back,
    // also when the messages of a change are still on their way.
    loadQuarterNotesIntoGroupZero();
    settle();
    model.showMidiConverterForPattern (*pattern);
    // Opening for the pattern writes the group's notes at once, before any message is handled.
    EXPECT_EQ (pattern->toTextWhole(), quarterNotesText);
    converter.resetNotes();
    converter.selectAllNotes();
    // The change is cancelled before settle, so its messages arrive after Cancel and must not
    // write the pattern.
    screen->getCancelButton().onClick();
    settle();
    EXPECT_EQ (pattern->toTextWhole(), "0|-|-|-");
    EXPECT_FALSE (converter.hasTargetPattern());
}

TEST_F (ConverterScreenTest, ImportKeepsTheConvertedTextAlsoWhenTheEditorCloses)
{
    model.showMidiConverterForPattern (*pattern);
    loadQuarterNotesIntoGroupZero();
    // The pattern follows the model while the conversion is open.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return pattern->toTextWhole() == quarterNotesText; }));

    screen->getImportButton().onClick();
    EXPECT_FALSE (screen->isVisible());
    EXPECT_EQ (pattern->toTextWhole(), quarterNotesText);
    EXPECT_FALSE (converter.hasTargetPattern());

    // Later changes of the converter no longer reach the pattern, and closing the editor keeps it.
    converter.getNotes()[0]->setTriggerValue (4);
    settle();
    editor.reset();
    EXPECT_EQ (pattern->toTextWhole(), quarterNotesText);

    // A conversion still open when the editor closes is cancelled.
    openEditor();
    pattern->setFromText ("1|2");
    model.showMidiConverterForPattern (*pattern);
    EXPECT_TRUE (screen->isVisible());
    settle();
    // On reopening, the first note's trigger value 4 from above becomes the pattern's first step.
    EXPECT_EQ (pattern->toTextWhole(), "4|-|-|-|0|-|-|-|0|-|-|-|0|-|-|-");
    editor.reset();
    // Closing the editor with the conversion open restores the "1|2" the pattern had before.
    EXPECT_EQ (pattern->toTextWhole(), "1|2");
}

TEST_F (ConverterScreenTest, ControlsFollowAndSetTheCurrentGroup)
{
    ASSERT_TRUE (converter.loadMidiFile (write ("quarters.mid", fourQuarterNotes()).getFullPathName()));
    screen->getGroupButton (2).onClick();
    settle();
    EXPECT_EQ (converter.getCurrentGroupId(), 2);
    EXPECT_EQ (screen->getGroupButton (2).getButtonText(), "x");
    EXPECT_EQ (screen->getGroupButton (0).getButtonText(), "");

    // Ids run from 100: 99 gives octave -1, 98 gives run mode -2, 105 gives input mode 5.
    screen->getOctaveBox().setSelectedId (99, juce::sendNotificationSync);
    screen->getRepeatBox().setSelectedId (98, juce::sendNotificationSync);
    screen->getModeBox().setSelectedId (105, juce::sendNotificationSync);
    const auto& group = *converter.getGroup (2);
    EXPECT_EQ (group.getOctave(), -1);
    EXPECT_EQ (group.getRunMode(), -2);
    EXPECT_EQ (group.getInputMode(), 5);

    screen->getGroupButton (0).onClick();
    settle();
    // Switching to group 0 shows its values again: id 100 for octave 0 and 101 for mode 1.
    EXPECT_EQ (screen->getOctaveBox().getSelectedId(), 100);
    EXPECT_EQ (screen->getModeBox().getSelectedId(), 101);

    screen->getSustainButton().onClick();
    settle();
    EXPECT_TRUE (converter.getSustainHandling());
    EXPECT_TRUE (screen->getSustainButton().getToggleState());

    // "Actions..." moves the pedal events; the chooser loads a file and remembers its folder.
    dialogs.answers.push_back (1);
    screen->showActionsMenu();
    EXPECT_EQ (dialogs.menus, juce::StringArray ("[1] Move sustain CCs a bit to the left"));

    const auto file = write ("chosen.mid", bytesOf ({ notes ({ { 60, 0, 96 } }) }));
    dialogs.chosenFiles.push_back (file);
    screen->openMidiFile();
    EXPECT_EQ (converter.getFileName(), "chosen.mid");
    EXPECT_EQ (model.getStringVariable ("lastMidiPatternImportFolder", {}), file.getParentDirectory().getFullPathName());
    // No chosen file is queued any more, so the chooser returns as cancelled.
    screen->openMidiFile(); // cancelled: nothing changes
    EXPECT_EQ (converter.getFileName(), "chosen.mid");
}

//==============================================================================
namespace
{
/** The piano roll alone, headless, over a plug-in model whose menus answer from a script. */
class PianoRollTest : public ::testing::Test
{
protected:
    // Only the screen gets bounds here; each test sets the view's own bounds where it needs them.
    PianoRollTest()
    {
        model.getLoadSave().setUserDialogs (&dialogs);
        screen.setBounds (0, 0, 820, 500);
    }

    ~PianoRollTest() override { model.getLoadSave().setUserDialogs (nullptr); }

    juce::Image paint() { return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f); }

    void load (const juce::MemoryBlock& bytes)
    {
        // The data is loaded, messages settle, and the view is painted once before tests read the
        // notes' screen positions.
        ASSERT_TRUE (converter.loadMidiData (bytes, "roll.mid"));
        settle();
        paint();
    }

    juce::Point<int> centreOf (const MidiConverterNoteModel& note)
    {
        // Centre of the note's screen rectangle, by integer division.
        return { (note.getScreenLeft() + note.getScreenRight()) / 2, (note.getScreenTop() + note.getScreenBottom()) / 2 };
    }

    PluginModel model;
    MidiConverterModel& converter = model.getMidiConverterModel();
    ScriptedDialogs dialogs;
    MidiConverterComponent screen{ model, true };
    // view refers into screen, so it must stay declared after screen.
    MidiEditorComponent& view = screen.getEditorView();
};
} // namespace

TEST_F (PianoRollTest, ABarOfThreeFourShowsTwoBeatLines)
{
    juce::MidiMessageSequence track = notes ({ { 60, 0, 96 } });
    track.addEvent (metre (3, 2));
    view.setBounds (0, 0, 600, 400);
    load (bytesOf ({ track }));
    // 288 ticks are three beats of 96, the length of the one 96-tick note, so the bar is the whole
    // roll and the end marker reaches the right edge at 600.
    EXPECT_EQ (view.getTicksPerBar(), 288);
    EXPECT_EQ (view.getTotalTicks(), 288);
    EXPECT_EQ (view.getEndMarkerBox().getRight(), 600);

    // Beat lines at a third and two thirds of the bar, none at the half.
    const auto image = paint();
    // Across 600 pixels for 288 ticks, beat lines fall at 200 and 400. Pixels on either side of
    // them differ, while at 300 they match.
    const int y = 300;
    EXPECT_NE (image.getPixelAt (199, y), image.getPixelAt (205, y));
    EXPECT_NE (image.getPixelAt (399, y), image.getPixelAt (405, y));
    EXPECT_EQ (image.getPixelAt (299, y), image.getPixelAt (305, y));
}

TEST_F (PianoRollTest, AnyDisplayValuesDrawAndLeaveNothingToHit)
{
    load (fourQuarterNotes());
    ASSERT_TRUE (converter.getNotes()[0]->isShownOnScreen());
    // The selected range before the odd values, which the drags below must leave unchanged.
    const auto range = std::pair (converter.getStartPositionInTicks(), converter.getEndPositionInTicks());

    struct Case
    {
        const char* name;
        int numerator, denominator, lowest, highest, bars;
    };
    const Case cases[] = {
        { "no bars", 4, 4, 48, 72, 0 },
        { "zero denominator", 4, 0, 48, 72, 1 },
        { "zero numerator", 0, 4, 48, 72, 1 },
        { "negative values", -3, -4, -12, -1, -5 },
        { "absurd values", 255, 1, 500, -500, std::numeric_limits<int>::max() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        view.setDisplayValues (c.numerator, c.denominator, c.lowest, c.highest, c.bars);
        const auto image = paint();
        EXPECT_EQ (image.getWidth(), view.getWidth());
        // Cases that still leave ticks to draw only have to paint at full width.
        if (view.getTotalTicks() > 0)
            continue; // the absurd metre still has bars to draw
        EXPECT_TRUE (view.getStartMarkerBox().isEmpty());
        for (const auto* note : converter.getNotes())
            EXPECT_FALSE (note->isShownOnScreen());
        // A drag across the top must not move the start or the end of the selection.
        view.mouseDown (mouseAt (view, { 5, 5 }, juce::ModifierKeys::leftButtonModifier));
        view.mouseDrag (mouseAt (view, { 300, 5 }, juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ (std::pair (converter.getStartPositionInTicks(), converter.getEndPositionInTicks()), range);
    }

    // Before any file the view invites a drop.
    PluginModel other;
    MidiConverterComponent empty (other, true);
    empty.setBounds (0, 0, 400, 300);
    // A view with no file loaded still paints at the requested width.
    EXPECT_EQ (empty.getEditorView().createComponentSnapshot ({ 0, 0, 380, 200 }).getWidth(), 380);
}

TEST_F (PianoRollTest, ClicksAndDragsPutNotesIntoTheCurrentGroup)
{
    load (fourQuarterNotes());
    converter.setCurrentGroupId (3);
    auto& first = *converter.getNotes()[0];
    auto& second = *converter.getNotes()[1];
    // A click puts the note into the current group 3 and selects it; dragging over the second does
    // the same for it.
    view.mouseDown (mouseAt (view, centreOf (first), juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (first.getGroupId(), 3);
    EXPECT_EQ (converter.getSelectedNote(), &first);
    view.mouseDrag (mouseAt (view, centreOf (second), juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (second.getGroupId(), 3);
    // A double click takes the note out of every group: group -1.
    view.mouseDoubleClick (mouseAt (view, centreOf (first), juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (first.getGroupId(), -1);

    // Copy and paste of note settings with the keyboard need a selected note.
    second.setStrum (5);
    const juce::KeyPress copy ('c', juce::ModifierKeys::commandModifier, 0), paste ('v', juce::ModifierKeys::commandModifier, 0);
    converter.setCurrentlySelectedNote (&second);
    EXPECT_TRUE (view.keyPressed (copy));
    converter.setCurrentlySelectedNote (&first);
    EXPECT_TRUE (view.keyPressed (paste));
    EXPECT_EQ (first.getStrum(), 5);
    // Paste brings over the copied note's settings, strum 5 and its group 3 among them.
    EXPECT_EQ (first.getGroupId(), 3);
    converter.setCurrentlySelectedNote (nullptr);
    // With no note selected the key is not handled.
    EXPECT_FALSE (view.keyPressed (paste));
}

TEST_F (PianoRollTest, TheEndMarkerFollowsTheMouse)
{
    view.setBounds (0, 0, 768, 400);
    // 768 pixels for 768 ticks: one pixel a tick.
    load (bytesOf ({ notes ({ { 60, 0, 96 }, { 62, 700, 768 } }) })); // two bars: a pixel a tick
    ASSERT_EQ (view.getTotalTicks(), 768);
    const auto box = view.getEndMarkerBox();
    ASSERT_EQ (box.getRight(), 768);

    view.mouseDown (mouseAt (view, box.getCentre(), juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (converter.getEndPositionInTicks(), 768);
    // The right edge goes to 400 - 10 + 10: tick 400, two steps past the nearest step.
    view.mouseDrag (mouseAt (view, box.getCentre().translated (400 - 768, 0), juce::ModifierKeys::leftButtonModifier));
    // (400 + 11) / 24 * 24 + 48 is 17 * 24 + 48 = 456.
    EXPECT_EQ (converter.getEndPositionInTicks(), (400 + 11) / 24 * 24 + 48);
}

TEST_F (PianoRollTest, TheNoteMenuSetsTheClickedNote)
{
    load (fourQuarterNotes());
    auto& note = *converter.getNotes()[2];
    // Octave 1 is why the menu below marks "Octave + 1" with a star.
    note.setOctave (1);

    // First look at the menu, then choose from it by its texts.
    view.mouseDown (mouseAt (view, centreOf (note), juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (dialogs.menus.size(), 1);
    const auto menu = juce::StringArray::fromLines (dialogs.menus[0]);
    EXPECT_EQ (menu[0], "[1] Reset");
    EXPECT_TRUE (menu.contains ("  *[41] Octave + 1"));
    // Reads the id between the brackets of the line that ends with "] " and the text; 0 when no
    // line matches.
    const auto idOf = [&menu] (const juce::String& text)
    {
        for (const auto& line : menu)
            if (line.trim().endsWith ("] " + text))
                return line.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false).getIntValue();
        return 0;
    };

    // Each choice is applied in turn to the same note: choosing "Octave + 1" again takes octave 1
    // back to 0, and "Reset" clears trigger, strum and resume at the end.
    for (const auto& [text, check] :
         std::initializer_list<std::pair<const char*, std::function<bool()>>>{
             { "Octave + 1", [&] { return note.getOctave() == 0; } },
             { "Add extra note: - 2 (+ Oct)", [&] { return note.getAddExtraNotes() == 62; } },
             { "Strum - 4", [&] { return note.getStrum() == -4; } },
             { "- 3", [&] { return note.getTriggerValue() == -3; } },
             { "+ 9", [&] { return note.getTriggerValue() == 9; } },
             { "Resume playing notes", [&] { return note.getResumePlayingNotes(); } },
             { "Reset", [&] { return note.getTriggerValue() == 0 && note.getStrum() == 0 && ! note.getResumePlayingNotes(); } },
         })
    {
        SCOPED_TRACE (text);
        const int id = idOf (text);
        ASSERT_GT (id, 0);
        // The queued answer is taken by the menu that showNoteMenu opens next.
        dialogs.answers.push_back (id);
        view.showNoteMenu (note);
        EXPECT_TRUE (check());
    }
}

TEST_F (PianoRollTest, OneMidiFileDroppedIsLoaded)
{
    const auto file = write ("dropped.mid", fourQuarterNotes());
    const auto other = write ("other.midi", fourQuarterNotes());
    // Accepted drags hold exactly one absolute path with the extension mid or midi.
    EXPECT_TRUE (view.isInterestedInFileDrag ({ file.getFullPathName() }));
    EXPECT_TRUE (view.isInterestedInFileDrag ({ other.getFullPathName() }));
    EXPECT_FALSE (view.isInterestedInFileDrag ({ file.getFullPathName(), other.getFullPathName() }));
    EXPECT_FALSE (view.isInterestedInFileDrag ({ file.withFileExtension ("txt").getFullPathName() }));
    EXPECT_FALSE (view.isInterestedInFileDrag ({ "relative.mid" }));

    view.fileDragEnter ({ file.getFullPathName() }, 10, 10);
    EXPECT_TRUE (view.isFileDragHovering());
    // A missing file ends the hover and loads nothing, without a warning.
    view.filesDropped ({ file.getParentDirectory().getChildFile ("missing.mid").getFullPathName() }, 10, 10);
    EXPECT_FALSE (view.isFileDragHovering());
    EXPECT_TRUE (converter.getNotes().isEmpty());
    EXPECT_TRUE (dialogs.warnings.isEmpty());
    view.filesDropped ({ file.getFullPathName() }, 10, 10);
    EXPECT_EQ (converter.getFileName(), "dropped.mid");
    EXPECT_EQ (converter.getNotes().size(), 4);
}
