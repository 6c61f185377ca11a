// Feeds arbitrary bytes as the text of a SoundFont's gain file: the result is always a
// finite number, and the default whenever the text does not start with one.
#include "core/SynthAudioSource.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::createStringFromData (data, static_cast<int> (size));
    const auto value = SynthAudioSource::parseGainText (text, 1.0);
    if (! std::isfinite (value))
        std::abort();

    const auto trimmed = text.removeCharacters ("\n").trim();
    if (trimmed.isEmpty() && value != 1.0)
        std::abort();
    return 0;
}
