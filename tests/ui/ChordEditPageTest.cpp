/*
 * Tests the chord edit page of the plug-in: its display, chord menu, play cursor, OK and back
 * buttons, the dice and "More" buttons, scale suggestions, and the rendered "Chords" patch with
 * its drag area. Each test builds a ChordProgressionEditComponent on the fixture's plug-in model
 * and drives it the way the generator would. Progressions are loaded as text through the
 * progression model, and settle() lets the posted messages arrive. Menus are answered from the
 * scripted dialogs, whose answers must be set before the action that opens a menu. Rendering is
 * asynchronous, so tests that read the patch or its MIDI first pump messages until isGenerated()
 * is true.
 */
#include "generation/PatchModel.h"
#include "harmony/TimeSignature.h"
#include "ui/ChordPagesFixture.h"
#include "ui/ChordProgressionEditComponent.h"
#include "ui/PatchModelMidiDragDropComponent.h"

#include <cmath>
#include <set>

namespace
{
using Display = ChordProgressionDisplayComponent;

// Fixture that owns one edit page. Its helpers load chords, pick chord-menu entries, read what the
// host player plays, and count cursor-coloured pixels in the display.
class ChordEditPageTest : public ChordPagesFixture
{
protected:
    // A fixed size gives the page a known layout, so the drag-area bounds and click positions in
    // the tests are the same on every run.
    ChordEditPageTest() { page.setSize (900, 510); }

    /** Loads the chords and shows the edit page, as a load from the choose page does. */
    void loadAndShow (const std::vector<TestChord>& chords)
    {
        // load() asserts that the text parsed and then settles. Because ASSERT_* inside a void
        // helper only returns from the helper, the caller carries on even after a failure.
        load (chords);
        // Page 1 is the edit page. A progression that loads successfully is expected to switch the
        // generator to it.
        ASSERT_EQ (generator.getPageIndex(), 1);
        // Waits for the asynchronous render of the chords patch, so that later checks of its MIDI
        // file or drag area do not race it.
        pumpMessagesUntil ([this] { return page.getChordsPatch().isGenerated(); });
    }

    /** Picks the chord-menu entry with that text for the chord at x. */
    void chooseFromChordMenu (const juce::String& text, double fraction)
    {
        // The answer is the entry's index in chordMenuTexts(), which is also its menu id. A text
        // that is not in the list gives -1.
        dialogs.answers = { Display::chordMenuTexts().indexOf (text) };
        // The fraction is the click position as a share of the display width, from 0 at the left
        // to 1 at the right. It selects the chord under it.
        page.getDisplay().showChordMenu (fraction);
        settle();
    }

    // Returns the first track of the file that the host-synced player loops, which is what a DAW
    // would hear.
    juce::MidiMessageSequence playedChords()
    {
        const auto file = generator.getDawSyncedMidiFilePlayer().getMidiFile();
        // If the player has no file yet, this returns an empty sequence rather than dereferencing
        // a missing track.
        return file.getNumTracks() > 0 ? *file.getTrack (0) : juce::MidiMessageSequence();
    }

    /** Pixels of the display drawn in the colour of a chord under the cursor. */
    int greenPixels()
    {
        auto& display = page.getDisplay();
        // Takes the snapshot at scale 1.0, so one pixel counts per display pixel.
        const auto image = display.createComponentSnapshot (display.getLocalBounds(), true, 1.0f);
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y) == juce::Colour (0xFF00A65B) ? 1 : 0;
        return count;
    }

    // Declared after the base-class members, so the model already exists when the page is
    // constructed from it.
    ChordProgressionEditComponent page{ model };
};
} // namespace

//==============================================================================
TEST_F (ChordEditPageTest, BarsFollowTheMetreInFloatingPointAndNeverDivideByZero)
{
    // Each case gives a metre, the last event's timestamp, the bar length expected at 96 ticks per
    // quarter, and the number of bars expected.
    struct Case
    {
        int numerator, denominator;
        double lastTimestamp;
        double barTicks;
        int bars;
    };
    // Worked numbers: 4/4 is 4 × 96 = 384 ticks, 3/4 is 288, and 6/8 is 6 × 48 = 288. With
    // 384-tick bars, 385 ticks need 2 bars and 0 ticks still show 1. The metres 0/4, 4/0, -3/4 and
    // 255/65536 all expect 384, the 4/4 length. 5/3 is 5 × 384 / 3 = 640. A NaN timestamp gives 1
    // bar, and 1e15 ticks is capped at 100000 bars.
    const Case cases[] = {
        // A progression of exactly one bar (its last event on the bar line) shows one bar.
        { 4, 4, 384, 384, 1 },       { 4, 4, 385, 384, 2 }, { 4, 4, 0, 384, 1 },           { 3, 4, 576, 288, 2 },
        { 6, 8, 576, 288, 2 },       { 6, 8, 577, 288, 3 }, { 7, 8, 672, 336, 2 },         { 5, 8, 1000, 240, 5 },
        { 1, 16, 48, 24, 2 },        { 3, 16, 72, 72, 1 },  { 7, 16, 1000, 168, 6 },       { 3, 64, 18, 18, 1 },
        { 5, 3, 1000, 640, 2 },      { 0, 4, 768, 384, 2 }, { 4, 0, 768, 384, 2 },         { -3, 4, 768, 384, 2 },
        { 255, 65536, 768, 384, 2 }, { 4, 4, NAN, 384, 1 }, { 4, 4, 1.0e15, 384, 100000 },
    };
    for (const auto& c : cases)
    {
        // Names the failing case in gtest output, since all cases share the same two expectations.
        SCOPED_TRACE (juce::String (c.numerator) + "/" + juce::String (c.denominator) + " last "
                      + juce::String (c.lastTimestamp));
        const double barTicks = Display::barLengthInTicks (c.numerator, c.denominator);
        EXPECT_DOUBLE_EQ (barTicks, c.barTicks);
        EXPECT_EQ (Display::countBars (c.lastTimestamp, barTicks), c.bars);
    }

    // Clicks are fractions of the width.
    EXPECT_DOUBLE_EQ (Display::fractionOfX (435.0, 870), 0.5);
    // Worked number: 652.5 / 870 = 0.75.
    EXPECT_DOUBLE_EQ (Display::fractionOfX (652.5, 870), 0.75);
    // Positions outside the width are clamped to 0 or 1, and a width of zero gives 0 rather than
    // dividing by zero.
    EXPECT_DOUBLE_EQ (Display::fractionOfX (-3.0, 870), 0.0);
    EXPECT_DOUBLE_EQ (Display::fractionOfX (900.0, 870), 1.0);
    EXPECT_DOUBLE_EQ (Display::fractionOfX (10.0, 0), 0.0);
}

TEST_F (ChordEditPageTest, DisplayShowsTheProgressionInItsMetre)
{
    auto& display = page.getDisplay();
    // An empty progression still draws one bar over the default pitch range of 36 to 60.
    progression.clear();
    page.update (false, {});
    EXPECT_EQ (display.getNumBars(), 1);
    EXPECT_EQ (display.getLowestPitch(), 36);
    EXPECT_EQ (display.getHighestPitch(), 60);

    loadAndShow (twoBarProgression());
    EXPECT_EQ (display.getNumBars(), 2);
    EXPECT_EQ (display.getLowestPitch(), 36);
    // The range widens to 72 so that it covers the C major chord's top note, 67.
    EXPECT_EQ (display.getHighestPitch(), 72);
    // Two 4/4 bars of 384 ticks make a 768-tick timeline.
    EXPECT_DOUBLE_EQ (display.getTimelineTicks(), 768.0);

    // A progression that ends inside a bar is drawn on whole bars, as the loop plays it.
    load ({ { { 48, 60, 64, 67 }, 0, 288 }, { { 45, 57, 60, 64 }, 288, 672 } });
    // The last event is at 672 ticks, which is 1.75 bars, so the display rounds up to 2 whole
    // bars.
    EXPECT_EQ (display.getNumBars(), 2);
    // Half of the 768-tick timeline is tick 384. modelPositionOf turns that back into a fraction
    // of the model's own span, which the expected value divides by 671 rather than by 768.
    // Fraction 1.0 maps to exactly 1.0.
    EXPECT_DOUBLE_EQ (display.modelPositionOf (0.5), 384.0 / 671.0);
    EXPECT_DOUBLE_EQ (display.modelPositionOf (1.0), 1.0);
}

TEST_F (ChordEditPageTest, AProgressionInThreeFourIsShownPlayedAndDraggedInThreeFour)
{
    const std::vector<TestChord> chords{ { { 45, 57, 60, 64 }, 0, 288 },
                                         { { 41, 57, 60, 65 }, 288, 576 },
                                         { { 43, 55, 59, 62 }, 576, 864 } };
    // The "mt:3;mb:4;" prefix gives the section a 3/4 metre. Both the original and the voiced part
    // get it.
    const auto section = "mt:3;mb:4;" + progressionSection (chords);
    ASSERT_TRUE (progression.setFromCpsText (section + "^" + section, false));
    settle();
    ASSERT_EQ (generator.getPageIndex(), 1);
    ASSERT_TRUE (pumpMessagesUntil ([this] { return page.getChordsPatch().isGenerated(); }));

    // Three bars of three beats, not two and a quarter of 4/4.
    auto& display = page.getDisplay();
    // Three chords of 288 ticks fill 864 ticks. At 288 ticks per 3/4 bar that is exactly 3 bars.
    EXPECT_EQ (display.getNumBars(), 3);
    EXPECT_DOUBLE_EQ (display.getTimelineTicks(), 864.0);

    // The page loops the three bars.
    auto& player = generator.getDawSyncedMidiFilePlayer();
    juce::MidiBuffer unused;
    // One clock tick makes the player take the current file, so that its loop length can be read.
    player.onClockTick (0, 0, false, unused, 0.0, 0);
    EXPECT_EQ (player.getLoopLength(), 864);

    // The chords dragged out: 3/4, every chord to its end, and the file ends with the third bar.
    const auto dragged = page.getChordsPatch().getMidiFile();
    int numerator = 0, denominator = 0;
    getTimeSignature (dragged, numerator, denominator);
    EXPECT_EQ (numerator, 3);
    EXPECT_EQ (denominator, 4);
    ASSERT_EQ (dragged.getNumTracks(), 1);
    EXPECT_EQ (dragged.getLastTimestamp(), 864.0);
    juce::MidiMessageSequence notes (*dragged.getTrack (0));
    // Pairs each note-on with its note-off, so the dragged file is read as whole notes.
    notes.updateMatchedPairs();
    std::set<int> lastChord;
    for (const auto* holder : notes)
        if (holder->message.isNoteOn() && holder->message.getTimeStamp() >= 576.0)
            lastChord.insert (holder->message.getNoteNumber() % 12);
    EXPECT_EQ (lastChord, (std::set<int>{ 7, 11, 2 })) << "G B D in the last bar";
}

TEST_F (ChordEditPageTest, ChordMenuHoldsEveryChordOfTheTwelveRootsAndTicksThoseOfTheScale)
{
    const auto& texts = Display::chordMenuTexts();
    EXPECT_EQ (texts[0], "Nothing");
    // The list is "Nothing", 4 modify entries, 32 chords for each of the 12 roots, and then 2 + 12
    // + 2 more entries. That is 405 in all, and the last one is "Transpose all notes one semitone
    // down".
    EXPECT_EQ (texts.size(), 1 + 4 + 12 * 32 + 2 + 12 + 2);

    generator.getScaleModel().setFromDisplayName ("C Major");
    const auto menu = Display::buildChordMenu (generator.getScaleModel().getNoteNamesText());
    juce::StringArray lines;
    // describeMenu writes one line per entry. A leading "*" marks a ticked entry, "-" a disabled
    // one, "> " a submenu and "# " a heading. Items appear as "[id] text".
    ScriptedDialogs::describeMenu (menu.begin(), menu.end(), {}, lines);

    // Every entry once, with its index in the list as id.
    std::set<int> ids;
    for (const auto& line : lines)
        if (line.trim().trimCharactersAtStart ("-*").startsWithChar ('['))
        {
            const auto trimmed = line.trim().trimCharactersAtStart ("-*");
            const int id =
                trimmed.fromFirstOccurrenceOf ("[", false, false).upToFirstOccurrenceOf ("]", false, false).getIntValue();
            EXPECT_EQ (texts[id], trimmed.fromFirstOccurrenceOf ("] ", false, false));
            EXPECT_TRUE (ids.insert (id).second) << line;
        }
    // Every index except 0 appears exactly once. "Nothing" is not a menu item, because it stands
    // for a dismissed menu.
    EXPECT_EQ ((int)ids.size(), texts.size() - 1);

    const auto text = lines.joinIntoString ("\n");
    EXPECT_TRUE (text.startsWith ("# Modify chord\n[1] Invert up\n[2] Invert down\n[3] Chord one octave up\n"
                                  "[4] Chord one octave down\n> Change chord (including bass)\n  *> C\n    # Triads\n"));
    EXPECT_TRUE (text.contains ("*[" + juce::String (texts.indexOf ("C major")) + "] C major"));
    EXPECT_TRUE (text.contains ("\n    [" + juce::String (texts.indexOf ("C m")) + "] C m\n"));
    EXPECT_TRUE (text.contains ("*[" + juce::String (texts.indexOf ("A m7")) + "] A m7"));
    EXPECT_TRUE (text.contains ("    ---\n    # Four note chords\n"));
    // The C# submenu has no tick on its header, because no chord of C major is built on C#.
    EXPECT_TRUE (text.contains ("  > C#\n")) << "no chord of C major on C#";
    EXPECT_TRUE (text.endsWith ("---\n# Modify chord progression\n["
                                + juce::String (texts.indexOf ("Transpose all notes one semitone up"))
                                + "] Transpose all notes one semitone up\n[" + juce::String (texts.size() - 1)
                                + "] Transpose all notes one semitone down"));
}

TEST_F (ChordEditPageTest, ChordMenuEditsTheChordUnderTheClickAndEverythingThatPlaysIt)
{
    loadAndShow (twoBarProgression());
    const auto firstBefore = soundingAt (progression.getCurrentNotes(), 100);

    // A right click in the second bar changes the second chord, not the first.
    auto& display = page.getDisplay();
    // The answer is queued before the click, because the right-button mouseDown below opens the
    // chord menu straight away.
    dialogs.answers = { Display::chordMenuTexts().indexOf ("D m7") };
    // A right click at three quarters of the width falls in the second of the two bars.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), { display.getWidth() * 0.75f, 200.0f },
                                  juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &display, &display, juce::Time::getCurrentTime(), { display.getWidth() * 0.75f, 200.0f },
                                  juce::Time::getCurrentTime(), 1, false);
    display.mouseDown (click);
    settle();
    // The first chord, sampled at tick 100, must be untouched. The second chord, sampled at tick
    // 500, must become D F A C.
    EXPECT_EQ (soundingAt (progression.getCurrentNotes(), 100), firstBefore);
    std::set<int> classes;
    for (auto pitch : soundingAt (progression.getCurrentNotes(), 500))
        classes.insert (pitch % 12);
    EXPECT_EQ (classes, (std::set<int>{ 2, 5, 9, 0 })) << "D F A C";
    // The menu click also moves the play cursor to the clicked fraction, within a small tolerance.
    EXPECT_NEAR (display.getPlayCursor(), 0.75, 0.002);

    // A new bass note for the first chord.
    chooseFromChordMenu ("F#", 0.1);
    const auto first = soundingAt (progression.getCurrentNotes(), 100);
    ASSERT_FALSE (first.empty());
    // The lowest sounding note is the bass, so its pitch class 6 shows that F# became the new
    // bass.
    EXPECT_EQ (*first.begin() % 12, 6);

    // Transposing moves every note, wherever the click was.
    const auto before = describeChords (progression.getCurrentNotes());
    chooseFromChordMenu ("Transpose all notes one semitone up", 0.9);
    const auto after = describeChords (progression.getCurrentNotes());
    ASSERT_EQ (after.size(), before.size());
    EXPECT_EQ (soundingAt (progression.getCurrentNotes(), 100).size(), first.size());
    // The bass moves up by one, even though the click at 0.9 was on the other chord.
    EXPECT_EQ (*soundingAt (progression.getCurrentNotes(), 100).begin(), *first.begin() + 1);

    // The host plays what the display shows, and the drag area exports it.
    EXPECT_EQ (describeChords (playedChords()), describeChords (progression.getCurrentNotes()));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return page.getChordsPatch().isGenerated(); }));
    const auto exported = page.getChordsPatch().getMidiFile();
    ASSERT_GT (exported.getNumTracks(), 0);
    std::set<int> exportedPitches, shownPitches;
    for (const auto* holder : *exported.getTrack (0))
        if (holder->message.isNoteOn())
            exportedPitches.insert (holder->message.getNoteNumber());
    for (const auto* holder : progression.getCurrentNotes())
        if (holder->message.isNoteOn())
            shownPitches.insert (holder->message.getNoteNumber());
    EXPECT_EQ (exportedPitches, shownPitches);

    // A dismissed menu changes nothing.
    const auto unchanged = progression.toCpsText();
    // "Nothing" is index 0, the dismissed answer. It must leave the progression text as it was.
    chooseFromChordMenu ("Nothing", 0.5);
    EXPECT_EQ (progression.toCpsText(), unchanged);
}

TEST_F (ChordEditPageTest, CursorReadsOneSnapshotAndShowsNoBarWithoutALoop)
{
    loadAndShow (twoBarProgression());
    auto& display = page.getDisplay();
    // Stops the page's own polling so that only the snapshots passed in below move the cursor.
    display.stopFollowingPlayer();
    using State = DawSyncedMidiFilePlayer::PlayState;

    // The state holds a position, a loop length and a playing flag. Worked number: 192 / 768 =
    // 0.25 of the loop, inside the first chord.
    display.followPlayer (State{ 192, 768, true }, 0.0);
    EXPECT_DOUBLE_EQ (display.getPlayCursor(), 0.25);
    EXPECT_GT (greenPixels(), 100) << "the first chord sounds";

    // A loop length of zero or below has no position to show, so the cursor is -1 and no chord is
    // drawn as sounding.
    for (const auto& noLoop : { State{ 192, 0, true }, State{ 192, -5, true } })
    {
        display.followPlayer (noLoop, 10.0);
        EXPECT_DOUBLE_EQ (display.getPlayCursor(), -1.0);
        EXPECT_EQ (greenPixels(), 0);
    }

    // After a stop the cursor stays a little, then goes.
    display.followPlayer (State{ 576, 768, true }, 20.0);
    EXPECT_DOUBLE_EQ (display.getPlayCursor(), 0.75);
    // The first stopped state, at time 100, starts the hold. The cursor is still 0.75 at 175 and
    // is gone by 250.
    display.followPlayer (State{ 0, 768, false }, 100.0);
    display.followPlayer (State{ 0, 768, false }, 175.0);
    EXPECT_DOUBLE_EQ (display.getPlayCursor(), 0.75);
    display.followPlayer (State{ 0, 768, false }, 250.0);
    EXPECT_DOUBLE_EQ (display.getPlayCursor(), -1.0);

    // Follows the player only while the edit page shows.
    generator.setPageIndex (2);
    settle();
    EXPECT_FALSE (display.isFollowingPlayer());
    generator.setPageIndex (1);
    settle();
    EXPECT_TRUE (display.isFollowingPlayer());
}

TEST_F (ChordEditPageTest, OkAcceptsAChangedProgressionAndJustReturnsWithAnUnchangedOne)
{
    // Counts the files saved to the recent-progressions folder, which the fixture empties before
    // each test.
    const auto recentFiles = [] { return getLastChordProgressionsFolder().findChildFiles (juce::File::findFiles, false).size(); };

    // Arrived from "Edit chords" on the patches page, nothing changed: straight back, nothing saved.
    loadAndShow (twoBarProgression());
    // storeSnapshot marks the current progression as the state that the OK button compares
    // against.
    progression.storeSnapshot (false);
    page.getOkButton().onClick();
    EXPECT_EQ (generator.getPageIndex(), 2);
    EXPECT_EQ (recentFiles(), 0);

    // Changed: accepted (new hash, the patches are generated anew) and saved as a recent progression.
    generator.setPageIndex (1);
    progression.storeSnapshot (false);
    progression.applyTransposeAction ("Transpose all notes one semitone up");
    const int hashBefore = generator.getHashCodeForChordsAndScale();
    MessageRecorder messages (progression);
    // finishEditing is what OK calls for a changed progression. It accepts the change, saves it as
    // a recent progression and returns to page 2.
    page.finishEditing();
    EXPECT_TRUE (messages.take().contains ("cpmTransformedChordProgressionIsOK"));
    settle();
    EXPECT_EQ (generator.getPageIndex(), 2);
    // The hash covers both chords and scale. A change shows that the patches page sees a new
    // progression and generates its patches again.
    EXPECT_NE (generator.getHashCodeForChordsAndScale(), hashBefore);
    EXPECT_EQ (recentFiles(), 1);
    EXPECT_FALSE (page.getDisplay().isFollowingPlayer());

    // "Load other chords" goes back to the choose page.
    generator.setPageIndex (1);
    progression.storeSnapshot (false);
    page.getBackButton().onClick();
    EXPECT_EQ (generator.getPageIndex(), 0);
}

TEST_F (ChordEditPageTest, ChordsPatchIsRenderedOnlyWhileThePageShows)
{
    // Shows the patches page first, so the progression changes while the edit page is hidden.
    generator.setPageIndex (2);
    settle();
    ASSERT_TRUE (progression.setFromCpsText (progressionText (twoBarProgression()), true));
    settle();
    // The condition never becomes true, so this pumps for the whole limit of 100. That gives a
    // render time to start if it wrongly would.
    pumpMessagesUntil ([] { return false; }, 100);
    EXPECT_FALSE (page.getChordsPatch().isGenerated()) << "a render would stop the patches' generation pass";
    auto& area = page.getChordsDragArea();
    EXPECT_FALSE (area.isEnabled());
    // The drag area keeps its place on the 900 × 510 page and stays disabled until a render
    // exists.
    EXPECT_EQ (area.getBounds(), juce::Rectangle<int> (785, 55, 90, 45));

    generator.setPageIndex (1);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return page.getChordsPatch().isGenerated(); }));
    EXPECT_EQ (page.getChordsPatch().getName(), "Chords");
    EXPECT_TRUE (area.isEnabled());

    // A press drags out a MIDI file of the chords.
    juce::StringArray dragged;
    // Replaces the real external drag with a capture of the file list, so the test can read the
    // file that would be dragged.
    area.performExternalFileDrag = [&] (const juce::StringArray& files, bool)
    {
        dragged = files;
        return true;
    };
    const juce::Point<float> position (20.0f, 20.0f);
    const auto now = juce::Time::getCurrentTime();
    area.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                                      juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &area, &area, now,
                                      position, now, 1, false));
    // One press drags one file. The test reads it back and compares its note-on pitches with the
    // model's pitches.
    ASSERT_EQ (dragged.size(), 1);
    juce::FileInputStream in ((juce::File (dragged[0])));
    juce::MidiFile file;
    ASSERT_TRUE (in.openedOk() && file.readFrom (in));
    ASSERT_GT (file.getNumTracks(), 0);
    std::set<int> exported, chords;
    for (const auto* holder : *file.getTrack (0))
        if (holder->message.isNoteOn())
            exported.insert (holder->message.getNoteNumber());
    for (const auto* holder : progression.getCurrentNotes())
        if (holder->message.isNoteOn())
            chords.insert (holder->message.getNoteNumber());
    EXPECT_EQ (exported, chords);
}

TEST_F (ChordEditPageTest, DiceAndMoreMakeNewProgressionsWithTheGenerator)
{
    loadAndShow (twoBarProgression());
    // The dice is shown only when a generator made the current chords. A progression loaded as
    // text has none.
    EXPECT_FALSE (page.getDiceButton().isVisible()) << "no generator made these chords";
    EXPECT_TRUE (page.getMoreButton().isVisible());

    // Without a generator behind the chords, "More" offers only the options.
    page.getMoreButton().onClick();
    // The ids are the menu ids of the two options, and these are the only entries without a
    // generator.
    EXPECT_EQ (dialogs.menus[0], "[424243] Save chord progression\n[424244] Copy chord progression to clipboard");

    const auto names = progression.getGeneratorNames();
    ASSERT_GE (names.size(), 2);
    ASSERT_TRUE (progression.generateProgression (names[0]));
    settle();
    EXPECT_EQ (progression.getGeneratorDefinitions().getRememberedName(), names[0]);
    EXPECT_TRUE (page.getDiceButton().isVisible());
    EXPECT_TRUE (page.getDiceButton().isConnectedOnRight());
    EXPECT_TRUE (page.getMoreButton().isConnectedOnLeft());

    // The dice makes another progression with the same generator.
    bool changed = false;
    // Up to eight rolls are tried, because one roll can reproduce the same progression.
    for (int roll = 0; roll < 8 && ! changed; ++roll)
    {
        const auto before = progression.toCpsText();
        page.getDiceButton().onClick();
        settle();
        changed = progression.toCpsText() != before;
    }
    EXPECT_TRUE (changed);
    EXPECT_EQ (progression.getGeneratorDefinitions().getRememberedName(), names[0]);
    EXPECT_EQ (generator.getPageIndex(), 1);

    // "More" now offers the generators too, the one in use ticked; another one takes over.
    dialogs.answers = { 2 };
    page.getMoreButton().onClick();
    settle();
    EXPECT_TRUE (dialogs.menus[1].startsWith ("# Generator settings:\n")) << dialogs.menus[1];
    EXPECT_TRUE (dialogs.menus[1].contains ("*[1] " + names[0] + "\n[2] " + names[1])) << dialogs.menus[1];
    EXPECT_EQ (progression.getGeneratorDefinitions().getRememberedName(), names[1]);
}

TEST_F (ChordEditPageTest, SuggestedScalesSetTheScale)
{
    progression.clear();
    page.getSuggestionsButton().onClick();
    // With no chords there is one disabled entry.
    EXPECT_EQ (dialogs.menus[0], "-[1] No suggestions available.");

    loadAndShow ({ { { 45, 57, 60, 64 }, 0, 384 }, { { 38, 57, 62, 65 }, 384, 768 }, { { 40, 56, 59, 64 }, 768, 1152 } });
    const auto names = progression.findFittingScaleNames();
    ASSERT_FALSE (names.isEmpty());
    // Sets a scale first, so the result below comes from the suggestion chosen.
    generator.getScaleModel().setFromDisplayName ("F# Major");
    dialogs.answers = { 1 };
    page.showScaleSuggestions();
    EXPECT_EQ (generator.getScaleModel().getDisplayName(), names[0]);
    settle();
    // After settling, the chooser's root and scale lists show the chosen scale's name as "root
    // scale".
    EXPECT_EQ (page.getScaleChooser().getRootList().getText() + " " + page.getScaleChooser().getScaleList().getText(), names[0]);
}
