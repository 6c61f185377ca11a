/*
 * Converts TagPair values to and from their text form. makeTagText and joinTagList write the text
 * that parseTag and parseTagList read back.
 */
#include "storage/TagPair.h"

#include "base/TextUtilities.h"

juce::String TagPair::makeTagText() const
{
    return name.trim() + ":" + value.trim();
}

TagPair TagPair::parseTag (const juce::String& text)
{
    const auto pieces = splitToStringArray (text, ":", true);
    // Text with no colon or with more colons gives an empty pair, and parseTagList keeps such
    // pairs in its result.
    if (pieces.size() != 2)
        return {};
    return { pieces[0].trim(), pieces[1].trim() };
}

juce::Array<TagPair> TagPair::parseTagList (const juce::String& text)
{
    juce::Array<TagPair> pairs;
    for (const auto& piece : splitToStringArray (text, ",", true))
        pairs.add (parseTag (piece));
    return pairs;
}

juce::String TagPair::joinTagList (const juce::Array<TagPair>& pairs)
{
    juce::StringArray texts;
    for (const auto& pair : pairs)
        texts.add (pair.makeTagText());
    return texts.joinIntoString (",");
}
