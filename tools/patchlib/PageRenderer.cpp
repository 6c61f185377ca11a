#include "PageRenderer.h"
#include "PartShape.h"

#include "core/MidiFileRecorder.h"
#include "core/PluginModel.h"
#include "harmony/ChordProgressionFileData.h"
#include "harmony/ScaleModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <tuple>
#include <vector>

juce::Array<int> Progression::scalePitchClasses() const
{
    ScaleModel scale;
    scale.setRootNote (scaleRoot);
    scale.setScaleNumber (scaleNumber);
    juce::Array<int> classes;
    for (auto pitch : scale.getScalePitches())
        classes.addIfNotAlreadyThere (((pitch % 12) + 12) % 12);
    return classes;
}

ChordTime& ChordTime::operator+= (const ChordTime& other)
{
    outsideKeyChords += other.outsideKeyChords;
    outsideKeySounding += other.outsideKeySounding;
    inKeyChords += other.inKeyChords;
    inKeySounding += other.inKeySounding;
    noteTicks += other.noteTicks;
    besideBass += other.besideBass;
    return *this;
}

juce::Result loadProgression (const juce::File& file, Progression& progression)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("no file " + file.getFullPathName());
    const auto sections = juce::StringArray::fromTokens (file.loadFileAsString(), "^", "");
    ChordProgressionFileData data;
    readChordProgressionText (data, sections[sections.size() > 1 ? 1 : 0]);
    if (data.sequence.getNumEvents() == 0)
        return juce::Result::fail (file.getFileName() + " holds no chords");

    progression.name = file.getFileNameWithoutExtension();
    progression.chords = data.sequence;
    progression.chords.sort();
    progression.chords.updateMatchedPairs();
    progression.numerator = data.numerator;
    progression.denominator = data.denominator;
    progression.scaleRoot = data.scale.getRootNote();
    progression.scaleNumber = data.scale.getScaleNumber();
    return juce::Result::ok();
}

namespace
{
int ticksPerBar (const Progression& progression)
{
    const double ratio = 4.0 / progression.denominator;
    return (int)(progression.numerator * progression.denominator * 24 * ratio * ratio);
}

/** The longest active pattern of the page in ticks. */
int longestPatternTicks (const PageModel& page)
{
    int longest = 0;
    for (auto* pattern : page.getAllPatterns())
        if (pattern->isActive() == 1)
            longest = juce::jmax (longest, pattern->getLength() * pattern->getNoteLength());
    return longest;
}
/** Stray note-offs and notes that meet a note of the same pitch still sounding on their channel,
    read from the raw events of every track (at one tick, note-offs count before note-ons, and a
    note-off that ends nothing may end a note that starts on the same tick). */
void countLayerFaults (const juce::MidiFile& file, PartStatistics& stats)
{
    auto fault = [&stats] (int tick)
    {
        if (stats.firstLayerFault < 0 || tick < stats.firstLayerFault)
            stats.firstLayerFault = tick;
    };
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        std::map<int, std::vector<const juce::MidiMessage*>> byTick;
        for (auto* event : *file.getTrack (t))
            if (event->message.isNoteOnOrOff())
                byTick[(int)event->message.getTimeStamp()].push_back (&event->message);
        std::map<int, int> sounding; // channel * 128 + note -> notes sounding
        for (const auto& [tick, messages] : byTick)
        {
            std::map<int, int> unmatchedOffs;
            for (const auto* m : messages)
                if (m->isNoteOff())
                {
                    const int key = m->getChannel() * 128 + m->getNoteNumber();
                    if (sounding[key] > 0)
                        --sounding[key];
                    else
                        ++unmatchedOffs[key];
                }
            for (const auto* m : messages)
                if (m->isNoteOn())
                {
                    const int key = m->getChannel() * 128 + m->getNoteNumber();
                    if (unmatchedOffs[key] > 0)
                    {
                        --unmatchedOffs[key]; // a note of no length
                        continue;
                    }
                    if (sounding[key] > 0)
                    {
                        ++stats.layerCollisions;
                        fault (tick);
                    }
                    ++sounding[key];
                }
            for (const auto& [key, count] : unmatchedOffs)
                if (count > 0)
                {
                    juce::ignoreUnused (key);
                    stats.strayNoteOffs += count;
                    fault (tick);
                }
        }
    }
}
} // namespace

void forEachNote (const juce::MidiFile& file,
                  const std::function<void (const juce::MidiMessage& noteOn, int start, int end)>& visit)
{
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence track (*file.getTrack (t));
        track.updateMatchedPairs();
        for (auto* event : track)
            if (event->message.isNoteOn())
            {
                const int start = (int)event->message.getTimeStamp();
                const int end = event->noteOffObject != nullptr ? (int)event->noteOffObject->message.getTimeStamp() : start;
                visit (event->message, start, end);
            }
    }
}

RenderedPart renderPage (PluginModel& model, const juce::String& pageContainer, const Progression& progression,
                         const PageRenderSettings& settings)
{
    const int previousLoading = model.setLoading (1);
    model.updateTempo (false);
    model.getInputTransformer()->setFromText ({});

    auto& page = *model.getPage (0);
    page.setOctShift (settings.octave);
    page.setSwing (0.5);
    page.setSwingType (16);
    page.setSpeedModificator (settings.speed);
    page.getScaleModel()->setRootNote (progression.scaleRoot);
    page.getScaleModel()->setScaleNumber (progression.scaleNumber);
    page.getScaleModel()->updateText();
    model.getLoadSave().pasteContainerText (page, pageContainer, false);
    if (settings.firstPatternText.isNotEmpty())
        if (auto* target = page.getActivePattern (1))
            target->setFromText (settings.firstPatternText);
    model.setCurrentPage (0, false);

    // The run covers the progression's whole bars, repeated until it holds the longest pattern.
    const int bar = ticksPerBar (progression);
    const int lastTick = juce::jmax ((int)progression.chords.getEndTime() - 1, 0);
    int length = bar + lastTick - lastTick % bar;
    const int longest = longestPatternTicks (page);
    const int beats = longest >= 1 ? (longest + 95) / 96 : 1;
    const int have = length / 96, need = (int)(beats / settings.speed);

    RenderedPart part;
    part.chords = progression.chords;
    part.speed = settings.speed;
    if (have > 0 && have < need)
    {
        const int copies = (need - 1) / have + 1;
        for (int copy = 1; copy < copies; ++copy)
            part.chords.addSequence (progression.chords, copy * length);
        length *= copies;
    }
    part.chords.sort();
    part.chords.updateMatchedPairs();
    part.lengthTicks = length;

    // Engine input: note-ons at their tick, note-offs one tick earlier, events of one sample in
    // reverse order (they are added from the last to the first).
    const double samplesPerTick = model.getSamplesPerTick();
    juce::MidiBuffer input;
    for (int i = part.chords.getNumEvents(); --i >= 0;)
    {
        const auto& message = part.chords.getEventPointer (i)->message;
        const double time = message.getTimeStamp();
        if (message.isNoteOn())
            input.addEvent (juce::MidiMessage::noteOn (1, message.getNoteNumber(), (juce::uint8)settings.velocity),
                            (int)(time * samplesPerTick));
        else if (message.isNoteOff())
            input.addEvent (juce::MidiMessage::noteOff (1, message.getNoteNumber()), (int)((time - 1.0) * samplesPerTick));
    }

    auto& recorder = model.getMidiFileRecorder();
    recorder.setExportName (progression.name);
    model.setRandomSeed (settings.seed);
    model.setRenderMetre (progression.numerator, progression.denominator);
    model.setOfflineRender (true);
    model.resetPlaybackPosition();
    model.renderPageTake ((int)samplesPerTick * length, input, true);
    recorder.addEndMarkers (length - 1);
    model.resetPageEngine();
    model.setOfflineRender (false);
    model.setLoading (previousLoading);

    part.file = recorder.getMidiFile();
    return part;
}

PartStatistics analysePart (const RenderedPart& part, const Progression& progression, const HeldChordNotes* heldChordNotes)
{
    PartStatistics stats;
    stats.lengthTicks = part.lengthTicks;

    struct Note
    {
        int note, start, end, velocity;
    };
    std::vector<Note> notes;
    forEachNote (part.file,
                 [&] (const juce::MidiMessage& noteOn, int start, int end)
                 {
                     notes.push_back ({ noteOn.getNoteNumber(), start, end, noteOn.getVelocity() });
                     if (noteOn.getRawDataSize() < 2 || noteOn.getRawData()[1] > 127)
                         stats.notesInRange = false;
                 });
    stats.notes = (int)notes.size();
    countLayerFaults (part.file, stats);
    if (notes.empty())
        return stats;

    // Chords: the notes sounding at a tick; onsets: the ticks at which a chord starts.
    std::set<int> onsets;
    for (auto* event : part.chords)
        if (event->message.isNoteOn())
            onsets.insert ((int)event->message.getTimeStamp());
    auto chordAt = [&part] (int tick)
    {
        std::set<int> classes;
        for (auto* event : part.chords)
            if (event->message.isNoteOn() && event->message.getTimeStamp() <= tick && event->noteOffObject != nullptr
                && event->noteOffObject->message.getTimeStamp() > tick)
                classes.insert (event->message.getNoteNumber() % 12);
        return classes;
    };

    const auto scale = progression.scalePitchClasses();
    int inScale = 0, inChord = 0, inScaleOrChord = 0;
    stats.lowest = 127;
    std::map<int, int> deltas; // tick -> change of the number of sounding notes
    for (const auto& n : notes)
    {
        stats.lowest = juce::jmin (stats.lowest, n.note);
        stats.highest = juce::jmax (stats.highest, n.note);
        stats.lowestVelocity = juce::jmin (stats.lowestVelocity, n.velocity);
        stats.highestVelocity = juce::jmax (stats.highestVelocity, n.velocity);
        const bool scaleNote = scale.contains (n.note % 12);
        const bool chordNote = chordAt (n.start).count (n.note % 12) != 0;
        inScale += scaleNote ? 1 : 0;
        inChord += chordNote ? 1 : 0;
        inScaleOrChord += scaleNote || chordNote ? 1 : 0;
        deltas[n.start] += 1;
        deltas[n.end] -= 1;
    }

    // At each chord onset: the first notes that start within a beat, and the notes held into it.
    int firstNotes = 0, firstTones = 0;
    for (auto onset : onsets)
    {
        const auto chord = chordAt (onset);
        int first = onset + 96;
        for (const auto& n : notes)
            if (n.start >= onset && n.start < first)
                first = n.start;
        if (first < onset + 96)
        {
            ++stats.changesHit;
            bool miss = false;
            for (const auto& n : notes)
                if (n.start == first)
                {
                    ++firstNotes;
                    const bool tone = chord.count (n.note % 12) != 0;
                    firstTones += tone ? 1 : 0;
                    miss = miss || ! tone;
                }
            if (miss)
            {
                ++stats.changeMisses;
                if (stats.firstChangeMiss < 0)
                    stats.firstChangeMiss = onset;
            }
        }
        for (const auto& n : notes)
            if (n.start < onset && n.end > onset + 12 && chord.count (n.note % 12) == 0)
                ++stats.heldClashes;
    }
    // Leaps at the chord changes after the first chord, voice by voice. A part of one voice (no
    // onset with two notes) leaps from its last note before the change to its first one after it;
    // in a part of several voices (chords, two hands, layers) each note of the first onset after
    // the change goes to the nearest of the notes of the last onset before it, of those that
    // started in the beat before it and of those still sounding at it, so that a hand, a layer or
    // a chord voice is measured against itself. With the notes held over the change (what the
    // part plays there had the chord before stayed), each note is measured against the nearest of
    // those at its tick instead. The bass voice of a part of several voices (its notes below the
    // chord's upper notes, as a left hand or a bass layer plays them) follows the bass line and is
    // not judged: the first onset after the change and the last one before it with another note
    // count.
    const int bar = ticksPerBar (progression);
    std::map<int, int> notesAtOnset;
    for (const auto& n : notes)
        ++notesAtOnset[n.start];
    bool oneVoice = true;
    for (const auto& [start, count] : notesAtOnset)
        oneVoice = oneVoice && count == 1;
    // The notes of an onset that are not the bass voice: in a part of several voices, the notes
    // below the second note of the chord sounding then are the bass line (a left hand, a bass layer).
    auto upperNotes = [&] (int tick)
    {
        std::vector<int> input; // the chord's notes, low to high
        for (auto* event : part.chords)
            if (event->message.isNoteOn() && event->message.getTimeStamp() <= tick && event->noteOffObject != nullptr
                && event->noteOffObject->message.getTimeStamp() > tick)
                input.push_back (event->message.getNoteNumber());
        std::sort (input.begin(), input.end());
        std::vector<int> upper;
        for (const auto& n : notes)
            if (n.start == tick && (oneVoice || input.size() < 2 || n.note >= input[1]))
                upper.push_back (n.note);
        return upper;
    };
    for (auto onset : onsets)
    {
        if (onset == *onsets.begin())
            continue;
        // The first onset after the change (a first note within a beat, the first one above the
        // bass within a bar) and the last one before it (within a bar) that hold more than the
        // bass voice.
        std::vector<int> judged;
        int judgedTick = -1;
        const auto first = notesAtOnset.lower_bound (onset);
        if (first == notesAtOnset.end() || first->first >= onset + 96)
            continue;
        for (auto it = first; it != notesAtOnset.end() && it->first < onset + bar && judged.empty(); ++it)
        {
            judged = upperNotes (it->first);
            judgedTick = it->first;
        }
        int before = -1;
        for (auto it = std::make_reverse_iterator (notesAtOnset.lower_bound (onset));
             it != notesAtOnset.rend() && it->first >= onset - bar && before < 0; ++it)
            if (! upperNotes (it->first).empty())
                before = it->first;
        if (judged.empty() || before < 0)
            continue;
        auto earlier = [&] (const Note& previous)
        {
            if (previous.start == before)
                return true;
            if (oneVoice)
                return false;
            return previous.start < onset
                   && (previous.start >= onset - 96 || (previous.start >= onset - bar && previous.end >= onset));
        };
        // Each new note against the nearest of the notes the part plays at its tick had the chord
        // before stayed, when they are known, else against the nearest of those before the change.
        const std::vector<int>* held = nullptr;
        if (heldChordNotes != nullptr)
            if (const auto found = heldChordNotes->find (judgedTick); found != heldChordNotes->end())
                held = &found->second;
        int leap = 0, from = -1, to = -1;
        for (auto next : judged)
        {
            int nearest = 128, nearestNote = -1;
            auto consider = [&] (int candidate)
            {
                if (std::abs (next - candidate) < nearest)
                    nearest = std::abs (next - candidate), nearestNote = candidate;
            };
            if (held != nullptr)
                for (auto note : *held)
                    consider (note);
            else
                for (const auto& previous : notes)
                    if (earlier (previous))
                        consider (previous.note);
            if (nearest > leap || to < 0)
                leap = nearest, from = nearestNote, to = next;
        }
        ++stats.changeLeaps;
        stats.changeLeapSum += leap;
        if (leap > stats.maxChangeLeap || stats.firstLargestLeap < 0)
        {
            stats.maxChangeLeap = leap;
            stats.firstLargestLeap = onset;
            stats.largestLeapFrom = from;
            stats.largestLeapTo = to;
        }
    }

    // The phrase: each bar's notes relative to the bar, each pitch as what it is in the chord
    // sounding at its start (the chord tone counted up from the bass, or else the scale step above
    // the bass) and the octave it lies in above the bar's first note, so that one figure over
    // other chords is the same bar; then the shortest period over which the bars repeat.
    stats.bars = juce::jmax (1, (part.lengthTicks + bar - 1) / bar);
    auto degreeOf = [&part, &scale] (int note, int tick)
    {
        std::vector<int> chord; // pitch classes, the bass first
        int bass = -1;
        for (auto* event : part.chords)
            if (event->message.isNoteOn() && event->message.getTimeStamp() <= tick && event->noteOffObject != nullptr
                && event->noteOffObject->message.getTimeStamp() > tick)
            {
                const int n = event->message.getNoteNumber();
                bass = bass < 0 ? n : juce::jmin (bass, n);
                chord.push_back (n % 12);
            }
        if (bass < 0)
            return 1000 + note % 12;
        auto above = [bass] (int pitchClass) { return ((pitchClass - bass) % 12 + 12) % 12; };
        std::set<int> tones, steps;
        for (auto pc : chord)
            tones.insert (above (pc));
        for (auto pc : scale)
            steps.insert (above (pc));
        const int interval = above (note);
        if (tones.count (interval) != 0)
            return (int)std::distance (tones.begin(), tones.find (interval));
        if (steps.count (interval) != 0)
            return 100 + (int)std::distance (steps.begin(), steps.find (interval));
        return 200 + interval;
    };
    std::vector<std::vector<std::tuple<int, int, int, int, int>>> barNotes ((size_t)stats.bars);
    std::vector<int> firstOfBar ((size_t)stats.bars, -1), firstStartOfBar ((size_t)stats.bars, bar);
    for (const auto& n : notes)
    {
        const auto b = (size_t)juce::jlimit (0, stats.bars - 1, n.start / bar);
        if (n.start % bar < firstStartOfBar[b] || (n.start % bar == firstStartOfBar[b] && n.note < firstOfBar[b]))
        {
            firstStartOfBar[b] = n.start % bar;
            firstOfBar[b] = n.note;
        }
    }
    for (const auto& n : notes)
    {
        const auto b = (size_t)juce::jlimit (0, stats.bars - 1, n.start / bar);
        const int octave = (int)std::floor ((n.note - firstOfBar[b]) / 12.0);
        barNotes[b].emplace_back (n.start % bar, n.end - n.start, n.velocity, degreeOf (n.note, n.start), octave);
    }
    for (auto& b : barNotes)
        std::sort (b.begin(), b.end());
    stats.phraseBars = stats.bars;
    for (int period = 1; period < stats.bars; ++period)
    {
        bool repeats = true;
        for (int b = 0; b + period < stats.bars && repeats; ++b)
            repeats = barNotes[(size_t)b] == barNotes[(size_t)(b + period)];
        if (repeats)
        {
            stats.phraseBars = period;
            break;
        }
    }

    int sounding = 0;
    for (const auto& [tick, delta] : deltas)
    {
        juce::ignoreUnused (tick);
        sounding += delta;
        stats.maxPolyphony = juce::jmax (stats.maxPolyphony, sounding);
    }

    stats.chordChanges = (int)onsets.size();
    stats.inScale = (double)inScale / (double)notes.size();
    stats.inChord = (double)inChord / (double)notes.size();
    stats.inScaleOrChord = (double)inScaleOrChord / (double)notes.size();
    stats.changeTones = firstNotes > 0 ? (double)firstTones / (double)firstNotes : 1.0;
    measurePartShape (part, progression, stats);
    return stats;
}
