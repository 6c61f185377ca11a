#pragma once

#include "core/MidiFileRecorder.h"
#include "core/PluginModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"

#include <gtest/gtest.h>

#include <vector>

/** A recorded note of a render: its start tick and length in ticks. */
struct RecordedNote
{
    int note = 0, start = 0, length = 0, velocity = 0;
    bool operator== (const RecordedNote& o) const
    {
        return note == o.note && start == o.start && length == o.length && velocity == o.velocity;
    }
};

inline std::ostream& operator<< (std::ostream& os, const RecordedNote& n)
{
    return os << n.note << "@" << n.start << "+" << n.length << " v" << n.velocity;
}

/** A chord held from one tick to another. */
struct HeldChord
{
    std::vector<int> notes;
    int from = 0, to = 0, velocity = 100;
};

/** Renders chords through the model's page engine in one call, as the patch generation does, and
    returns the notes of the recorder's finished take. */
inline std::vector<RecordedNote> renderChords (PluginModel& model, const std::vector<HeldChord>& chords, int numTicks)
{
    juce::MidiBuffer input;
    for (const auto& chord : chords)
        for (auto note : chord.notes)
        {
            input.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)chord.velocity), model.sampleOfTick (chord.from));
            input.addEvent (juce::MidiMessage::noteOff (1, note), model.sampleOfTick (chord.to));
        }
    model.setOfflineRender (true);
    model.resetPlaybackPosition();
    model.renderPageTake (model.samplesForTicks (numTicks), input, true);
    model.resetPageEngine();
    model.setOfflineRender (false);

    std::vector<RecordedNote> notes;
    const auto file = model.getMidiFileRecorder().getMidiFile();
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence sequence (*file.getTrack (t));
        sequence.updateMatchedPairs();
        for (auto* event : sequence)
            if (event->message.isNoteOn())
            {
                const int start = (int)event->message.getTimeStamp();
                const int end = event->noteOffObject != nullptr ? (int)event->noteOffObject->message.getTimeStamp() : -1;
                notes.push_back ({ event->message.getNoteNumber(), start, end - start, event->message.getVelocity() });
            }
    }
    std::sort (notes.begin(), notes.end(),
               [] (auto& a, auto& b) { return a.start != b.start ? a.start < b.start : a.note < b.note; });
    return notes;
}

/** Page 0 with a single active pattern of the given text (mode 1, 24 ticks a step). */
inline PatternModel& usePattern (PluginModel& model, const juce::String& text, int triggerType = 1)
{
    auto* page = model.getPage (0);
    for (auto* pattern : page->getAllPatterns())
        pattern->setActive (0, false);
    auto& pattern = *page->getPattern (0);
    pattern.setFromText (text);
    pattern.setActive (1, true);
    pattern.setMode (1);
    pattern.setNoteLength (24);
    page->setPatternTriggerType (triggerType);
    model.setCurrentPage (0, false);
    return pattern;
}
