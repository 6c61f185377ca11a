#include "harmony/ChordProgressionModel.h"

#include "base/TextUtilities.h"
#include "base/UserDialogs.h"
#include "harmony/ChordProgressionFileData.h"
#include "harmony/ChordProgressionHost.h"
#include "harmony/ChordVoicing.h"
#include "harmony/CondensedTimeline.h"
#include "harmony/ScaleModel.h"
#include "harmony/TimeSignature.h"

#include <cmath>
#include <vector>

namespace
{
constexpr int ticksPerQuarter = 96;

/** Longer stretches between chord changes are condensed to this for the voicing render; two bars
    of 4/4 keep every usual progression as it is. */
constexpr int maxVoicingSpan = 2 * 4 * ticksPerQuarter;

/** Ticks of one bar; an unusable metre counts as 4/4. */
int barTicksOf (int numerator, int denominator)
{
    if (! isValidMetre (numerator, denominator))
        return 4 * ticksPerQuarter;
    const double ratio = 4.0 / denominator;
    const int ticks = (int)(numerator * denominator * 24 * ratio * ratio);
    return ticks > 0 ? ticks : 4 * ticksPerQuarter;
}

juce::Array<int> sortedNotes (juce::Array<int> notes)
{
    notes.sort();
    return notes;
}

/** Chord times and their notes: a note held when a chord starts belongs to it; a note-off at a
    chord's time removes the note from that chord. snap maps an event's tick to its chord time.

    With a grid (gridTicks above 0) two more rules read played chords the way they are meant:
    a note released where it was struck (a stab shorter than the grid) stays in its chord, which
    then lasts to the next chord, unless another note is struck there after its release; and a
    note carried over from an earlier chord that ends within one grid step after a chord starts,
    before the next chord, is the earlier chord's late release (legato playing), not a note of
    that chord. */
struct ChordGrouping
{
    std::map<int, juce::Array<int>> chords;
    juce::Array<int> times;
    bool anyNoteOn = false;
    int gridTicks = 0;

    template <typename Snap> void add (const juce::MidiMessageSequence& sequence, Snap snap)
    {
        juce::Array<int> held;
        std::map<int, int> struckAt; // held note -> the chord time it was struck at
        struct Release
        {
            int note, struck, released;
        };
        std::vector<Release> releases;
        std::map<int, juce::Array<int>> releasedStabs; // chord time -> short notes released there

        for (const auto* holder : sequence)
        {
            const auto& m = holder->message;
            const int s = snap ((int)m.getTimeStamp());
            if (m.isNoteOn())
            {
                anyNoteOn = true;
                const int note = m.getNoteNumber();
                held.addIfNotAlreadyThere (note);
                struckAt[note] = s;
                auto found = chords.find (s);
                if (found == chords.end())
                {
                    chords[s] = held;
                    times.add (s);
                }
                else
                {
                    // Short notes released before this one was struck were not meant with it.
                    if (auto stabs = releasedStabs.find (s); stabs != releasedStabs.end())
                    {
                        for (auto stab : stabs->second)
                            if (stab != note)
                                found->second.removeAllInstancesOf (stab);
                        releasedStabs.erase (stabs);
                    }
                    found->second.addIfNotAlreadyThere (note);
                }
            }
            else if (m.isNoteOff())
            {
                const int note = m.getNoteNumber();
                const auto struck = struckAt.find (note);
                const bool tracked = gridTicks > 0 && held.contains (note) && struck != struckAt.end();
                const bool ownChord = tracked && struck->second == s;
                if (tracked && struck->second < s)
                    releases.push_back ({ note, struck->second, s });
                if (ownChord)
                    releasedStabs[s].add (note);
                held.removeAllInstancesOf (note);
                struckAt.erase (note);
                auto found = chords.find (s);
                if (found != chords.end() && ! ownChord)
                    found->second.removeAllInstancesOf (note);
            }
        }

        for (const auto& r : releases)
        {
            // The last chord started after the note was struck and before its release.
            auto chord = chords.lower_bound (r.released);
            if (chord == chords.begin())
                continue;
            --chord;
            if (chord->first <= r.struck || r.released - chord->first > gridTicks)
                continue;
            const auto next = std::next (chord);
            if (next != chords.end() && next->first <= r.released)
                continue;
            chord->second.removeAllInstancesOf (r.note);
        }
    }

    /** Sorted chord times without those repeating their predecessor's chord. */
    juce::Array<int> distinctTimes()
    {
        times.sort();
        juce::Array<int> kept;
        for (int i = 0; i < times.size(); ++i)
            if (i == 0 || sortedNotes (chords[times[i - 1]]) != sortedNotes (chords[times[i]]))
                kept.add (times[i]);
        return kept;
    }
};
} // namespace

ChordProgressionModel::ChordProgressionModel (ChordProgressionHost& owner)
    : host (owner)
{
    currentMidiFile.clear();
    originalMidiFile.clear();

    const auto actions = host.getStringVariable ("chordTransformActions", {});
    if (actions.isNotEmpty())
    {
        for (auto piece : juce::StringArray::fromTokens (actions, ";", ""))
        {
            piece = piece.removeCharacters ("\n");
            if (piece.containsChar ('='))
                chordTransformActions[piece.upToFirstOccurrenceOf ("=", false, false).trim()] =
                    piece.fromFirstOccurrenceOf ("=", false, false).trim();
        }
    }

    generatorDefinitions.loadFromSettings ([this] (const juce::String& name) { return host.getStringVariable (name, {}); });
}

ChordProgressionModel::~ChordProgressionModel() = default;

void ChordProgressionModel::sendGuarded (const juce::String& message)
{
    if (host.isNotifying())
        sendActionMessage (message);
}

//==============================================================================
juce::String ChordProgressionModel::toCpsText() const
{
    ChordProgressionFileData original, current;
    for (auto* data : { &original, &current })
    {
        data->bpm = host.getBpm();
        data->numerator = timeSignatureNumerator;
        data->denominator = timeSignatureDenominator;
        data->ticksPerQuarter = ticksPerQuarter;
        data->scale.setRootNote (host.getScaleModel().getRootNote());
        data->scale.setScaleNumber (host.getScaleModel().getScaleNumber());
    }
    original.sequence = originalSequence;
    current.sequence = currentSequence;
    return writeChordProgressionText (original).trim() + "^" + writeChordProgressionText (current).trim();
}

bool ChordProgressionModel::setFromCpsText (const juce::String& text, bool updateHashOnly)
{
    if (text.isEmpty())
        return false;

    const auto parts = splitToStringArray (cleanChordProgressionText (text), "^", false);
    if (parts.size() < 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return false;

    infoTexts.clear();
    timeSignatureNumerator = 4;
    timeSignatureDenominator = 4;

    ChordProgressionFileData original, current;
    readChordProgressionText (original, parts[0]);
    readChordProgressionText (current, parts[1]);

    // The metre the patches are made in is that of the voiced section; a text without one, or
    // with one no progression can be in, is in 4/4.
    setTimeSignature (current.numerator, current.denominator);

    // Text from outside may hold notes that never end or end before they start: only notes
    // of positive length are taken. A scale number the table does not know leaves the scale.
    originalSequence = pairedNotes (original.sequence);
    currentSequence = pairedNotes (current.sequence);
    fillFile (originalMidiFile, originalSequence);
    fillFile (currentMidiFile, currentSequence);

    if (original.scaleIsKnown)
    {
        host.getScaleModel().setRootNote (original.scale.getRootNote());
        host.getScaleModel().setScaleNumber (original.scale.getScaleNumber());
    }

    if (updateHashOnly)
    {
        updateChordsAndScaleHash();
        notifyTransformedIsOK();
    }
    else
    {
        handOverCurrent();
        sendGuarded ("cpmChordProgressionUpdate");
        sendGuarded ("cpmChordProgressionAvailable");
    }
    return true;
}

int ChordProgressionModel::getTicksPerBar() const noexcept
{
    return barTicksOf (timeSignatureNumerator, timeSignatureDenominator);
}

juce::MidiFile ChordProgressionModel::getCurrentSequence() const
{
    if ((timeSignatureNumerator == 4 && timeSignatureDenominator == 4) || currentMidiFile.getNumTracks() == 0)
        return currentMidiFile;

    // A file without a time signature is in 4/4: any other metre travels with the notes.
    juce::MidiMessageSequence track (*currentMidiFile.getTrack (0));
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (timeSignatureNumerator, timeSignatureDenominator), 0.0);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (currentMidiFile.getTimeFormat());
    file.addTrack (track);
    return file;
}

void ChordProgressionModel::setTimeSignature (int numerator, int denominator)
{
    const bool usable = isValidMetre (numerator, denominator);
    timeSignatureNumerator = usable ? numerator : 4;
    timeSignatureDenominator = usable ? denominator : 4;
}

//==============================================================================
juce::MidiMessageSequence ChordProgressionModel::normaliseProgression (juce::MidiMessageSequence sequence, double grid) const
{
    const int gridTicks = juce::jmax (1, (int)(grid * ticksPerQuarter));
    sequence.sort();
    sequence.updateMatchedPairs();

    const int barTicks = barTicksOf (timeSignatureNumerator, timeSignatureDenominator);
    const int count = sequence.getNumEvents();
    const int last = count > 0 ? juce::jmax (0, (int)sequence.getEventTime (count - 1)) : 0;
    const int end = (last - ticksPerQuarter) - ((last - ticksPerQuarter) % barTicks) + barTicks;

    int first = last;
    ChordGrouping grouping;
    grouping.gridTicks = gridTicks;
    grouping.add (sequence,
                  [&] (int t)
                  {
                      t = juce::jmax (0, t);
                      const int below = gridTicks * (t / gridTicks);
                      const int above = below + gridTicks;
                      const int s = std::abs (below - t) < std::abs (above - t) ? below : above;
                      first = juce::jmin (first, s);
                      return s;
                  });

    if (! grouping.anyNoteOn)
        return sequence;

    const auto times = grouping.distinctTimes();
    const int offset = first / ticksPerQuarter * ticksPerQuarter;

    juce::MidiMessageSequence result;
    for (int i = 0; i < times.size(); ++i)
    {
        const int g = times[i];
        const int start = g == first ? 0 : g;
        // The last chord lasts to the end; one starting at or past the end (its notes never end,
        // or it starts within a quarter after the closing bar line) lasts to its next bar line.
        int stop = i + 1 < times.size() ? times[i + 1] : end;
        if (i + 1 == times.size() && g >= end)
            stop = g - g % barTicks + barTicks;
        if (stop <= start)
            continue;

        for (auto note : grouping.chords[g])
        {
            result.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), juce::jmax (start - offset, 0));
            result.addEvent (juce::MidiMessage::noteOff (1, note), juce::jmax (stop - offset, 0));
        }
    }
    result.updateMatchedPairs();
    return result;
}

void ChordProgressionModel::applyNewProgression()
{
    infoTexts.clear();
    infoTexts.addArray (importInfoTexts);
    importInfoTexts.clear();
    currentMidiFile = originalMidiFile;
    currentSequence = raiseToTopOctaves (originalSequence);

    int chordCount = 0, bassChordCount = 0, averageBass = bassTargetNote;
    analyseChordBass (currentSequence, chordCount, bassChordCount, averageBass);

    if (bassChordCount == 0 && chordCount > 0)
    {
        // The voicing renders on the pages a background generation also uses: stop it first.
        host.stopGeneration ("the chord progression changed");
        // The render works tick by tick: long chords and gaps are condensed for it, so that its
        // cost follows the number of chords, not the length of the progression.
        const CondensedTimeline timeline (currentSequence, maxVoicingSpan);
        auto chords = timeline.condense (currentSequence);
        auto unraised = timeline.condense (originalSequence);
        juce::MidiFile chordFile;
        fillFile (chordFile, unraised);
        const auto& renderFile = timeline.isIdentity() ? currentMidiFile : chordFile;
        const auto rendered = timeline.expand (host.renderDefaultVoicing (chords, renderFile));
        if (rendered.getNumEvents() > 0)
        {
            currentSequence = rendered;
            infoTexts.add ("Added dedicated bass notes.");
        }
    }
    else if (bassChordCount < chordCount)
    {
        bool added = false;
        currentSequence = addDedicatedBassNotes (currentSequence, averageBass, &added);
        if (added)
            infoTexts.add ("Added bass notes to some chords.");
    }

    currentSequence = adjustOctaveByBassSpacing (moveBassNotesTowardTarget (currentSequence, bassTargetNote));
    // The octave placement above is common to all chords: one chord whose notes lie close together
    // (or that the completion left without a low bass) can keep every other chord far up or down.
    // Chords whose bass the voicing made are then placed one by one; a progression that brought
    // a bass for every chord keeps its own voicing.
    if (bassChordCount < chordCount)
        currentSequence = placeChordsInRegisters (currentSequence);
    fillFile (currentMidiFile, currentSequence);
    handOverCurrent();
    sendGuarded ("cpmChordProgressionUpdate");
}

void ChordProgressionModel::copyOriginalToCurrent()
{
    infoTexts.clear();
    currentMidiFile = originalMidiFile;
    currentSequence = originalSequence;
    handOverCurrent();
    sendGuarded ("cpmChordProgressionUpdate");
}

void ChordProgressionModel::fitScaleToProgression()
{
    const auto names = findFittingScaleNames();
    if (names.isEmpty())
    {
        if (auto* dialogs = getDialogs())
            dialogs->showMessage ("Warning", "It was not possible to calculate a fitting scale. Please choose a scale manually.");
        return;
    }
    host.getScaleModel().setFromDisplayName (names[0]);
}

juce::StringArray ChordProgressionModel::findFittingScaleNames (const juce::MidiMessageSequence* sequence) const
{
    ChordGrouping grouping;
    grouping.add (sequence != nullptr ? *sequence : originalSequence, [] (int t) { return t; });
    if (! grouping.anyNoteOn)
        return {};

    const auto times = grouping.distinctTimes();
    juce::Array<juce::Array<int>> chords;
    for (auto t : times)
        chords.add (grouping.chords[t]);

    return host.getScaleModel().findFittingScales (times, chords);
}

void ChordProgressionModel::setExampleProgression()
{
    timeSignatureNumerator = 4;
    timeSignatureDenominator = 4;

    struct Note
    {
        int note, on, off;
    };
    static const Note notes[] = { { 36, 96, 383 },    { 48, 96, 383 },   { 52, 96, 383 },    { 55, 96, 383 },
                                  { 45, 384, 767 },   { 57, 384, 1151 }, { 60, 384, 1151 },  { 64, 384, 767 },
                                  { 41, 768, 1151 },  { 53, 768, 1151 }, { 43, 1152, 1535 }, { 55, 1152, 1535 },
                                  { 59, 1152, 1535 }, { 62, 1152, 1535 } };

    juce::MidiMessageSequence example;
    for (const auto& n : notes)
    {
        example.addEvent (juce::MidiMessage::noteOn (1, n.note, (juce::uint8)100), n.on);
        example.addEvent (juce::MidiMessage::noteOff (1, n.note), n.off);
    }
    example.updateMatchedPairs();

    setOriginal (normaliseProgression (example, 0.5));
    fitScaleToProgression();
    copyOriginalToCurrent();
    notifyAvailable();
}

void ChordProgressionModel::notifyAvailable()
{
    sendGuarded ("cpmChordProgressionAvailable");
}

void ChordProgressionModel::notifyTransformedIsOK()
{
    sendGuarded ("cpmTransformedChordProgressionIsOK");
}

void ChordProgressionModel::clear()
{
    currentSequence.clear();
    originalSequence.clear();
    for (auto* file : { &currentMidiFile, &originalMidiFile })
    {
        file->clear();
        file->setTicksPerQuarterNote (ticksPerQuarter);
    }
    timeSignatureNumerator = 4;
    timeSignatureDenominator = 4;
    sendGuarded ("cpmInit");
}

//==============================================================================
std::unique_ptr<juce::XmlElement> ChordProgressionModel::createXml() const
{
    const auto section = [this] (const juce::MidiMessageSequence& sequence)
    {
        ChordProgressionFileData data;
        data.bpm = host.getBpm();
        data.numerator = timeSignatureNumerator;
        data.denominator = timeSignatureDenominator;
        data.sequence = sequence;
        return writeChordProgressionText (data);
    };

    auto xml = std::make_unique<juce::XmlElement> ("chordProgression");
    xml->setAttribute ("midiFile", section (currentSequence));
    xml->setAttribute ("originalMidiFile", section (originalSequence));
    return xml;
}

void ChordProgressionModel::setFromXml (const juce::XmlElement& xml)
{
    if (! xml.getTagName().equalsIgnoreCase ("chordProgression"))
        return;

    currentSequence.clear();
    originalSequence.clear();
    timeSignatureNumerator = 4;
    timeSignatureDenominator = 4;

    // The metre is that of the voiced section ("midiFile"), or of the original one when the
    // state holds only that; none, or one no progression can be in, gives 4/4.
    bool metreRead = false;
    for (const auto& [attribute, target] : { std::pair<const char*, juce::MidiMessageSequence*>{ "midiFile", &currentSequence },
                                             { "originalMidiFile", &originalSequence } })
    {
        if (xml.hasAttribute (attribute))
        {
            ChordProgressionFileData data;
            readChordProgressionText (data, xml.getStringAttribute (attribute));
            *target = pairedNotes (data.sequence);
            if (! metreRead)
                setTimeSignature (data.numerator, data.denominator);
            metreRead = true;
        }
    }

    fillFile (currentMidiFile, currentSequence);
    fillFile (originalMidiFile, originalSequence);
    sendGuarded ("cpmSetModelFromXml");
}

void ChordProgressionModel::updateChordsAndScaleHash()
{
    const int raw = toCpsText().hashCode();
    // The absolute value; the one value without a positive counterpart stays as it is.
    const int h = raw < 0 ? (int)(0u - (juce::uint32)raw) : raw;
    host.setHashCodeForChordsAndScale (h);
}

bool ChordProgressionModel::isModified() const
{
    return toCpsText() != snapshotText;
}

void ChordProgressionModel::storeSnapshot (bool clearIt)
{
    snapshotText = clearIt ? juce::String() : toCpsText();
}

//==============================================================================
UserDialogs* ChordProgressionModel::getDialogs() const
{
    return host.getUserDialogs();
}

void ChordProgressionModel::showError (const juce::String& text) const
{
    if (auto* dialogs = getDialogs())
        dialogs->showWarning ("Error", text);
}

void ChordProgressionModel::showAttention (const juce::String& title, const juce::String& text) const
{
    if (auto* dialogs = getDialogs())
        dialogs->showMessage (title, text);
}

void ChordProgressionModel::handOverCurrent()
{
    host.playProgression (getCurrentSequence());
}

void ChordProgressionModel::setOriginal (const juce::MidiMessageSequence& sequence)
{
    originalSequence = sequence;
    fillFile (originalMidiFile, originalSequence);
}

void ChordProgressionModel::fillFile (juce::MidiFile& file, juce::MidiMessageSequence& sequence)
{
    file.clear();
    file.setTicksPerQuarterNote (ticksPerQuarter);
    sequence.updateMatchedPairs();
    file.addTrack (sequence);
}
