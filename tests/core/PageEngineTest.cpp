/*
 * Tests of the page engine, driven through PluginModel and the fixture's renderChords and
 * usePattern helpers, which render offline and read the notes back from the recorder's take. Each
 * TEST_F gets a fresh model seeded with 1234, and usePattern rebuilds page 0 on each call, so
 * cases inside a loop start from the same pattern setup. The tests check note timing on the swing
 * grid, trigger types, velocity and page-select input, release of held notes, bounded renders and
 * caches, seeded determinism, take equality with and without output, renders on two threads at
 * once, scale runs, and a run stopped midway.
 */
#include "core/PageEngineFixture.h"
#include "patterns/InputTransformer.h"
#include "patterns/ScaleNoteTable.h"
#include "support/TestSupport.h"

#include <thread>

namespace
{
// C major triad held from tick 0 to tick 96 at velocity 100, the input most tests feed to a
// "0|1|2|3" pattern.
const HeldChord cMajor{ { 60, 64, 67 }, 0, 96, 100 };

// Expected notes of a "0|1|2|3" pattern over cMajor: step i plays notes[i], with 72 being C an
// octave up. Each note lasts until the next start, and the last lasts until tick 96, where the
// chord is released; e.g. starts {0, 24, 48, 72} give 60@0+24, 64@24+24, 67@48+24, 72@72+24.
std::vector<RecordedNote> arpeggio (const std::vector<int>& starts)
{
    const int notes[] = { 60, 64, 67, 72 };
    std::vector<RecordedNote> result;
    for (size_t i = 0; i < starts.size(); ++i)
        result.push_back ({ notes[i], starts[i], (i + 1 < starts.size() ? starts[i + 1] : 96) - starts[i], 100 });
    return result;
}
} // namespace

class PageEngine : public testing::Test
{
protected:
    // A fixed seed makes any random choice in a render repeat from run to run.
    PageEngine() { model.setRandomSeed (1234); }
    PluginModel model;
};

TEST_F (PageEngine, PlaysInputNotesOnTheSwingGrid)
{
    struct Case
    {
        double swing;
        std::vector<int> starts;
    };
    // At swing 0.5 the steps are 24 ticks apart; at 0.66 each off-beat moves later inside its
    // 48-tick pair, from 24 to 31 and from 72 to 79.
    for (const auto& c : { Case{ 0.5, { 0, 24, 48, 72 } }, Case{ 0.66, { 0, 31, 48, 79 } } })
    {
        usePattern (model, "0|1|2|3");
        model.getPage (0)->setSwing (c.swing);
        auto expected = arpeggio (c.starts);
        for (auto& note : expected)
            note.length = note.start % 48 == 0 ? (c.swing == 0.5 ? 24 : 31) : 48 - note.start % 48;
        // 97 ticks, so that the release at tick 96 falls inside the render.
        EXPECT_EQ (renderChords (model, { cMajor }, 97), expected) << "swing " << c.swing;
    }
}

TEST_F (PageEngine, TriggerTypesCreateTheirPlayers)
{
    // A chord arriving at tick 30: single notes give a player per note (both sound), a chord one
    // player (its first note sounds), and a sequence player runs from tick 0 before any note, so its
    // next step comes at 96.
    struct Case
    {
        int triggerType;
        std::vector<std::pair<int, int>> firstNotes; // note, start
    };
    for (const auto& c : { Case{ 0, { { 60, 30 }, { 64, 30 } } }, Case{ 1, { { 60, 30 } } }, Case{ 2, { { 60, 96 } } } })
    {
        // Step 0 plays the first input note and the rest rests, so only the start of each player
        // is checked.
        usePattern (model, "0|-|-|-", c.triggerType);
        // Chord 60 and 64, held from tick 30 to 150.
        const auto notes = renderChords (model, { { { 60, 64 }, 30, 150 } }, 150);
        ASSERT_GE (notes.size(), c.firstNotes.size()) << "trigger type " << c.triggerType;
        for (size_t i = 0; i < c.firstNotes.size(); ++i)
        {
            EXPECT_EQ (notes[i].note, c.firstNotes[i].first) << "trigger type " << c.triggerType;
            EXPECT_EQ (notes[i].start, c.firstNotes[i].second) << "trigger type " << c.triggerType;
        }
        if (c.triggerType == 1)
        {
            // With one chord player, the second note must not also start at 30; -1 stands for no
            // second note and passes.
            EXPECT_NE (notes.size() > 1 ? notes[1].start : -1, 30);
        }
    }
}

TEST_F (PageEngine, VelocityOneIsIgnoredVelocityTwoIsHeld)
{
    usePattern (model, "0");
    for (int velocity : { 1, 2 })
    {
        // One note held from 0 to 48, rendered over 49 ticks so the release is inside.
        const auto notes = renderChords (model, { { { 60 }, 0, 48, velocity } }, 49);
        if (velocity == 1)
            EXPECT_TRUE (notes.empty());
        else
            ASSERT_FALSE (notes.empty());
    }
}

TEST_F (PageEngine, NoteOnBelowTwelveSelectsThePage)
{
    usePattern (model, "0");
    // Page 5's pattern is shifted an octave up, so a 72 in the take shows that page 5 played the
    // 60.
    auto& other = *model.getPage (5)->getPattern (0);
    other.setFromText ("0");
    other.setOctShift (1);
    other.setActive (1, true);

    juce::MidiBuffer input;
    // Note 5 and note 60 share sample 0; 5 is added first, so the page switch is handled before 60
    // is played.
    input.addEvent (juce::MidiMessage::noteOn (1, 5, (juce::uint8)100), 0);
    input.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)100), 0);
    input.addEvent (juce::MidiMessage::noteOff (1, 60), model.sampleOfTick (48));
    model.setOfflineRender (true);
    model.resetPlaybackPosition();
    // renderPageBlock still fills the recorder, which is read below from track 0.
    model.renderPageBlock (model.samplesForTicks (49), input);
    model.resetPageEngine();
    EXPECT_EQ (model.getCurrentPageIndex(), 5);
    juce::MidiMessageSequence sequence (*model.getMidiFileRecorder().getMidiFile().getTrack (0));
    int firstNote = -1;
    for (auto* e : sequence)
        if (e->message.isNoteOn() && firstNote < 0)
            firstNote = e->message.getNoteNumber();
    EXPECT_EQ (firstNote, 72);
}

TEST_F (PageEngine, EveryNoteEndsAtTheLastTick)
{
    usePattern (model, "0|-|-|-|-|-|-|-");
    // The chord is held beyond the render; the note still ends at its last tick.
    const auto notes = renderChords (model, { { { 60, 64, 67 }, 0, 1000, 100 } }, 100);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].start, 0);
    // The render is 100 ticks long and the chord is still held, so the note is ended at the
    // render's last tick.
    EXPECT_EQ (notes[0].length, 100);
}

TEST_F (PageEngine, AbsurdSwingAndSpeedAreClampedNotHung)
{
    usePattern (model, "0|1|2|3");
    for (double swing : { 0.0, 1.0, 7.5, -2.0 })
        for (double speed : { 0.0, -1.0, 1.0e9, 2.0 })
        {
            model.getPage (0)->setSwing (swing);
            model.getPage (0)->setSpeedModificator (speed);
            // Sixteen swing and speed pairs, including zero, negative and huge speeds; a render
            // that did not finish would stall the test here.
            const auto notes = renderChords (model, { cMajor }, 97);
            EXPECT_FALSE (notes.empty()) << swing << " " << speed;
        }
}

TEST_F (PageEngine, NotesLeftSoundingByAStopOfNonChordNotesAreStillReleased)
{
    // Step 1 stops the notes outside the chord: 60 is in it, keeps sounding and is no longer the
    // pattern's; the output must still end it when the render ends.
    auto& pattern = usePattern (model, "0|1|-|-|-|-|-|-");
    // Step 1 ends the sounding notes that are not in the chord.
    pattern.getStep (1)->setStopNonChordNotes();
    // No note-offs are added: the chord is held through the whole render.
    juce::MidiBuffer input;
    for (int note : { 60, 64, 67 })
        input.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 0);
    model.setOfflineRender (true);
    model.resetPlaybackPosition();
    const auto output = model.renderPageBlock (model.samplesForTicks (100), input);
    model.resetPageEngine();

    // Note-ons minus note-offs for each note number; any non-zero count is a note left sounding or
    // an unmatched note-off.
    std::map<int, int> sounding;
    for (const auto metadata : output)
    {
        const auto m = metadata.getMessage();
        if (m.isNoteOn())
            ++sounding[m.getNoteNumber()];
        else if (m.isNoteOff())
            --sounding[m.getNoteNumber()];
    }
    // Guards against the loop passing vacuously on empty output.
    ASSERT_FALSE (sounding.empty());
    for (const auto& [note, count] : sounding)
        EXPECT_EQ (count, 0) << "note " << note;
}

TEST_F (PageEngine, RepeatedRendersKeepPoolAndCachesSteady)
{
    usePattern (model, "0|1|2|3");
    // Pool size taken before any render.
    const int poolSize = model.getPatternPool().size();
    renderChords (model, { cMajor }, 97);
    // Counted after one render, so caches filled by the first render are not mistaken for growth.
    const int tables = countScaleNoteTables();
    const int results = InputTransformer::countCachedResults();
    for (int i = 0; i < 1000; ++i)
    {
        // Built and destroyed on each pass alongside a render; after 1000 passes the pool and both
        // cache counts must be back where they were.
        PageModel temporary (model, 424242);
        renderChords (model, { cMajor }, 97);
    }
    EXPECT_EQ (model.getPatternPool().size(), poolSize);
    EXPECT_EQ (countScaleNoteTables(), tables);
    EXPECT_EQ (InputTransformer::countCachedResults(), results);
}

TEST_F (PageEngine, SameSeedRendersTheSameNotes)
{
    auto& page = *model.getPage (0);
    usePattern (model, "0|1|2|3");
    for (int slot = 1; slot < 4; ++slot)
    {
        // Slots 1 to 3 each get a pattern text built from their slot number, and are active with
        // repeat 0, so several patterns take part in the render.
        page.getPattern (slot)->setFromText (juce::String (slot) + "|-|" + juce::String (slot + 1) + "{-(50)}|0{v(100,3)}");
        page.getPattern (slot)->setActive (1, true);
        page.getPattern (slot)->setRepeat (0);
    }
    // Two chords, each lasting one 384-tick span, one after the other.
    const std::vector<HeldChord> chords{ { { 60, 64, 67 }, 0, 384 }, { { 57, 60, 64 }, 384, 768 } };
    // Reseeding before each render makes the second render start from the same random state as the
    // first.
    model.setRandomSeed (99);
    const auto first = renderChords (model, chords, 768);
    model.setRandomSeed (99);
    EXPECT_EQ (renderChords (model, chords, 768), first);
}

TEST_F (PageEngine, ATakeRenderedWithoutOutputIsTheTakeOfARenderWithOutput)
{
    auto& page = *model.getPage (0);
    usePattern (model, "0|1|2|3");
    for (int slot = 1; slot < 4; ++slot)
    {
        page.getPattern (slot)->setFromText (juce::String (slot) + "|-|" + juce::String (slot + 1) + "{-(50)}|0{v(100,3)}");
        page.getPattern (slot)->setActive (1, true);
        page.getPattern (slot)->setRepeat (0);
    }

    // Renders four spans of 384 ticks, with triads on roots 60, 57, 65 and 55, each released one
    // tick before the next begins, and returns the take written as a MIDI file.
    auto render = [this] (bool withOutput, int& outputNotes)
    {
        juce::MidiBuffer input;
        const int roots[] = { 60, 57, 65, 55 };
        for (int bar = 0; bar < 4; ++bar)
            for (int interval : { 0, 4, 7 })
            {
                input.addEvent (juce::MidiMessage::noteOn (1, roots[bar] + interval, (juce::uint8)100),
                                model.sampleOfTick (bar * 384));
                input.addEvent (juce::MidiMessage::noteOff (1, roots[bar] + interval), model.sampleOfTick ((bar + 1) * 384 - 1));
            }
        // Same seed and start position for both renders, so only the output path differs.
        model.setRandomSeed (99);
        model.setOfflineRender (true);
        model.resetPlaybackPosition();
        outputNotes = 0;
        if (withOutput)
        {
            for (const auto metadata : model.renderPageBlock (model.samplesForTicks (1536), input, true))
                outputNotes += metadata.getMessage().isNoteOn() ? 1 : 0;
        }
        else
            model.renderPageTake (model.samplesForTicks (1536), input, true);
        model.resetPageEngine();
        model.setOfflineRender (false);

        // Writing the take to bytes makes the comparison below byte for byte.
        juce::MemoryOutputStream bytes;
        model.getMidiFileRecorder().getMidiFile().writeTo (bytes, 1);
        return bytes.getMemoryBlock();
    };

    int withOutputNotes = 0, takeOnlyNotes = 0;
    const auto withOutput = render (true, withOutputNotes);
    const auto takeOnly = render (false, takeOnlyNotes);
    // More than 16 note-ons shows the output path really played.
    EXPECT_GT (withOutputNotes, 16);
    // Only renderPageBlock's output is counted, so the take-only render leaves this at 0.
    EXPECT_EQ (takeOnlyNotes, 0);
    EXPECT_TRUE (takeOnly == withOutput) << "the take differs without the output buffer";
}

TEST (PageEngineThreads, TwoInstancesRenderAtTheSameTime)
{
    PluginModel a, b;
    for (auto* model : { &a, &b })
        usePattern (*model, "0|1|2|3");
    // Both threads and the loop below run for the same two seconds.
    const auto until = juce::Time::getMillisecondCounter() + 2000;
    auto work = [until] (PluginModel& model)
    {
        while (juce::Time::getMillisecondCounter() < until)
            renderChords (model, { cMajor }, 384);
    };
    // Each thread renders its own model; only model a is also reset from this thread meanwhile.
    std::thread first (work, std::ref (a)), second (work, std::ref (b));
    // Meanwhile the message thread resets the engine as page and pattern setters do.
    while (juce::Time::getMillisecondCounter() < until)
    {
        a.releaseAllTriggeredPatterns();
        a.finishSequencePlayers();
        a.resetPlaybackPosition();
        a.setCurrentPage (0, true);
        juce::Thread::sleep (1);
    }
    first.join();
    second.join();
    // After the threads are joined, model a must still render notes.
    EXPECT_FALSE (renderChords (a, { cMajor }, 97).empty());
}

TEST_F (PageEngine, InputNotesAndScaleRunOneScaleStepAtATime)
{
    // A minor over an A minor chord: the chord's C is the scale's C an octave up, and is no new
    // entry. Step 0 is the bass; the run climbs the scale without skipping an octave.
    for (const int mode : { 5, 6 })
    {
        auto& pattern = usePattern (model, "0|1|2|3|4|5|6|7");
        pattern.setMode (mode);
        // Root 9 and scale 1 give the A minor the comment above names.
        model.getPage (0)->getScaleModel()->setRootNote (9);
        model.getPage (0)->getScaleModel()->setScaleNumber (1);
        std::vector<int> played;
        // An A minor triad held from 0 to 192, rendered over 193 ticks.
        for (const auto& note : renderChords (model, { { { 57, 60, 64 }, 0, 192, 100 } }, 193))
            played.push_back (note.note);
        ASSERT_FALSE (played.empty()) << "mode " << mode;
        EXPECT_EQ (played.front(), 57) << "mode " << mode;
        for (size_t i = 1; i < played.size(); ++i)
        {
            EXPECT_GT (played[i], played[i - 1]) << "mode " << mode;
            // Each note rises by at most 4 semitones, so no octave is skipped in the run.
            EXPECT_LE (played[i] - played[i - 1], 4) << "mode " << mode;
        }
    }
}

namespace
{
/** A plug-in model whose render is stopped once it reaches a tick, as a stop request from the
    message thread would stop it there. */
class ModelStoppedAtTick : public PluginModel
{
public:
    // Each pattern lookup during a render checks the tick; from stopAtTick onward it requests a
    // stop, so the stop comes from inside the render at a chosen tick. The const_cast is needed
    // because the override is const.
    PatternModel* getPatternById (int id) const override
    {
        if (stopAtTick >= 0 && getCurrentTick() >= stopAtTick)
            const_cast<ModelStoppedAtTick*> (this)->requestStop();
        return PluginModel::getPatternById (id);
    }

    // -1 turns the stop off.
    juce::int64 stopAtTick = -1;
};

/** One run over a chord held throughout: the note messages of its output, in order. */
std::vector<juce::String> runOutputOf (ModelStoppedAtTick& model, int numTicks)
{
    // No note-offs: the chord is held for the whole run.
    juce::MidiBuffer input;
    for (int note : { 60, 64, 67 })
        input.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 0);
    model.setOfflineRender (true);
    model.resetPlaybackPosition();
    const auto output = model.renderPageBlock (model.samplesForTicks (numTicks), input, true);
    model.resetPageEngine();
    model.setOfflineRender (false);

    std::vector<juce::String> messages;
    for (const auto metadata : output)
        if (metadata.getMessage().isNoteOnOrOff())
            messages.push_back (juce::String (metadata.samplePosition) + " " + metadata.getMessage().getDescription());
    return messages;
}
} // namespace

TEST (PageEngineRuns, ARunStoppedMidwayLeavesNothingToTheNextRun)
{
    // The run stops at tick 48, where step 2 starts. With the first pattern its note starts again
    // there and still sounds; with the second, step 1's slide ends on the key step 2 starts, so the
    // new note-on waits for the next tick, which the stopped run never reaches.
    for (const char* pattern : { "0|0|0|0|0|0|0|0", "0|0{g(100)}|0|0|0|0|0|0" })
    {
        // Both models get the same seed and pattern; only the first is stopped.
        ModelStoppedAtTick stopped, fresh;
        for (auto* model : { &stopped, &fresh })
        {
            model->setRandomSeed (1234);
            usePattern (*model, pattern);
        }

        stopped.stopAtTick = 48;
        runOutputOf (stopped, 192);
        // Checks that the stop really happened, so the comparison below tests a stopped run.
        ASSERT_TRUE (stopped.isStopRequested()) << pattern;
        // Clearing the stop and reseeding leaves the stopped model in the same starting state as
        // the fresh one, except for anything left over from the first run.
        stopped.clearStopRequest();
        stopped.stopAtTick = -1;
        stopped.setRandomSeed (1234);

        EXPECT_EQ (runOutputOf (stopped, 192), runOutputOf (fresh, 192)) << pattern;
    }
}
