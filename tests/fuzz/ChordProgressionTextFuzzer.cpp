// Chord-progression text from outside (files, clipboard, recent list, plug-in state): reading
// never crashes or hangs, keeps every event inside the caps, and what it read is written back
// as a text that reads and writes to itself.
#include "harmony/ChordProgressionFileData.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));

    for (const auto& section : juce::StringArray::fromTokens (cleanChordProgressionText (text), "^", ""))
    {
        ChordProgressionFileData first;
        readChordProgressionText (first, section);
        if (first.sequence.getNumEvents () > ChordProgressionFileData::maxEvents)
            std::abort ();
        for (const auto* holder : first.sequence)
            if (holder->message.getTimeStamp () < 0 || holder->message.getTimeStamp () > ChordProgressionFileData::maxTick)
                std::abort ();
        if (first.scale.getRootNote () < 0 || first.scale.getRootNote () > 11)
            std::abort ();

        const auto written = writeChordProgressionText (first);
        ChordProgressionFileData second;
        readChordProgressionText (second, written);
        if (writeChordProgressionText (second) != written)
            std::abort ();
    }
    return 0;
}
