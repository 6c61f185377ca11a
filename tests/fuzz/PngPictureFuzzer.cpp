// Feeds arbitrary bytes as a picture from a user's folder or a package: a damaged one gives no
// image and never reaches the framework's decoder; a sound one decodes within the size limits.
#include "base/PngPicture.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const bool intact = PngPicture::isIntact (data, size);
    const auto image = PngPicture::decode (data, size);
    if (image.isValid() != intact)
        std::abort();
    if (image.isValid()
        && ((juce::uint32)image.getWidth() > PngPicture::maxSide || (juce::uint32)image.getHeight() > PngPicture::maxSide))
        std::abort();
    return 0;
}
