// Generator definitions come from settings text the user may edit: any definition is parsed and
// run without a crash or hang, and whatever a run writes stays within the MIDI note range.
#include "base/TextUtilities.h"
#include "harmony/ChordProgressionGenerator.h"
#include "harmony/ScaleModel.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The settings reader hands over well-formed text; the definition parser guards its lines too.
    const auto text = withValidUtf8 (juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size)));

    GeneratorDefinitions definitions;
    definitions.addDefinition ("tmp", juce::StringArray::fromLines (text), true);
    for (const auto& name : definitions.getNames())
        for (const bool lock : { false, true })
        {
            ScaleModel scale;
            scale.setScaleByName ("Blues");
            GeneratorRandom random (static_cast<juce::int64> (size));
            GeneratorRandom bassRandom (7);
            juce::MidiFile file;
            juce::MidiMessageSequence sequence;
            const bool written = generateChordProgression (definitions, name, file, sequence, scale, lock, &random, &bassRandom);
            for (const auto* holder : sequence)
                if (holder->message.isNoteOnOrOff()
                    && (holder->message.getNoteNumber() < 0 || holder->message.getNoteNumber() > 127))
                    std::abort();
            if (written && lock && scale.getScaleName() != "Blues")
                std::abort();
        }
    return 0;
}
