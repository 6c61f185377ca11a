#pragma once

#include <juce_core/juce_core.h>

/** Container text: a document (a page's XML, a chord progression's text) carried in plain
    text as "wkqs" + tag + "_" + two checksum characters + the zlib-compressed document in
    Base64 (with "-" for "/", in groups of 16) + "_" + tag + "wkqe". Used on the clipboard, in
    the preset data of the patch library and in container files. Pure functions; any thread. */

/** Payloads that inflate to more than this are refused: a block is a page or a progression. */
constexpr int maxContainerDocumentBytes = 8 * 1024 * 1024;

/** Texts longer than this, or holding more blocks than this, are refused as a whole by the
    splitter (no entries): a container file holds some hundred presets at most. */
constexpr int maxContainerTextBytes = 32 * 1024 * 1024;
constexpr int maxContainerBlocks = 1000;

juce::String encodeContainer (const juce::String& document, const juce::String& tag);

/** The document, or an empty text when the block is malformed, tampered with or too large, or
    when what it holds is no UTF-8 text. A block is only well-formed in the encoder's own form:
    two lower-case hexadecimal checksum digits and a payload of Base64 characters. */
juce::String decodeContainer (const juce::String& block);

juce::String containerChecksum (const juce::String& payload);
juce::String getContainerTag (const juce::String& block);
juce::String getContainerChecksum (const juce::String& block);
juce::String getContainerPayload (const juce::String& block);
bool isValidContainerBlock (const juce::String& block);

/** One block found in a longer text, with the file it would be saved to. */
class ContainerEntry
{
public:
    ContainerEntry() = default;
    ContainerEntry (const juce::String& targetPath, const juce::String& block);

    const juce::String& getTargetPath() const noexcept { return targetPath; }
    const juce::String& getBlock() const noexcept { return block; }

    /** Checked on first request and kept. */
    const juce::String& getTag();
    bool isValid();

private:
    juce::String targetPath;
    juce::String block;
    juce::String tag;
    int validity = 0; // 0 unchecked, 1 valid, -1 invalid
};

/** Cuts a text into its valid blocks, each with a target path below baseFolder ("Folder:" and
    "File:" headers name it; otherwise a random name). Blocks whose target would not be a child
    of baseFolder are dropped. Linear in the text; a text above maxContainerTextBytes or with
    more than maxContainerBlocks blocks gives no entries. The random source is injectable for
    tests. */
juce::Array<ContainerEntry> splitContainerText (const juce::String& text, const juce::File& baseFolder,
                                                juce::Random* random = nullptr);

/** The valid entries whose tag is one of the accepted tags, in their order. */
juce::Array<ContainerEntry> filterContainerEntries (juce::Array<ContainerEntry> entries, const juce::StringArray& acceptedTags);
