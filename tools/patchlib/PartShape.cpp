#include "PartShape.h"

#include "harmony/ChordShapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace
{
struct ShapeNote
{
    int note, start, end, velocity;
};

int ticksPerBarOf (const Progression& progression)
{
    const double ratio = 4.0 / progression.denominator;
    return juce::jmax (1, (int)(progression.numerator * progression.denominator * 24 * ratio * ratio));
}

/** Whether a time in ticks lies on a grid of the given step (within a hundredth of a tick). */
bool onGrid (double ticks, double step)
{
    double rest = std::fmod (ticks, step);
    if (rest < 0.0)
        rest += step;
    return rest < 0.01 || step - rest < 0.01;
}

/** One chord of the run: where it sounds and its notes, ascending. */
struct ShapeChord
{
    int start = 0, end = 0;
    std::vector<int> notes;
};

std::vector<ShapeChord> chordsOfRun (const juce::MidiMessageSequence& chords)
{
    std::map<int, ShapeChord> byStart;
    for (auto* event : chords)
        if (event->message.isNoteOn())
        {
            const int start = (int)event->message.getTimeStamp();
            auto& chord = byStart[start];
            chord.start = start;
            chord.end = juce::jmax (chord.end,
                                    event->noteOffObject != nullptr ? (int)event->noteOffObject->message.getTimeStamp() : start);
            chord.notes.insert (std::upper_bound (chord.notes.begin(), chord.notes.end(), event->message.getNoteNumber()),
                                event->message.getNoteNumber());
        }
    std::vector<ShapeChord> result;
    for (const auto& [start, chord] : byStart)
        result.push_back (chord);
    return result;
}

/** Whether the pitch class is none of the chord's but a semitone from one of them. */
bool rubsAgainst (int pitchClass, const std::set<int>& chordClasses)
{
    return chordClasses.count (pitchClass) == 0
           && (chordClasses.count ((pitchClass + 1) % 12) != 0 || chordClasses.count ((pitchClass + 11) % 12) != 0);
}

/** 1 for a chord whose bass is the root a bass line builds on (bassLineRootPitchClass), -1 for one
    with another tone in the bass, 0 for a chord that names no root. */
int rootPositionOf (const std::vector<int>& notes)
{
    juce::Array<int> chord;
    for (auto note : notes)
        chord.add (note);
    const int root = bassLineRootPitchClass (chord);
    if (root < 0 || notes.empty())
        return 0;
    return root == notes.front() % 12 ? 1 : -1;
}

/** What the notes do under one chord of the run (ChordTime): the ticks in which at least one of
    them sounds, the ticks they sound summed over the notes, and those of a note a semitone from the
    chord's bass that is none of its tones. */
void addChordTime (const ShapeChord& chord, const std::set<int>& classes, bool outsideKey, const std::vector<ShapeNote>& notes,
                   ChordTime& time)
{
    if (chord.notes.empty() || chord.end <= chord.start)
        return;
    const int bass = chord.notes.front() % 12;
    std::vector<std::pair<int, int>> spans;
    for (const auto& n : notes)
    {
        const int from = juce::jmax (n.start, chord.start), to = juce::jmin (n.end, chord.end);
        if (to <= from)
            continue;
        spans.emplace_back (from, to);
        time.noteTicks += to - from;
        const int pc = n.note % 12;
        const bool besideBass = classes.count (pc) == 0 && (pc == (bass + 1) % 12 || pc == (bass + 11) % 12);
        time.besideBass += besideBass ? to - from : 0;
    }
    std::sort (spans.begin(), spans.end());
    int sounding = 0, coveredTo = chord.start;
    for (const auto& [from, to] : spans)
    {
        sounding += juce::jmax (0, to - juce::jmax (from, coveredTo));
        coveredTo = juce::jmax (coveredTo, to);
    }
    (outsideKey ? time.outsideKeyChords : time.inKeyChords) += chord.end - chord.start;
    (outsideKey ? time.outsideKeySounding : time.inKeySounding) += sounding;
}

/** The notes starting in [from, to) as text: each note's start after from and its length (both
    in the patch's own ticks) and its pitch above the lowest note of the first onset there; the
    number of onsets (distinct starts) goes to onsetCount. */
juce::String windowText (const std::vector<ShapeNote>& notes, int from, int to, double speed, int& onsetCount)
{
    juce::StringArray items;
    int reference = -1, lastStart = -1;
    onsetCount = 0;
    for (const auto& n : notes)
        if (n.start >= from && n.start < to)
        {
            if (reference < 0)
                reference = n.note;
            onsetCount += n.start != lastStart ? 1 : 0;
            lastStart = n.start;
            items.add (juce::String (juce::roundToInt ((n.start - from) * speed)) + ":"
                       + juce::String (juce::roundToInt ((n.end - n.start) * speed)) + ":" + juce::String (n.note - reference));
        }
    return items.joinIntoString (" ");
}
} // namespace

void measurePartShape (const RenderedPart& part, const Progression& progression, PartStatistics& stats)
{
    std::vector<ShapeNote> notes;
    forEachNote (part.file,
                 [&notes] (const juce::MidiMessage& noteOn, int start, int end) {
                     notes.push_back ({ noteOn.getNoteNumber(), start, end, noteOn.getVelocity() });
                 });
    if (notes.empty())
        return;
    // By start, the lowest note of an onset first.
    std::sort (notes.begin(), notes.end(),
               [] (const ShapeNote& a, const ShapeNote& b) { return a.start != b.start ? a.start < b.start : a.note < b.note; });
    const double speed = part.speed > 0.0 ? part.speed : 1.0;

    std::set<int> chordOnsets;
    for (auto* event : part.chords)
        if (event->message.isNoteOn())
            chordOnsets.insert ((int)event->message.getTimeStamp());
    auto chordAt = [&part] (int tick)
    {
        std::set<int> classes;
        for (auto* event : part.chords)
            if (event->message.isNoteOn() && event->message.getTimeStamp() <= tick && event->noteOffObject != nullptr
                && event->noteOffObject->message.getTimeStamp() > tick)
                classes.insert (event->message.getNoteNumber() % 12);
        return classes;
    };

    // The onsets, each with its notes from low to high. Notes that start within a few ticks of an
    // onset belong to it: a strummed chord is one onset.
    constexpr int strumTicks = 4;
    std::map<int, std::vector<int>> onsets;
    std::map<int, int> onsetVelocity;
    int onset = -strumTicks;
    for (const auto& n : notes)
    {
        if (n.start - onset >= strumTicks)
            onset = n.start;
        auto& atOnset = onsets[onset];
        atOnset.insert (std::upper_bound (atOnset.begin(), atOnset.end(), n.note), n.note);
        onsetVelocity[onset] = juce::jmax (onsetVelocity[onset], n.velocity);
    }
    stats.onsets = (int)onsets.size();
    bool oneVoice = true;
    for (const auto& [tick, atOnset] : onsets)
        oneVoice = oneVoice && atOnset.size() == 1;

    // The line inside each chord: the highest note of each onset from one chord onset to the next,
    // and from one bar of the patch's own 4/4 time to the next, where its figure starts again (in
    // 3/4 or 6/8 a chord of a bar ends a beat before the figure's bar, or spans its bar line).
    std::set<int> boundSet (chordOnsets.begin(), chordOnsets.end());
    const int lineEnd = juce::jmax (part.lengthTicks, onsets.rbegin()->first + 1);
    const double ownBar = 384.0 / speed;
    for (int b = 0; b * ownBar < lineEnd; ++b)
        boundSet.insert (juce::roundToInt (b * ownBar));
    std::vector<int> bounds (boundSet.begin(), boundSet.end());
    bounds.push_back (lineEnd);
    for (size_t segment = 0; segment + 1 < bounds.size(); ++segment)
    {
        int up = 0, down = 0, previous = -1;
        for (auto it = onsets.lower_bound (bounds[segment]); it != onsets.end() && it->first < bounds[segment + 1]; ++it)
        {
            const int top = it->second.back();
            if (previous >= 0)
                (top > previous ? up : down) += top != previous ? 1 : 0;
            previous = top;
        }
        if (up + down < 2)
            continue;
        ++stats.lineSegments;
        stats.risingSegments += up > down ? 1 : 0;
        stats.fallingSegments += down > up ? 1 : 0;
    }

    // Notes a semitone from a tone of the chord they start on, none of its tones themselves.
    for (const auto& n : notes)
    {
        const auto chord = chordAt (n.start);
        const int pc = n.note % 12;
        if (! chord.empty() && chord.count (pc) == 0 && (chord.count ((pc + 1) % 12) != 0 || chord.count ((pc + 11) % 12) != 0))
            ++stats.semitoneClashes;
    }

    // The same over inverted chords and over chords in root position; and the time the notes rub
    // against chords from outside the key while they sound.
    const auto runChords = chordsOfRun (part.chords);
    const auto scale = progression.scalePitchClasses();
    for (const auto& chord : runChords)
    {
        std::set<int> classes;
        bool outsideKey = false;
        for (auto note : chord.notes)
        {
            classes.insert (note % 12);
            outsideKey = outsideKey || ! scale.contains (note % 12);
        }
        const int position = rootPositionOf (chord.notes);
        for (const auto& n : notes)
        {
            const bool rubs = rubsAgainst (n.note % 12, classes);
            if (position != 0 && n.start >= chord.start && n.start < chord.end)
            {
                (position > 0 ? stats.rootPositionNotes : stats.invertedNotes) += 1;
                (position > 0 ? stats.rootPositionClashes : stats.invertedClashes) += rubs ? 1 : 0;
            }
            const int overlap = juce::jmin (n.end, chord.end) - juce::jmax (n.start, chord.start);
            if (outsideKey && overlap > 0)
            {
                stats.outsideKeyTicks += overlap;
                stats.outsideKeyClashTicks += rubs ? overlap : 0;
            }
        }
        addChordTime (chord, classes, outsideKey, notes, stats.chordTime);
    }

    // The leaps of a line of one voice, from each onset to the next.
    if (oneVoice)
        for (auto it = onsets.begin(), next = std::next (it); next != onsets.end(); ++it, ++next)
        {
            const int leap = std::abs (next->second.front() - it->second.front());
            if (leap > stats.maxFigureLeap)
            {
                stats.maxFigureLeap = leap;
                stats.firstFigureLeap = next->first;
                stats.figureLeapFrom = it->second.front();
                stats.figureLeapTo = next->second.front();
            }
        }

    // Spikes: a single short note of a line of one voice leaping more than an octave away and
    // straight back.
    constexpr int octave = 12;
    const double ownEighth = 48.0;
    if (oneVoice && onsets.size() >= 3)
        for (auto a = onsets.begin(), b = std::next (a), c = std::next (b); c != onsets.end(); ++a, ++b, ++c)
        {
            const int away = b->second.front() - a->second.front(), back = c->second.front() - b->second.front();
            if (std::abs (away) > octave && std::abs (back) > octave && (away > 0) != (back > 0)
                && (c->first - b->first) * speed <= ownEighth)
            {
                if (stats.spikes++ == 0)
                {
                    stats.firstSpike = b->first;
                    stats.spikeBefore = a->second.front();
                    stats.spikeNote = b->second.front();
                    stats.spikeAfter = c->second.front();
                }
            }
        }

    // The line's moves inside each chord, and those by step.
    for (auto it = onsets.begin(), next = std::next (it); next != onsets.end(); ++it, ++next)
    {
        const auto change = chordOnsets.upper_bound (it->first);
        if (change != chordOnsets.end() && *change <= next->first)
            continue;
        const int move = std::abs (next->second.back() - it->second.back());
        stats.lineMoves += move != 0 ? 1 : 0;
        stats.stepMoves += move == 1 || move == 2 ? 1 : 0;
    }

    // Gallops: four onsets whose gaps go long, short, short or short, short, long, the long gap
    // twice a short one (within a tick or two of the grid).
    {
        auto same = [] (double a, double b) { return std::abs (a - b) <= 2.0; };
        std::vector<double> gaps;
        for (auto it = onsets.begin(), next = std::next (it); next != onsets.end(); ++it, ++next)
            gaps.push_back ((next->first - it->first) * speed);
        for (size_t i = 0; i + 2 < gaps.size(); ++i)
        {
            ++stats.onsetRuns;
            const double x = gaps[i], y = gaps[i + 1], z = gaps[i + 2];
            const bool longShortShort = same (x, 2.0 * y) && same (y, z) && y <= ownEighth;
            const bool shortShortLong = same (x, y) && same (z, 2.0 * x) && x <= ownEighth;
            stats.gallops += longShortShort || shortShortLong ? 1 : 0;
        }
    }

    // Where the onsets fall in the patch's own beat: the offbeat eighth, or a triplet grid (eighth
    // or sixteenth triplets, a shuffle) off the straight sixteenths. Ghost notes (at most 60 % of
    // the loudest note) decorate the rhythm: the offbeat is read from the other onsets.
    int loudest = 0;
    for (const auto& n : notes)
        loudest = juce::jmax (loudest, n.velocity);
    for (const auto& [tick, velocity] : onsetVelocity)
    {
        const double own = tick * speed;
        stats.tripletOnsets += onGrid (own, 16.0) && ! onGrid (own, 24.0) ? 1 : 0;
        if (velocity * 10 <= loudest * 6)
            continue;
        ++stats.mainOnsets;
        stats.offbeatOnsets += onGrid (own - 48.0, 96.0) ? 1 : 0;
    }

    // The beats of the patch's own 4/4 bar over a progression in 4/4: 1 and 3 against 2 and 4.
    if (progression.numerator == 4 && progression.denominator == 4)
        for (const auto& [tick, velocity] : onsetVelocity)
        {
            const double own = tick * speed;
            if (! onGrid (own, 96.0))
                continue;
            const bool strong = onGrid (own, 192.0);
            (strong ? stats.strongBeatOnsets : stats.weakBeatOnsets)++;
            (strong ? stats.strongBeatVelocities : stats.weakBeatVelocities) += velocity;
        }

    // The opening: the onsets of the patch's first bar with their velocities.
    {
        juce::StringArray items;
        for (auto it = onsetVelocity.begin(); it != onsetVelocity.end() && it->first * speed < 384.0 - 0.01; ++it)
            items.add (juce::String (juce::roundToInt (it->first * speed)) + ":" + juce::String (it->second));
        stats.opening = items.joinIntoString (" ");
    }

    // The bars of the progression's metre: their downbeats and, in a compound metre, their dotted beats.
    stats.metreNumerator = progression.numerator;
    stats.metreDenominator = progression.denominator;
    if (speed == 1.0)
    {
        const int barTicks = ticksPerBarOf (progression);
        const bool compound = progression.denominator == 8 && progression.numerator % 3 == 0 && progression.numerator > 3;
        const int dottedBeat = barTicks * 3 / juce::jmax (1, progression.numerator);
        stats.metreBars = part.lengthTicks / barTicks;
        for (int b = 0; b < stats.metreBars; ++b)
        {
            const int from = b * barTicks, to = from + barTicks;
            stats.downbeatBars += onsetVelocity.count (from) != 0 ? 1 : 0;
            if (! compound)
                continue;
            int beatsQuietest = 128, othersLoudest = -1;
            for (int beat = from; beat < to; beat += dottedBeat)
                beatsQuietest = juce::jmin (beatsQuietest, onsetVelocity.count (beat) != 0 ? onsetVelocity.at (beat) : -1);
            for (auto it = onsetVelocity.lower_bound (from); it != onsetVelocity.end() && it->first < to; ++it)
                if ((it->first - from) % dottedBeat != 0)
                    othersLoudest = juce::jmax (othersLoudest, it->second);
            stats.accentedBeatBars += beatsQuietest > othersLoudest ? 1 : 0;
        }
    }

    // Note lengths where the note ends on its own; the middle velocity.
    std::vector<int> velocities;
    for (const auto& n : notes)
    {
        velocities.push_back (n.velocity);
        stats.topVelocityNotes += n.velocity >= 127 ? 1 : 0;
        if (n.end <= n.start || n.end >= part.lengthTicks - 1)
            continue;
        const auto change = chordOnsets.lower_bound (n.end - 2);
        if (change != chordOnsets.end() && *change <= n.end + 2)
            continue;
        const int length = juce::roundToInt ((n.end - n.start) * speed);
        stats.shortestFreeNote = stats.shortestFreeNote < 0 ? length : juce::jmin (stats.shortestFreeNote, length);
    }
    std::sort (velocities.begin(), velocities.end());
    stats.medianVelocity = velocities[(velocities.size() - 1) / 2];

    // The rhythm bar by bar, its period, and the end of the phrase.
    const int bar = ticksPerBarOf (progression);
    const int bars = juce::jmax (1, (part.lengthTicks + bar - 1) / bar);
    std::vector<std::vector<int>> rhythm ((size_t)bars);
    for (const auto& [tick, atOnset] : onsets)
        rhythm[(size_t)juce::jlimit (0, bars - 1, tick / bar)].push_back (tick % bar);
    stats.rhythmBars = bars;
    for (int period = 1; period < bars; ++period)
    {
        bool repeats = true;
        for (int b = 0; b + period < bars && repeats; ++b)
            repeats = rhythm[(size_t)b] == rhythm[(size_t)(b + period)];
        if (repeats)
        {
            stats.rhythmBars = period;
            break;
        }
    }
    if (stats.rhythmBars >= 2)
    {
        const auto& last = rhythm[(size_t)(stats.rhythmBars - 1)];
        stats.lastBarTurns = true;
        for (int b = 0; b + 1 < stats.rhythmBars; ++b)
            stats.lastBarTurns = stats.lastBarTurns && rhythm[(size_t)b] != last;
    }
    const int phrase = juce::jmin (stats.phraseBars, bars);
    if (phrase >= 2)
    {
        // A fill moves: two onsets or more (a note held over the beat, or a rest, is none).
        const int beat = juce::jmax (1, juce::roundToInt (96.0 / speed));
        int endOnsets = 0, firstOnsets = 0;
        const auto end = windowText (notes, phrase * bar - beat, phrase * bar, speed, endOnsets);
        if (endOnsets >= 2 && end != windowText (notes, bar - beat, bar, speed, firstOnsets))
            stats.fill = end;
    }
}

int intervalOctavesAside (int a, int b)
{
    const int rest = std::abs (a - b) % 12;
    return juce::jmin (rest, 12 - rest);
}

namespace
{
struct VoiceSpan
{
    int note, start, end;
};

/** A part's notes, in the order they start (the lower first of two at once). */
std::vector<VoiceSpan> voiceSpansOf (const RenderedPart& rendered)
{
    std::vector<VoiceSpan> spans;
    forEachNote (rendered.file,
                 [&spans] (const juce::MidiMessage& on, int start, int end) {
                     spans.push_back ({ on.getNoteNumber(), start, end });
                 });
    std::sort (spans.begin(), spans.end(),
               [] (const VoiceSpan& a, const VoiceSpan& b) { return a.start != b.start ? a.start < b.start : a.note < b.note; });
    return spans;
}
} // namespace

void measureVoiceLeaps (const RenderedPart& part, const RenderedPart& ownPitches, PartStatistics& stats)
{
    const auto own = voiceSpansOf (ownPitches);
    const auto notes = voiceSpansOf (part);

    // The own pitch a note plays for: of the candidates, the nearest in pitch (the lower of two as near).
    auto ownPitchOf = [&own] (const VoiceSpan& n)
    {
        int sounding = -1, lastBefore = -1, firstAfter = -1, lastStart = -1, firstStart = -1;
        auto nearer = [&n] (int candidate, int best)
        {
            return best < 0 || std::abs (candidate - n.note) < std::abs (best - n.note)
                   || (std::abs (candidate - n.note) == std::abs (best - n.note) && candidate < best);
        };
        for (const auto& o : own)
        {
            if (o.start <= n.start && (o.end > n.start || o.start == n.start))
                sounding = nearer (o.note, sounding) ? o.note : sounding;
            if (o.start <= n.start && (o.start > lastStart || (o.start == lastStart && nearer (o.note, lastBefore))))
                lastBefore = o.note, lastStart = o.start;
            if (o.start > n.start
                && (firstStart < 0 || o.start < firstStart || (o.start == firstStart && nearer (o.note, firstAfter))))
                firstAfter = o.note, firstStart = o.start;
        }
        return sounding >= 0 ? sounding : (lastBefore >= 0 ? lastBefore : firstAfter);
    };

    std::map<int, const VoiceSpan*> lastOfVoice; // own pitch (-1: no own pitches) -> the voice's last note so far
    for (const auto& n : notes)
    {
        auto& last = lastOfVoice[ownPitchOf (n)];
        if (last != nullptr)
        {
            const int leap = intervalOctavesAside (last->note, n.note);
            if (leap > stats.maxVoiceLeap)
            {
                stats.maxVoiceLeap = leap;
                stats.voiceLeapTick = n.start;
                stats.voiceLeapFrom = last->note;
                stats.voiceLeapTo = n.note;
            }
        }
        last = &n;
    }
}

void measureFigureOverhang (const RenderedPart& part, const RenderedPart& ownPitches, PartStatistics& stats)
{
    const auto own = voiceSpansOf (ownPitches);
    const auto notes = voiceSpansOf (part);
    // How many more notes the part sounds than its figure from each tick on where that changes.
    std::map<int, int> excessFrom;
    for (const auto& o : own)
    {
        stats.longestFigureNote = juce::jmax (stats.longestFigureNote, o.end - o.start);
        --excessFrom[o.start];
        ++excessFrom[o.end];
    }
    for (const auto& n : notes)
    {
        stats.longestNote = juce::jmax (stats.longestNote, n.end - n.start);
        ++excessFrom[n.start];
        --excessFrom[n.end];
    }
    // The stretches in which the part sounds more notes than its figure: a note moved at a chord
    // change takes the place of the note it ends, and one sounding on beyond its note adds one.
    int excess = 0, stretchStart = -1;
    for (const auto& [tick, change] : excessFrom)
    {
        const bool wasOver = excess > 0;
        excess += change;
        if (! wasOver && excess > 0)
            stretchStart = tick;
        if (! wasOver || excess > 0 || tick - stretchStart <= stats.maxOverhang)
            continue;
        stats.maxOverhang = tick - stretchStart;
        stats.overhangTick = stretchStart;
        // The note the stretch is owed to: of those sounding at its start, one whose pitch the figure
        // does not sound then, the one started last.
        const VoiceSpan* extra = nullptr;
        auto figureSounds = [&own, stretchStart] (int pitch)
        {
            return std::any_of (own.begin(), own.end(),
                                [pitch, stretchStart] (const VoiceSpan& o)
                                { return o.note == pitch && o.start <= stretchStart && o.end > stretchStart; });
        };
        for (const auto& n : notes)
            if (n.start <= stretchStart && n.end > stretchStart
                && (extra == nullptr || (figureSounds (extra->note) && ! figureSounds (n.note))
                    || (figureSounds (extra->note) == figureSounds (n.note) && n.start >= extra->start)))
                extra = &n;
        stats.overhangNote = extra != nullptr ? extra->note : -1;
        stats.overhangLength = extra != nullptr ? extra->end - extra->start : 0;
    }
}
