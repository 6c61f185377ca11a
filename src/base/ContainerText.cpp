#include "base/ContainerText.h"
#include "base/UserFolders.h"

#include "base/TextUtilities.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
const juce::String startMarker ("wkqs");
const juce::String endMarker ("wkqe");

juce::String groupedInSixteens (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (static_cast<size_t> (text.length() + text.length() / 16 + 1));
    for (int i = 0; i < text.length(); i += 16)
    {
        if (i > 0)
            result << ' ';
        result << text.substring (i, i + 16);
    }
    return result;
}

int base64Value (juce::juce_wchar c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<int> (c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<int> (c - 'a') + 26;
    if (c >= '0' && c <= '9')
        return static_cast<int> (c - '0') + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

/** Standard Base64; stops at the first character outside the alphabet (padding included)
    and keeps what was decoded so far. */
juce::MemoryBlock decodeBase64Prefix (const juce::String& text)
{
    juce::MemoryOutputStream out;
    juce::uint32 bits = 0;
    int numBits = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto value = base64Value (*p);
        if (value < 0)
            break;
        bits = (bits << 6) | static_cast<juce::uint32> (value);
        numBits += 6;
        if (numBits >= 8)
        {
            numBits -= 8;
            out.writeByte (static_cast<char> ((bits >> numBits) & 0xFF));
        }
    }
    return out.getMemoryBlock();
}
} // namespace

juce::String containerChecksum (const juce::String& payload)
{
    if (payload.isEmpty())
        return {};
    return juce::MD5 (payload.toUTF8()).toHexString().substring (0, 2);
}

juce::String encodeContainer (const juce::String& document, const juce::String& tag)
{
    if (document.isEmpty())
        return {};

    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zip (compressed, 9);
        zip.write (document.toRawUTF8(), document.getNumBytesAsUTF8());
        zip.flush();
    }

    const auto base64 = juce::Base64::toBase64 (compressed.getData(), compressed.getDataSize()).replaceCharacter ('/', '-');
    return startMarker + tag + "_" + containerChecksum (base64) + groupedInSixteens (base64) + "_" + tag + endMarker;
}

juce::String getContainerTag (const juce::String& block)
{
    const auto text = withValidUtf8 (block).trim();
    if (! text.startsWith (startMarker) || ! text.endsWith (endMarker) || ! text.containsChar ('_'))
        return {};

    const auto tag = text.upToFirstOccurrenceOf ("_", false, false).replace (startMarker, "");
    if (! text.endsWith (tag + endMarker))
        return {};
    return tag;
}

namespace
{
/** The two checksum characters and the payload, or two empty texts. */
std::pair<juce::String, juce::String> checksumAndPayload (const juce::String& input)
{
    const auto block = withValidUtf8 (input);
    const auto tag = getContainerTag (block);
    if (tag.isEmpty())
        return {};

    const auto rest = block.replace (startMarker + tag + "_", "").replace ("_" + tag + endMarker, "");
    if (rest.length() <= 2)
        return {};
    return { rest.substring (0, 2), rest.substring (2) };
}
} // namespace

juce::String getContainerChecksum (const juce::String& block)
{
    return checksumAndPayload (block).first;
}

juce::String getContainerPayload (const juce::String& block)
{
    return checksumAndPayload (block).second;
}

bool isValidContainerBlock (const juce::String& block)
{
    if (block.isEmpty())
        return false;
    const auto [checksum, payload] = checksumAndPayload (block);
    return payload.isNotEmpty() && containerChecksum (payload) == checksum;
}

juce::String decodeContainer (const juce::String& block)
{
    const auto [checksum, payload] = checksumAndPayload (block);
    if (checksum.isEmpty() || payload.isEmpty() || containerChecksum (payload) != checksum)
        return {};

    const auto bytes = decodeBase64Prefix (payload.replaceCharacter ('-', '/'));
    juce::MemoryInputStream compressed (bytes, false);
    juce::GZIPDecompressorInputStream inflater (&compressed, false, juce::GZIPDecompressorInputStream::zlibFormat);

    // Inflate at most the cap: a small block must not become gigabytes of text.
    juce::MemoryOutputStream text;
    char buffer[16384];
    for (;;)
    {
        const auto n = inflater.read (buffer, sizeof (buffer));
        if (n <= 0)
            break;
        if (text.getDataSize() + static_cast<size_t> (n) > static_cast<size_t> (maxContainerDocumentBytes))
            return {};
        text.write (buffer, static_cast<size_t> (n));
    }
    return text.toUTF8();
}

ContainerEntry::ContainerEntry (const juce::String& path, const juce::String& blockText)
    : targetPath (path), block (blockText)
{
}

bool ContainerEntry::isValid()
{
    if (validity == 0)
        validity = isValidContainerBlock (block) ? 1 : -1;
    return validity > 0;
}

const juce::String& ContainerEntry::getTag()
{
    if (tag.isEmpty() && isValid())
        tag = getContainerTag (block);
    return tag;
}

juce::Array<ContainerEntry> splitContainerText (const juce::String& text, const juce::File& baseFolder, juce::Random* random)
{
    juce::Array<ContainerEntry> result;
    if (text.isEmpty())
        return result;

    juce::Random clockSeeded;
    auto& names = random != nullptr ? *random : clockSeeded;

    // Outside text may hold broken UTF-8, which the framework's text functions would read past.
    const auto flat = withValidUtf8 (text).replace ("\n", ";");
    juce::StringArray chunks;
    for (int start = 0; start < flat.length();)
    {
        const auto end = flat.indexOf (start, endMarker);
        if (end < 0)
        {
            chunks.add (flat.substring (start));
            break;
        }
        chunks.add (flat.substring (start, end + endMarker.length()));
        start = end + endMarker.length();
    }

    juce::String folder;
    for (const auto& chunk : chunks)
    {
        const auto folderAt = chunk.indexOfIgnoreCase ("Folder:");
        if (folderAt >= 0)
        {
            const auto close = chunk.indexOfChar (folderAt, ';');
            if (close >= 0)
            {
                folder = chunk.substring (folderAt + 7, close).trim();
                if (! folder.endsWithChar ('/') && ! folder.endsWithChar ('\\'))
                    folder << "/";
            }
        }

        const auto blockAt = chunk.indexOf (startMarker);
        if (blockAt < 0)
            continue;

        juce::String fileName;
        const auto fileAt = chunk.indexOfIgnoreCase ("File:");
        if (fileAt >= 0 && fileAt + 5 < blockAt)
            fileName = juce::File::createLegalPathName (chunk.substring (fileAt + 5, blockAt).trim());

        if (fileName.isEmpty())
        {
            fileName = juce::String::toHexString (names.nextInt());
            if (chunk.contains ("lyp1") || chunk.contains ("dwp1"))
                fileName << ".pge";
            else if (chunk.contains ("cps1"))
                fileName << ".cps";
        }

        // Only real children of the base folder: no "..", no absolute path elsewhere.
        const auto target = baseFolder.getChildFile (folder + fileName);
        if (! isInsideFolder (target, baseFolder))
            continue;

        auto block = chunk.substring (blockAt).removeCharacters (" ");
        if (! block.contains (endMarker))
            block << endMarker;
        block = block.removeCharacters (";");

        ContainerEntry entry (target.getFullPathName(), block);
        if (entry.isValid())
            result.add (entry);
    }
    return result;
}

juce::Array<ContainerEntry> filterContainerEntries (juce::Array<ContainerEntry> entries, const juce::StringArray& acceptedTags)
{
    juce::Array<ContainerEntry> kept;
    for (auto& entry : entries)
        if (entry.isValid() && acceptedTags.contains (entry.getTag()))
            kept.add (entry);
    return kept;
}
