#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <utility>

/** The notes of a sequence grouped by their span: "0-384: 36 60 64 67" per span (note-on time
    and matched note-off time), spans in time order, notes ascending. Unmatched note-ons show
    the end "?". */
inline juce::StringArray describeChords (const juce::MidiMessageSequence& sequence)
{
    std::map<std::pair<double, double>, juce::Array<int>> spans;
    for (const auto* holder : sequence)
        if (holder->message.isNoteOn())
            spans[{ holder->message.getTimeStamp(),
                    holder->noteOffObject != nullptr ? holder->noteOffObject->message.getTimeStamp() : -1.0 }]
                .add (holder->message.getNoteNumber());

    juce::StringArray out;
    for (auto& [span, notes] : spans)
    {
        notes.sort();
        juce::String text;
        text << span.first << "-" << (span.second < 0 ? juce::String ("?") : juce::String (span.second)) << ":";
        for (auto note : notes)
            text << " " << note;
        out.add (text);
    }
    return out;
}
