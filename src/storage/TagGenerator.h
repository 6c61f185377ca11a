#pragma once

#include <juce_core/juce_core.h>

class PageModel;

/**
    Derives tags from patterns.

    generateTags reads a page of the plug-in and returns single words ("monophonic", "staccato" ...);
    the patch model keeps them as a patch's automatic tags. The two virtual operations serve the
    preset browser: the "Category:Value" tags of a preset file and its package tag. Both only read;
    the page analysed is silent while it is read.
*/
class TagGenerator
{
public:
    virtual ~TagGenerator() = default;

    /** The "Category:Value" tags of a preset file (folder is not used); empty when the file cannot
        be read as a page. Safe to call from any thread, also several at once. */
    virtual juce::StringArray getTagsForFile (const juce::File& file, const juce::String& folder) = 0;

    /** "Package:" + the name of the package folder the file or folder belongs to, or "". */
    virtual juce::String getPackageTag (const juce::File& file) const = 0;

    /** The tag words of the page's active parent patterns, in a fixed order; empty without any. */
    static juce::StringArray generateTags (PageModel& page);
};
