// Rendering one patch against the chord progression into its MIDI file.

#include "base/ContainerText.h"
#include "base/TextUtilities.h"
#include "generation/GeneratorHost.h"
#include "generation/GeneratorModel.h"
#include "harmony/ChordVoicing.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"

#include <limits>
#include <map>

namespace
{
/** The longest run rendered: 1,024 bars of 4/4. Longer requests (a hostile beat count or tempo)
    are cut there. */
constexpr int maxRenderTicks = 1024 * 384;

/** Ticks of one bar; an unusable metre counts as 4/4. */
int ticksPerBarOf (int numerator, int denominator)
{
    // Any numerator or denominator outside 1 to 64 falls back to 4/4, so the multiplication on the
    // next lines stays well inside int range.
    if (numerator < 1 || numerator > 64 || denominator < 1 || denominator > 64)
        return 384;
    const double ratio = 4.0 / denominator;
    // The product reduces to numerator * 384 / denominator, which is 96 ticks per quarter. For
    // example, 3/4 gives 3*4*24 * 1 * 1 = 288, and 6/8 gives 6*8*24 * 0.5 * 0.5 = 288.
    const int ticks = (int)((numerator * denominator * 24) * ratio * ratio);
    return ticks > 0 ? ticks : 384;
}

// Takes the sequence by value, so the caller's copy is untouched. updateMatchedPairs links each
// note-on to its note-off, and the note-off loops below rely on those links.
juce::MidiMessageSequence sortedAndPaired (juce::MidiMessageSequence sequence)
{
    sequence.sort();
    sequence.updateMatchedPairs();
    return sequence;
}

/** Each of the notes sounding from tick 0 to the end of the run. */
juce::MidiMessageSequence flatNotes (const juce::Array<int>& notes, int length)
{
    juce::MidiMessageSequence result;
    for (auto note : notes)
    {
        // Every flat note uses channel 1 and velocity 100, and its note-off sits one tick before
        // the run length.
        result.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), 0.0);
        result.addEvent (juce::MidiMessage::noteOff (1, note), (double)(length - 1));
    }
    return result;
}

/** A pitch class placed at 36 or above, and never below the scale root's octave at 36. */
int placeFlatNote (int pitch, int root)
{
    // The double modulo keeps negative pitches in 0..11. Notes below the root's class move up an
    // octave. With root 5, pitch 2 gives 50 and pitch 7 gives 43.
    const int v = ((pitch % 12) + 12) % 12;
    return v + 36 < root + 36 ? v + 48 : v + 36;
}

/** A render on the caller's thread sets the instance's transformer as it needs it; when it has
    ended, the instance's own transform is back. */
struct InstanceTransformRestorer
{
    // Holds no state of its own. Its only job is the destructor, which runs on every exit path of
    // the enclosing function, early returns included.
    explicit InstanceTransformRestorer (GeneratorHost& hostToUse)
        : host (hostToUse)
    {
    }
    ~InstanceTransformRestorer() { host.restoreInputTransform(); }
    GeneratorHost& host;
};
} // namespace

GenerationInputs GeneratorModel::captureInputs (bool withChords) const
{
    GenerationInputs inputs;
    // Each setting is an atomic that is read once, so a render works from one fixed snapshot even
    // if the controls change during it.
    inputs.octaveShift = octaveShift.load();
    inputs.swing = swing.load();
    inputs.swingType = swingType.load();
    inputs.speedModificator = speedModificator.load();
    inputs.bpm = bpm.load();
    inputs.scaleRoot = scale.getRootNote();
    inputs.scaleNumber = scale.getScaleNumber();
    inputs.scaleName = scale.getScaleName();
    inputs.scalePitches = scale.getScalePitches();
    inputs.hashCodeForChordsAndScale = hashCodeForChordsAndScale.load();
    inputs.timeSigNumerator = chordProgression.getTimeSignatureNumerator();
    inputs.timeSigDenominator = chordProgression.getTimeSignatureDenominator();
    // With withChords false, the chord fields keep their defaults. Both callers in this file fill
    // them in afterwards.
    if (withChords)
    {
        inputs.chordFile = chordProgression.getCurrentSequence();
        inputs.chordSequence = chordProgression.getCurrentNotes();
    }
    inputs.version = inputVersion.load();
    return inputs;
}

juce::Array<ChordEvent> GeneratorModel::makeChordEvents (const juce::MidiMessageSequence& chords, double speed)
{
    // Records are opened from the last chord to the first.
    juce::Array<ChordEvent> descending;
    std::map<int, int> recordOfTime;
    // Walks from the last event to the first. When a new onset is opened, the record opened just
    // before it (the next chord in time) gets this onset as its previousTime. The earliest chord
    // never receives one.
    for (int i = chords.getNumEvents(); --i >= 0;)
    {
        const auto& m = chords.getEventPointer (i)->message;
        // isNoteOn(false) skips note-ons of velocity 0, so only sounding notes form chords.
        if (! m.isNoteOn (false))
            continue;
        // Onsets are scaled by speed and truncated. Onsets that land on the same tick after
        // scaling merge into one record.
        const int t = (int)((double)(int)m.getTimeStamp() * speed);
        auto found = recordOfTime.find (t);
        if (found == recordOfTime.end())
        {
            if (! descending.isEmpty())
                descending.getReference (descending.size() - 1).previousTime = t;
            ChordEvent event;
            event.time = t;
            descending.add (event);
            found = recordOfTime.emplace (t, descending.size() - 1).first;
        }
        auto& record = descending.getReference (found->second);
        record.lowestNote = juce::jmin (record.lowestNote, m.getNoteNumber());
        // A pitch repeated at the same onset is stored once, and notes stay sorted ascending so
        // index k means the k-th lowest note.
        if (! record.notes.contains (m.getNoteNumber()))
            record.notes.addUsingDefaultSort (m.getNoteNumber());
    }

    juce::Array<ChordEvent> events;
    // Reversing the descending list gives chords in ascending time.
    for (int i = descending.size(); --i >= 0;)
        events.add (descending[i]);

    std::map<int, int> indexOfTime;
    for (int i = 0; i < events.size(); ++i)
        indexOfTime.emplace (events[i].time, i);

    for (int i = 0; i < events.size(); ++i)
    {
        auto& event = events.getReference (i);
        // The first chord's moves are taken against the last chord.
        int previousIndex = -1;
        // With a single chord, it is compared with itself, so every move is 0.
        if (i == 0)
            previousIndex = events.size() - 1;
        else if (const auto it = indexOfTime.find (event.previousTime); it != indexOfTime.end())
            previousIndex = it->second;
        if (previousIndex < 0)
            continue;
        const auto previous = events[previousIndex];
        event.bassMove = event.lowestNote - previous.lowestNote;
        event.noteMoves.clear();
        if (previous.notes.isEmpty())
            continue;
        for (int k = 0; k < event.notes.size(); ++k)
            event.noteMoves.add (event.notes[k] - previous.notes[juce::jmin (k, previous.notes.size() - 1)]);
    }
    return events;
}

juce::MidiMessageSequence GeneratorModel::makeInputSequence (const juce::MidiMessageSequence& chordsIn,
                                                             const juce::String& inputTypeIn, int length,
                                                             const GenerationInputs& inputs) const
{
    // Works on a sorted, paired copy. Every branch below returns either this copy or a new
    // sequence built from it.
    auto chords = sortedAndPaired (chordsIn);
    auto inputType = inputTypeIn;
    juce::MidiMessageSequence result;

    auto forEachPair = [&chords] (auto&& function)
    {
        // Note-ons without a matched note-off are skipped by every branch that uses forEachPair.
        for (auto* holder : chords)
            if (holder->message.isNoteOn (false) && holder->noteOffObject != nullptr)
                function (holder->message, holder->noteOffObject->message);
    };

    // An empty or unknown input type returns the chords unchanged, unpaired notes included.
    if (inputType.isEmpty() || inputType == "chords")
        return chords;

    if (inputType == "chordsWithoutBass")
    {
        // First pass: finds the lowest pitch at each onset. Second pass: drops every note of that
        // pitch at that onset. Times are truncated to whole ticks.
        std::map<int, int> lowestAt;
        forEachPair (
            [&] (const juce::MidiMessage& on, const juce::MidiMessage&)
            {
                const int t = (int)on.getTimeStamp();
                const auto it = lowestAt.find (t);
                if (it == lowestAt.end() || on.getNoteNumber() < it->second)
                    lowestAt[t] = on.getNoteNumber();
            });
        forEachPair (
            [&] (const juce::MidiMessage& on, const juce::MidiMessage& off)
            {
                const int t = (int)on.getTimeStamp();
                if (lowestAt[t] == on.getNoteNumber())
                    return;
                result.addEvent (juce::MidiMessage (on, (double)t));
                result.addEvent (juce::MidiMessage (off, (double)(int)off.getTimeStamp()));
            });
        return sortedAndPaired (std::move (result));
    }

    if (inputType == "chordsOpen")
    {
        std::map<int, juce::Array<int>> notesAt;
        forEachPair ([&] (const juce::MidiMessage& on, const juce::MidiMessage&)
                     { notesAt[(int)on.getTimeStamp()].addUsingDefaultSort (on.getNoteNumber()); });
        std::map<int, std::pair<int, int>> raised; // onset -> (note, raised note)
        for (auto& [t, notes] : notesAt)
            if (notes.size() >= 4 && notes[2] - notes[1] < 5 && notes[2] + 12 <= 127)
                raised[t] = { notes[2], notes[2] + 12 };
        forEachPair (
            [&] (const juce::MidiMessage& on, const juce::MidiMessage& off)
            {
                const int t = (int)on.getTimeStamp();
                int note = on.getNoteNumber();
                // Every note of the chosen pitch at that onset is raised, and its note-off is
                // renumbered to match so the pair still closes.
                if (const auto it = raised.find (t); it != raised.end() && it->second.first == note)
                    note = it->second.second;
                auto newOn = juce::MidiMessage (on, (double)t);
                newOn.setNoteNumber (note);
                auto newOff = juce::MidiMessage (off, (double)(int)off.getTimeStamp());
                newOff.setNoteNumber (note);
                result.addEvent (newOn);
                result.addEvent (newOff);
            });
        return sortedAndPaired (std::move (result));
    }

    if (inputType == "flatScalePentatonic")
    {
        const auto& name = inputs.scaleName;
        int pentatonic = -1;
        // Scale names map to the scale numbers used below. A name not listed here falls through to
        // the harmonic mode with a count of five.
        if (name == "Major" || name == "Major Pentatonic" || name == "Ionian")
            pentatonic = 6;
        else if (name == "Minor" || name == "Minor Pentatonic" || name == "Aeolian" || name == "Chromatic" || name == "Blues"
                 || name == "Harmonic Minor" || name == "Melodic Minor")
            pentatonic = 7;
        else if (name == "Dorian" || name == "Dorian Pentatonic")
            pentatonic = 16;
        else if (name == "Mixolydian" || name == "Mixolydian Pentatonic")
            pentatonic = 17;

        if (pentatonic >= 0)
        {
            ScaleModel temporary;
            temporary.setRootNote (0);
            temporary.setScaleNumber (2);
            temporary.setRootNote (inputs.scaleRoot);
            temporary.setScaleNumber (pentatonic);
            juce::Array<int> notes;
            // Pitches are placed relative to the real root, and duplicates are removed after
            // placement.
            for (auto pitch : temporary.getScalePitches())
                notes.addIfNotAlreadyThere (placeFlatNote (pitch, inputs.scaleRoot));
            return sortedAndPaired (flatNotes (notes, length));
        }
        inputType = "flatScaleTonicHarmonic5";
    }

    int mode = -1;
    juce::String countText;
    for (const auto& [prefix, prefixMode] :
         { std::pair<const char*, int>{ "flatScaleTonicHarmonic", 2 }, std::pair<const char*, int>{ "flatScaleTSDHarmonic", 3 },
           std::pair<const char*, int>{ "flatScaleHarmonic", 1 }, std::pair<const char*, int>{ "flatHarmonic", 0 } })
        if (mode < 0 && inputType.startsWith (prefix))
        {
            mode = prefixMode;
            countText = inputType.fromFirstOccurrenceOf (prefix, false, false);
        }
    if (mode < 0)
        return chords;

    // At most one note per pitch class can be added, so the count is bounded by twelve.
    const int count = juce::jlimit (0, 12, parseLenientInt (countText));
    auto pitches = inputs.scalePitches;
    const int root = inputs.scaleRoot;

    juce::Array<int> fixed;
    // Modes 1 and 2 always keep the root. Mode 3 adds two more scale degrees: indices 3 and 4 of a
    // scale with six or more notes, or indices 2 and 3 of a shorter one. The first of these is
    // dropped when the count is below 3.
    if (mode == 1 || mode == 2)
        fixed.add (root);
    else if (mode == 3)
    {
        fixed.add (root);
        if (pitches.size() >= 6)
        {
            if (count >= 3)
                fixed.add (pitches[3]);
            fixed.add (pitches[4]);
        }
        else if (pitches.size() >= 4)
        {
            if (count >= 3)
                fixed.add (pitches[2]);
            fixed.add (pitches[3]);
        }
    }

    juce::Array<int> chordClasses;
    for (const auto* holder : chords)
        if (holder->message.isNoteOn (false))
            chordClasses.addIfNotAlreadyThere (holder->message.getNoteNumber() % 12);
    // Every mode except 1 adds the chord's pitch classes that lie outside the scale, so the
    // ranking can pick them. Mode 1 stays within the scale.
    if (mode != 1)
    {
        juce::Array<int> classes;
        for (auto p : pitches)
            classes.add (((p % 12) + 12) % 12);
        for (auto c : chordClasses)
            if (! classes.contains (c))
            {
                pitches.add (c);
                classes.add (c);
            }
    }

    // The order of candidates is whatever rankNotesByDissonance returns; this loop only takes from
    // the front.
    const auto ranked = rankNotesByDissonance (pitches, chordClasses, {});
    juce::Array<int> notes;
    for (auto f : fixed)
        notes.addIfNotAlreadyThere (placeFlatNote (f, root));
    int appended = 0;
    for (auto v : ranked)
    {
        // Fixed notes are always kept, even when they alone reach or exceed the count. For
        // example, mode 3 with a seven-note scale and count 5 keeps three fixed notes and takes
        // two ranked ones.
        if (appended >= count - fixed.size())
            break;
        const int note = placeFlatNote (v, root);
        // A ranked pitch that lands on a note already chosen is skipped without counting, so the
        // result can have fewer notes than the count when candidates run out.
        if (! notes.contains (note))
        {
            notes.add (note);
            ++appended;
        }
    }
    return sortedAndPaired (flatNotes (notes, length));
}

juce::MidiMessageSequence GeneratorModel::applyVelocitySetting (const juce::MidiMessageSequence& notes,
                                                                const juce::String& velocity, int)
{
    if (velocity.isEmpty())
        return sortedAndPaired (notes);

    // Any non-empty setting that does not start with "fixed " sets every velocity to 100.
    int value = 100;
    if (velocity.startsWith ("fixed "))
        // A MIDI velocity: a note-on of velocity 0 would end the note instead.
        value = juce::jlimit (1, 127, parseLenientInt (velocity.fromFirstOccurrenceOf ("fixed ", false, false)));

    juce::MidiMessageSequence result;
    for (const auto* holder : notes)
    {
        auto m = holder->message;
        // Only note-ons are rebuilt, keeping their channel, note and time. Note-offs are copied
        // unchanged.
        if (m.isNoteOn (false))
            m = juce::MidiMessage (juce::MidiMessage::noteOn (m.getChannel(), m.getNoteNumber(), (juce::uint8)value),
                                   m.getTimeStamp());
        result.addEvent (m);
    }
    return sortedAndPaired (std::move (result));
}

//==============================================================================
void GeneratorModel::generatePatch (PatchModel& patch, const juce::MidiFile& chordFile,
                                    const juce::MidiMessageSequence& chordSequence)
{
    // One generation at a time: a pass of the generation thread ends first.
    stopGeneration ("a patch was rendered on its own");
    // The mutex is recursive, so a thread that already holds generationLock can take it again.
    const std::lock_guard<std::recursive_mutex> lock (generationLock);
    // Declared after the lock guard, so the transform is restored before the lock is released.
    const InstanceTransformRestorer restorer (host);
    host.clearStopRequest();
    auto inputs = captureInputs (false);
    inputs.chordFile = chordFile;
    inputs.chordSequence = chordSequence;
    // As in a pass: the plug-in's transform neutral, the settings on every page.
    preparePages (inputs);
    // A failed or aborted render leaves the generated flag as it was.
    if (renderPatch (patch, inputs) && ! patch.isGenerated())
        patch.setGenerated (true, false);
}

bool GeneratorModel::renderPatch (PatchModel& patch, const GenerationInputs& inputs)
{
    // A positive time format means ticks per quarter. Zero or a negative (timecode) format is
    // rejected.
    const int ticksPerQuarter = inputs.chordFile.getTimeFormat();
    if (ticksPerQuarter <= 0)
        return false;

    // Sets loading to 1 for the whole render and puts back the previous value on every return
    // path.
    struct LoadingScope
    {
        explicit LoadingScope (GeneratorHost& m)
            : model (m),
              previous (m.setLoading (1))
        {
        }
        ~LoadingScope() { model.setLoading (previous); }
        GeneratorHost& model;
        int previous;
    } loadingScope (host);

    patch.pitchApplied = false;

    // The tempo is set first because the samples-per-tick value read next depends on it.
    host.setTempo (inputs.bpm);
    const double samplesPerTick = host.getSamplesPerTick();
    const int bar = ticksPerBarOf (inputs.timeSigNumerator, inputs.timeSigDenominator);
    const int last = (int)juce::jlimit (0.0, (double)maxRenderTicks, inputs.chordFile.getLastTimestamp() - 1.0);
    // Rounds up to whole bars. With bar 384, a last timestamp of 1536 gives last 1535 and length
    // 1536. A last timestamp of 1537 gives length 1920. An empty file gives one bar.
    juce::int64 length = bar + last - (last % bar);

    auto chords = inputs.chordSequence;
    chords.sort();

    // Beats: given by the patch, or the longest pattern the patch makes.
    const double speed = inputs.speedModificator > 0.0 && std::isfinite (inputs.speedModificator) ? inputs.speedModificator : 1.0;
    const int given = patch.getNumberOfBeats();
    const int automatic = host.getIntVariable ("alwaysCalculateNumberOfBeatsAutomatically", 0);
    // Applies the patch and takes page 0. The length of the longest active pattern, counted at 96
    // ticks per beat, is rounded up to whole beats. For example, 10 steps of 24 ticks give 240
    // ticks, which is 3 beats, or 4 when a multiple of four is asked for.
    auto calculate = [this, &patch] (bool multipleOfFour)
    {
        patch.applyToPages();
        host.setCurrentPage (0, false);
        juce::int64 longest = 0;
        if (auto* page = host.getCurrentPage())
            for (auto* pattern : page->getAllPatterns())
                if (pattern->isActive() == 1)
                    longest = juce::jmax (longest, (juce::int64)pattern->getLength() * pattern->getNoteLength());
        if (longest < 1)
            return 1;
        auto beats = (int)((longest + 95) / 96);
        if (multipleOfFour)
            beats = (beats + 3) / 4 * 4;
        return beats;
    };
    int beats = 4;
    // The automatic setting overrides the patch's own beat count, and its value 2 rounds up to a
    // multiple of four. Otherwise a count of 1 or more is used as given. A given count of -1 also
    // rounds up, and the fallback is 4 beats.
    if (automatic >= 1 && patch.mayCalculateNumberOfBeats())
        beats = calculate (automatic == 2);
    else if (given >= 1)
        beats = given;
    else if (patch.mayCalculateNumberOfBeats())
        beats = calculate (given == -1);

    // Repeat the progression as far as the beats need, within the longest run.
    const juce::int64 have = juce::jmax ((juce::int64)1, length / 96);
    const juce::int64 need = (juce::int64)juce::jlimit (0.0, (double)maxRenderTicks, (double)beats / speed);
    if (have < need)
    {
        // For example, 16 beats at speed 0.5 need 32 beats. A run of 1536 ticks has 16, so it
        // repeats twice, giving 3072 ticks. The cap keeps the repeated run within maxRenderTicks.
        const juce::int64 repeats = juce::jmin ((need - 1) / have + 1, juce::jmax ((juce::int64)1, maxRenderTicks / length));
        juce::MidiMessageSequence repeated;
        for (juce::int64 i = 0; i < repeats; ++i)
            repeated.addSequence (chords, (double)(i * length));
        chords = repeated;
        length *= repeats;
    }

    // The run may not exceed what one render call can count in samples.
    const auto stepSamples = (juce::int64)samplesPerTick;
    // stepSamples is truncated. When it is zero, the sample count below falls back to one sample
    // per tick.
    if (stepSamples > 0 && stepSamples * length > std::numeric_limits<int>::max())
        length = std::numeric_limits<int>::max() / stepSamples;
    const int runLength = (int)length;
    const int sampleCount = (int)(juce::jmax ((juce::int64)1, stepSamples) * length);

    patch.chordEvents = makeChordEvents (chords, speed);
    // Scaled by the same speed as the chord event times, so both use one time base.
    patch.eventRunLength = (int)((double)runLength * speed);
    patch.eventTicksPerQuarter = ticksPerQuarter;

    patch.applyToPages();

    auto input =
        applyVelocitySetting (makeInputSequence (chords, patch.getInput(), runLength, inputs), patch.getVelocity(), runLength);

    // The engine's input: note-offs one tick early, so that a chord ending where the next begins
    // is released first. A note shorter than one tick would end before it starts and is dropped.
    juce::MidiBuffer engineInput;
    // Each note becomes a note-off at end - 1 and a note-on at start, converted to samples with
    // the unrounded samples-per-tick. A note without a note-off is held to the end of the run.
    for (int i = input.getNumEvents(); --i >= 0;)
    {
        const auto* holder = input.getEventPointer (i);
        const auto& m = holder->message;
        if (! m.isNoteOn (false))
            continue;
        const int start = (int)m.getTimeStamp();
        const int end = holder->noteOffObject != nullptr ? (int)holder->noteOffObject->message.getTimeStamp() : runLength;
        if (end - start < 1)
            continue;
        const auto onSample = (int)((double)start * samplesPerTick);
        const auto offSample = (int)((double)(end - 1) * samplesPerTick);
        engineInput.addEvent (juce::MidiMessage::noteOff (1, m.getNoteNumber(), (juce::uint8)0), offSample);
        engineInput.addEvent (juce::MidiMessage::noteOn (1, m.getNoteNumber(), m.getVelocity()), onSample);
    }

    // The note engine's draws (weighted pattern choice, step probabilities) come from a seed of
    // the patch and the chords, so the same inputs always give the same part.
    host.setRandomSeed ((patch.getName() + "_" + juce::String (inputs.hashCodeForChordsAndScale)).hashCode64());

    host.setTakeName (patch.getName());
    host.setRenderMetre (inputs.timeSigNumerator, inputs.timeSigDenominator);
    host.setOfflineRender (true);
    host.resetPlaybackPosition();
    host.renderPageTake (sampleCount, engineInput, true);
    // Read after the render: a stop requested during the render means the take is incomplete.
    const bool aborted = host.isStopRequested();
    if (! aborted)
        host.addTakeEndMarkers (runLength - 1);
    // The engine reset and the offline flag run on both paths, before the abort check returns.
    host.resetPageEngine();
    host.setOfflineRender (false);

    // A render cut short keeps the previous part.
    if (aborted)
        return false;
    // Only reached when the render was not aborted.
    patch.setMidiFile (host.getTake()); // the part shares the finished take, no copy
    return true;
}

//==============================================================================
juce::MidiMessageSequence GeneratorModel::renderDefaultVoicing (const juce::MidiMessageSequence& chords,
                                                                const juce::MidiFile& chordFile)
{
    stopGeneration ("the chord progression changed");
    const std::lock_guard<std::recursive_mutex> lock (generationLock);
    const InstanceTransformRestorer restorer (host);

    // One page whose only pattern plays every transformed input note at once, held to the end.
    static const juce::String pageContainer = [this]
    {
        PageModel page (host, 42);
        auto* pattern = page.getPattern (0);
        pattern->setFromText ("0|-|-|-");
        pattern->setActive (1, true);
        pattern->setRepeat (-1);
        pattern->setMode (2);
        pattern->setNoteLength (24);
        page.setPatternTriggerType (1);
        const auto xml = host.getLoadSave().writePageXml (page, 0, false);
        // If writing the page XML fails, the script gets an empty container.
        return xml != nullptr ? encodeContainer (LoadSave::toDocumentText (*xml), "lyp1") : juce::String();
    }();

    // A temporary patch that exists only for this call. It does not touch the user's patches.
    PatchModel patch (host, *this);
    patch.setScript ("simple: " + pageContainer);

    // The transformer is cleared while the pages are reset and then set for the render. The
    // restorer puts the instance's own transform back when the function returns.
    host.getInputTransformer()->setFromText ({});
    for (int index = 0; index < host.getNumPages(); ++index)
    {
        auto* page = host.getPage (index);
        if (page == nullptr)
            continue;
        page->setOctShift (0);
        page->setSwing (0.5);
        // Triggered patterns are released only when the swing type actually changes.
        if (page->getSwingType() != 16)
        {
            page->setSwingType (16);
            host.releaseAllTriggeredPatterns();
        }
        // A speed left by the last generation would stretch the chords.
        page->setSpeedModificator (1.0);
        // Every page gets root 0 and scale number 2, and the scale text is refreshed to match.
        page->getScaleModel()->setRootNote (0);
        page->getScaleModel()->setScaleNumber (2);
        page->getScaleModel()->updateText();
    }
    host.getInputTransformer()->setFromText ("0,0,20,0,0,0,0_");

    host.clearStopRequest();
    auto inputs = captureInputs (false);
    inputs.chordFile = chordFile;
    inputs.chordSequence = chords;
    // Speed 1 keeps chord event times and the beat count unscaled, whatever the saved speed is.
    inputs.speedModificator = 1.0;
    if (! renderPatch (patch, inputs))
        return {};
    const auto result = patch.getMidiFile();
    // A take with no tracks yields an empty progression, the same as an aborted render.
    if (result.getNumTracks() == 0)
        return {};
    // The progression keeps notes only: not the render's end markers nor its meta events.
    juce::MidiMessageSequence notes;
    // Only track 0 is read, and every note-on and note-off is kept.
    for (const auto* holder : *result.getTrack (0))
        if (holder->message.isNoteOnOrOff())
            notes.addEvent (holder->message);
    // The copied events lost their pairing, so it is rebuilt before the sequence is returned.
    notes.updateMatchedPairs();
    return notes;
}
