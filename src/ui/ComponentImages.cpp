/*
 * Decodes an embedded image once per component and keeps its pixel data in that component's
 * properties, under a key made from the resource name.
 */
#include "ui/ComponentImages.h"

#include "base/EmbeddedResources.h"

juce::Image componentImage (juce::Component& owner, const char* resourceName)
{
    const juce::Identifier key (juce::String ("decodedImage_") + resourceName);
    auto& properties = owner.getProperties();
    // A later call wraps the kept pixel data in a new Image that shares those pixels; an image
    // that failed to decode is never kept, so it is tried again.
    if (auto* pixels = dynamic_cast<juce::ImagePixelData*> (properties[key].getObject()))
        return juce::Image (juce::ImagePixelData::Ptr (pixels));

    int size = 0;
    const auto* data = getEmbeddedResource (resourceName, size);
    if (data == nullptr || size <= 0)
        return {};
    auto image = juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
    if (image.isValid())
        properties.set (key, juce::var (image.getPixelData()));
    return image;
}
