#include "ui/SvgIcons.h"

#include "base/EmbeddedResources.h"

std::unique_ptr<juce::Drawable> drawableFromSvg (const juce::String& svgText)
{
    // A document ends with the end of its root element; the framework's parser would accept a
    // text cut off inside the root's start tag.
    if (! svgText.trimEnd().endsWithChar ('>'))
        return nullptr;

    // The parsed document is only needed while the drawable is built. The framework's parser
    // also returns what it could read of a broken text; a parse error means no icon.
    juce::XmlDocument document (svgText);
    const auto xml = document.getDocumentElement();
    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        return nullptr;
    return juce::Drawable::createFromSVG (*xml);
}

juce::String iconSvgText (const char* resourceName)
{
    int size = 0;
    const auto* data = getEmbeddedResource (resourceName, size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::String::fromUTF8 (data, size);
}
