/*
 * Text helpers for outside data: tokenising, comparing dotted versions, cutting comments,
 * splitting lines, and parsing numbers byte by byte without the locale. Bytes from files or the
 * clipboard pass isStrictUtf8 before any string is made of them; failing that, only their ASCII
 * bytes are kept. readTextFile takes bytes through readRegularFile, drops a byte-order mark and
 * hands the rest to textFromUtf8Bytes. The two line splitters agree on LF, CR LF and a lone CR as
 * line ends.
 */
#include "base/TextUtilities.h"

#include "base/RegularFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// An empty text gives an empty array; addTokens is called only for text with characters.
juce::StringArray tokens (const juce::String& text, const juce::String& separators, const juce::String& quotes)
{
    juce::StringArray result;
    if (text.isNotEmpty())
        result.addTokens (text, separators, quotes);
    return result;
}

long decimalValue (const juce::String& token)
{
    // Base 10, so a leading zero means no octal; a token without leading digits gives 0.
    return std::strtol (token.toRawUTF8(), nullptr, 10);
}
} // namespace

bool versionStringParts (const juce::String& candidate, const juce::String& reference)
{
    auto a = tokens (candidate, ".", "\"");
    auto b = tokens (reference, ".", "\"");
    while (a.size() < 4)
        a.add ("0");
    while (b.size() < 4)
        b.add ("0");

    for (int i = 0; i < 4; ++i)
    {
        const auto x = decimalValue (a[i]);
        const auto y = decimalValue (b[i]);
        if (x != y)
            return x > y;
    }
    // Equal versions are not newer.
    return false;
}

juce::String stripTextAfterMarker (const juce::String& text, const juce::String& marker)
{
    if (marker.isEmpty() || ! text.contains (marker))
        return text;

    const auto cut = [&marker] (const juce::String& line)
    {
        const auto p = line.indexOf (marker);
        return p < 0 ? line : line.substring (0, p);
    };

    // Without LF the whole text is cut as one line.
    if (! text.containsChar ('\n'))
        return cut (text);

    auto lines = juce::StringArray::fromLines (text);
    for (auto& line : lines)
        line = cut (line);

    // A trailing line end gives no extra line.
    if (text.endsWithChar ('\n') || text.endsWithChar ('\r'))
        lines.remove (lines.size() - 1);
    // Lines are joined with LF, whatever line ends the text had.
    return lines.joinIntoString ("\n");
}

juce::StringArray splitToStringArray (const juce::String& text, const juce::String& separators, bool quotes)
{
    auto result = tokens (text, separators, quotes ? "\"" : "");
    // Only the last token is dropped, and only when blank: "a,b," splits into "a", "b", "" and
    // keeps two; blank tokens inside stay.
    if (! result.isEmpty() && result[result.size() - 1].trim().isEmpty())
        result.remove (result.size() - 1);
    return result;
}

juce::StringArray splitAtFirst (const juce::String& text, juce::juce_wchar separator)
{
    const auto i = text.indexOfChar (separator);
    // Without the separator the result has four entries, so callers that test for two entries,
    // such as splitNoteAndVelocity, see no split.
    if (i < 0)
    {
        juce::StringArray none;
        none.add ({});
        none.add ({});
        none.add ({});
        none.add (text.trim());
        return none;
    }

    juce::StringArray parts;
    parts.add (text.substring (0, i).trim());
    parts.add (text.substring (i + 1).trim());
    return parts;
}

TextPair splitNoteAndVelocity (const juce::String& text, juce::juce_wchar separator)
{
    const auto parts = splitAtFirst (text, separator);
    // Any other count means no separator was found: both texts empty.
    if (parts.size() == 2)
        return { parts[0], parts[1] };
    return {};
}

namespace
{
/** The first byte after leading ASCII white space. Byte-wise, so that a broken UTF-8 sequence
    never makes a step past the end of the text. */
const char* afterSpace (const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')
        ++p;
    return p;
}

bool isDecimalDigit (char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

int parseLenientInt (const juce::String& text)
{
    const auto* p = afterSpace (text.toRawUTF8());

    bool negative = false;
    // One sign at most; the flag records only a minus.
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';

    juce::int64 value = 0;
    // The magnitude limit is one larger for negatives so that the int minimum is reachable:
    // "-99999999999" stops at 2147483648 and returns -2147483648, "+99999999999" returns
    // 2147483647. Clamping at each digit keeps value * 10 far inside int64.
    const juce::int64 limit = negative ? -(juce::int64)std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    for (; isDecimalDigit (*p); ++p)
        value = std::min (limit, value * 10 + (*p - '0'));

    return (int)(negative ? -value : value);
}

std::optional<double> parseFiniteDouble (const juce::String& text)
{
    const auto* start = afterSpace (text.toRawUTF8());
    const auto* p = start;
    if (*p == '-' || *p == '+')
        ++p;
    const auto* digits = p;
    while (isDecimalDigit (*p))
        ++p;
    // Digits before and after the point are counted together, so ".5" and "5." parse but "." alone
    // gives nothing.
    auto numDigits = p - digits;
    if (*p == '.')
    {
        ++p;
        const auto* fraction = p;
        while (isDecimalDigit (*p))
            ++p;
        numDigits += p - fraction;
    }
    if (numDigits == 0)
        return {};
    // The exponent is taken only when a digit follows its optional sign: in "2e+" the number ends
    // before the e and parses as 2.
    if (*p == 'e' || *p == 'E')
    {
        auto* e = p + 1;
        if (*e == '-' || *e == '+')
            ++e;
        if (isDecimalDigit (*e))
        {
            while (isDecimalDigit (*e))
                ++e;
            p = e;
        }
    }

    // The number without its sign: from_chars takes no "+", and a "-" it reads itself.
    const auto* number = *start == '+' ? start + 1 : start;
    double value = 0.0;
    const auto result = std::from_chars (number, p, value, std::chars_format::general);
    // from_chars must use every byte found above; a range error or a non-finite value gives
    // nothing.
    if (result.ec != std::errc() || result.ptr != p || ! std::isfinite (value))
        return {};
    return value;
}

juce::String textBetween (const juce::String& text, juce::juce_wchar open, juce::juce_wchar close)
{
    const auto i = text.indexOfChar (open);
    const auto j = text.indexOfChar (close);
    // Both delimiters are found from the start: in "a)b(c)" the close comes first, so the result
    // is empty.
    if (i >= 0 && i < j)
        return text.substring (i + 1, j);
    return {};
}

int parseIntBetween (const juce::String& text, juce::juce_wchar open, juce::juce_wchar close)
{
    return parseLenientInt (textBetween (text, open, close));
}

namespace
{
/** Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF. The
    framework's own check lets through sequences its string functions then measure wrongly. */
bool isStrictUtf8 (const unsigned char* p, size_t n)
{
    for (size_t i = 0; i < n;)
    {
        // ASCII, the bulk of most texts, eight bytes at a time.
        if (i + 8 <= n)
        {
            juce::uint64 eight;
            std::memcpy (&eight, p + i, 8);
            // Every byte's high bit is zero, so eight ASCII bytes are passed at once; memcpy
            // avoids an unaligned load.
            if ((eight & 0x8080808080808080ull) == 0)
            {
                i += 8;
                continue;
            }
        }
        const auto c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t len = 0;
        juce::uint32 cp = 0, min = 0;
        // The lead byte gives the length and its payload bits; a continuation byte or F8 to FF as
        // a lead fails.
        if ((c & 0xE0) == 0xC0)
            len = 2, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            len = 3, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            len = 4, cp = c & 0x07, min = 0x10000;
        else
            return false;
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // min rejects overlong forms: C0 80 decodes to 0, below 0x80, and fails.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}
} // namespace

juce::String readTextFile (const juce::File& file, juce::int64 maxBytes)
{
    const auto bytes = readRegularFile (file, maxBytes);
    if (! bytes)
        return {};
    const auto* data = static_cast<const char*> (bytes->getData());
    auto size = bytes->getSize();
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
    {
        data += 3;
        size -= 3;
    }
    return textFromUtf8Bytes (data, size);
}

bool isWellFormedUtf8 (const void* data, size_t numBytes)
{
    return isStrictUtf8 (static_cast<const unsigned char*> (data), numBytes);
}

juce::String withValidUtf8 (const juce::String& text)
{
    const char* raw = text.toRawUTF8();
    const auto numBytes = std::strlen (raw);
    if (isStrictUtf8 (reinterpret_cast<const unsigned char*> (raw), numBytes))
        return text;
    juce::MemoryOutputStream ascii;
    for (size_t i = 0; i < numBytes; ++i)
        if ((unsigned char)raw[i] < 0x80)
            ascii.writeByte (raw[i]);
    return ascii.toString();
}

juce::String textFromUtf8Bytes (const void* data, size_t numBytes)
{
    // An empty file's bytes may have no address at all.
    if (data == nullptr || numBytes == 0)
        return {};
    const auto* bytes = static_cast<const unsigned char*> (data);
    // Only bytes before the first zero byte count.
    const auto* end = static_cast<const unsigned char*> (std::memchr (bytes, 0, numBytes));
    const auto length = end != nullptr ? (size_t)(end - bytes) : numBytes;
    if (isStrictUtf8 (bytes, length))
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int)length);
    juce::MemoryOutputStream ascii;
    for (size_t i = 0; i < length; ++i)
        if (bytes[i] < 0x80)
            ascii.writeByte ((char)bytes[i]);
    return ascii.toString();
}

juce::StringArray splitLines (const juce::String& text)
{
    // Lines end at LF, CR LF or a lone CR.
    juce::StringArray lines;
    // a CR LF b CR c LF gives a, b, c and an empty last line; an empty text gives one empty line.
    auto p = text.getCharPointer();
    auto start = p;
    while (! p.isEmpty())
    {
        const auto c = *p;
        if (c == '\n' || c == '\r')
        {
            lines.add (juce::String (start, p));
            ++p;
            if (c == '\r' && *p == '\n')
                ++p;
            start = p;
        }
        else
        {
            ++p;
        }
    }
    lines.add (juce::String (start, p));
    return lines;
}

std::vector<std::string_view> splitLineViews (const char* utf8)
{
    std::vector<std::string_view> lines;
    for (const auto* start = utf8;;)
    {
        const auto* end = start + std::strcspn (start, "\r\n");
        lines.emplace_back (start, (size_t)(end - start));
        if (*end == 0)
            return lines;
        // CR LF is stepped over as one line end, any other end as one byte.
        start = end + (end[0] == '\r' && end[1] == '\n' ? 2 : 1);
    }
}
