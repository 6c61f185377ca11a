#include "base/ContainerText.h"
#include "base/UserFolders.h"

#include "base/TextUtilities.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace
{
const juce::String startMarker ("wkqs");
const juce::String endMarker ("wkqe");

/** Folder names in headers longer than this are no paths: their blocks are dropped. */
constexpr size_t maxContainerPathLength = 1024;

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

namespace
{
/** The bytes of a text from outside: the text itself when it is well-formed UTF-8, else with
    every byte at or above 0x80 replaced by "?". Cutting such bytes out (as the general clean-up
    of outside text does) could make a damaged block whole again; a mark in their place keeps it
    damaged. Blocks themselves are ASCII, so nothing of them is lost. */
std::string markedBytes (const juce::String& text)
{
    std::string bytes (text.toRawUTF8());
    if (withValidUtf8 (text).getNumBytesAsUTF8() != bytes.size())
        for (auto& c : bytes)
            if ((unsigned char)c >= 0x80)
                c = '?';
    return bytes;
}

juce::String toText (std::string_view bytes)
{
    return juce::String::fromUTF8 (bytes.data(), (int)bytes.size());
}

bool isAsciiSpace (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed (std::string_view text)
{
    while (! text.empty() && isAsciiSpace (text.front()))
        text.remove_prefix (1);
    while (! text.empty() && isAsciiSpace (text.back()))
        text.remove_suffix (1);
    return text;
}

bool startsWith (std::string_view text, std::string_view start)
{
    return text.substr (0, start.size()) == start;
}

bool endsWith (std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr (text.size() - end.size()) == end;
}

/** The text without any occurrence of the part, in one pass from the left (as repeated
    replacing from the left would leave it, without its quadratic cost). */
std::string withoutAll (std::string_view text, std::string_view part)
{
    std::string result;
    result.reserve (text.size());
    for (size_t at = 0;;)
    {
        const auto found = part.empty() ? std::string_view::npos : text.find (part, at);
        result.append (text.substr (at, found == std::string_view::npos ? std::string_view::npos : found - at));
        if (found == std::string_view::npos)
            return result;
        at = found + part.size();
    }
}

std::string tagOf (std::string_view block)
{
    const auto text = trimmed (block);
    if (! startsWith (text, startMarker.toRawUTF8()) || ! endsWith (text, endMarker.toRawUTF8())
        || text.find ('_') == std::string_view::npos)
        return {};

    auto tag = withoutAll (text.substr (0, text.find ('_')), startMarker.toRawUTF8());
    if (! endsWith (text, tag + endMarker.toStdString()))
        return {};
    return tag;
}

bool isPayloadCharacter (char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '/'
           || c == '=';
}

bool isChecksumCharacter (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

/** The two checksum characters and the payload, or two empty texts. Only a block of the form
    the encoder writes has them: two lower-case hexadecimal digits and a payload of Base64
    characters; anything else in their place is damage. */
std::pair<juce::String, juce::String> checksumAndPayload (const juce::String& input)
{
    const auto block = markedBytes (input);
    const auto tag = tagOf (block);
    if (tag.empty())
        return {};

    const auto rest = withoutAll (withoutAll (block, startMarker.toStdString() + tag + "_"), "_" + tag + endMarker.toStdString());
    if (rest.size() <= 2 || ! isChecksumCharacter (rest[0]) || ! isChecksumCharacter (rest[1]))
        return {};
    for (size_t i = 2; i < rest.size(); ++i)
        if (! isPayloadCharacter (rest[i]))
            return {};
    return { toText (std::string_view (rest).substr (0, 2)), toText (std::string_view (rest).substr (2)) };
}
} // namespace

juce::String getContainerTag (const juce::String& block)
{
    return toText (tagOf (markedBytes (block)));
}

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

    // A document is text: one with a zero byte or broken UTF-8 was not made by the encoder.
    const auto* data = static_cast<const char*> (text.getData());
    const auto size = text.getDataSize();
    if (size == 0 || std::memchr (data, 0, size) != nullptr)
        return {};
    const auto document = juce::String::fromUTF8 (data, static_cast<int> (size));
    if (withValidUtf8 (document).getNumBytesAsUTF8() != size)
        return {};
    return document;
}

ContainerEntry::ContainerEntry (const juce::String& path, const juce::String& blockText)
    : targetPath (path),
      block (blockText)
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

    // One pass over the bytes: every search is bounded by its chunk, so the work grows with the
    // text, not with its square. Broken UTF-8 (which the framework's text functions would read
    // past) is marked first; the markers and headers are ASCII.
    if (text.getNumBytesAsUTF8() > static_cast<size_t> (maxContainerTextBytes))
        return {};
    auto flat = markedBytes (text);
    std::replace (flat.begin(), flat.end(), '\n', ';');
    auto lower = flat;
    std::transform (lower.begin(), lower.end(), lower.begin(),
                    [] (char c) { return c >= 'A' && c <= 'Z' ? char (c - 'A' + 'a') : c; });

    const std::string_view all (flat), allLower (lower);
    const std::string_view start (startMarker.toRawUTF8()), end (endMarker.toRawUTF8());
    constexpr size_t none = std::string_view::npos;
    juce::String folder;
    bool folderUsable = true;
    int blocks = 0;

    for (size_t chunkStart = 0; chunkStart < all.size();)
    {
        const auto endAt = all.find (end, chunkStart);
        const auto chunkEnd = endAt == none ? all.size() : endAt + end.size();
        const auto chunk = all.substr (chunkStart, chunkEnd - chunkStart);
        const auto chunkLower = allLower.substr (chunkStart, chunkEnd - chunkStart);
        chunkStart = chunkEnd;

        const auto folderAt = chunkLower.find ("folder:");
        if (folderAt != none)
        {
            const auto close = chunk.find (';', folderAt);
            if (close != none)
            {
                const auto name = trimmed (chunk.substr (folderAt + 7, close - folderAt - 7));
                // A path no file system takes is no folder: its blocks are dropped.
                folderUsable = name.size() <= maxContainerPathLength;
                folder = folderUsable ? toText (name) : juce::String();
                if (! folder.endsWithChar ('/') && ! folder.endsWithChar ('\\'))
                    folder << "/";
            }
        }

        const auto blockAt = chunk.find (start);
        if (blockAt == none)
            continue;
        if (++blocks > maxContainerBlocks)
            return {};
        if (! folderUsable)
            continue;

        juce::String fileName;
        const auto fileAt = chunkLower.find ("file:");
        if (fileAt != none && fileAt + 5 < blockAt)
            fileName = juce::File::createLegalPathName (toText (trimmed (chunk.substr (fileAt + 5, blockAt - fileAt - 5))));

        if (fileName.isEmpty())
        {
            fileName = juce::String::toHexString (names.nextInt());
            if (chunk.find ("lyp1") != none || chunk.find ("dwp1") != none)
                fileName << ".pge";
            else if (chunk.find ("cps1") != none)
                fileName << ".cps";
        }

        // Only real children of the base folder: no "..", no absolute path elsewhere.
        const auto target = baseFolder.getChildFile (folder + fileName);
        if (! isInsideFolder (target, baseFolder))
            continue;

        std::string block (withoutAll (chunk.substr (blockAt), " "));
        if (block.find (end) == none)
            block.append (end);
        block = withoutAll (block, ";");

        ContainerEntry entry (target.getFullPathName(), toText (block));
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
