// Container text from outside (clipboard, files, preset data): splitting, filtering and
// decoding never crash, hang or inflate past the cap, and a decoded block re-encodes to a
// block that decodes to the same document.
#include "base/ContainerText.h"
#include "base/UserFolders.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size));
    const auto base = juce::File ("/tmp/corvalis-fuzz-base");

    juce::Random random (1);
    auto entries = filterContainerEntries (splitContainerText (text, base, &random), { "lyp1", "dwp1", "cps1" });
    for (auto& entry : entries)
    {
        if (! isInsideFolder (juce::File (entry.getTargetPath()), base))
            std::abort();

        const auto document = decodeContainer (entry.getBlock());
        if (document.getNumBytesAsUTF8() > static_cast<size_t> (maxContainerDocumentBytes))
            std::abort();
        if (document.isNotEmpty()
            && decodeContainer (encodeContainer (document, entry.getTag()).removeCharacters (" ")) != document)
            std::abort();
    }

    decodeContainer (text);
    return 0;
}
