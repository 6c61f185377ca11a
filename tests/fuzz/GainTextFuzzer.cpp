// Feeds arbitrary bytes as a SoundFont's gain file: the result is always a finite number,
// and the default whenever the text is empty.
#include "core/SynthAudioSource.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto value = SynthAudioSource::parseGainText (data, size, 1.0);
    if (! std::isfinite (value))
        std::abort();

    bool blank = true;
    for (size_t i = 0; i < size && blank; ++i)
        blank = data[i] == ' ' || data[i] == '\n' || data[i] == '\t' || data[i] == '\r';
    if (blank && value != 1.0)
        std::abort();
    return 0;
}
