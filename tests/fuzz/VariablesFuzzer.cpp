// Feeds arbitrary text to the "variables" parser: it must never crash, hang or leave a
// colour lookup for a missing name other than opaque black.
#include "core/VariablesStore.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto* chars = reinterpret_cast<const char*> (data);
    juce::String text;
    if (juce::CharPointer_UTF8::isValidString (chars, static_cast<int> (size)))
    {
        text = juce::String::fromUTF8 (chars, static_cast<int> (size));
    }
    else
    {
        // Not UTF-8: one character per byte.
        for (size_t i = 0; i < size; ++i)
            if (data[i] != 0)
                text += static_cast<juce::juce_wchar> (data[i]);
    }

    VariablesStore store;
    store.parse (text);

    // Reading never fails, and a name not in any map gives the defaults.
    const juce::String missing ("\x01missing\x02");
    if (store.getInt (missing, 7) != 7 || store.getColour (missing).getARGB() != 0xFF000000u
        || store.getString (missing, "d") != "d")
        std::abort();

    // Every line of the text was parsed again without trouble.
    VariablesStore again;
    again.parse (text + "\n" + text);
    return 0;
}
