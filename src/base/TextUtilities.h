#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>
#include <vector>

/** Two texts, as splitNoteAndVelocity returns them. */
struct TextPair
{
    TextPair() = default;
    TextPair (const juce::String& firstText, const juce::String& secondText)
        : first (firstText),
          second (secondText)
    {
    }

    juce::String first;
    juce::String second;
};

/** True when the dotted version code candidate is newer than reference (first four numbers count). */
bool versionStringParts (const juce::String& candidate, const juce::String& reference);

/** The text with everything from the marker to the end of each line removed. */
juce::String stripTextAfterMarker (const juce::String& text, const juce::String& marker);

/** Tokens split at any of the separator characters; with quotes, "\"" protects separators.
    Empty tokens stay, except a trailing one that is blank. */
juce::StringArray splitToStringArray (const juce::String& text, const juce::String& separators, bool quotes);

/** The trimmed parts around the first separator: exactly two entries when found, else
    three empty texts followed by the trimmed text. */
juce::StringArray splitAtFirst (const juce::String& text, juce::juce_wchar separator);

/** The two parts around the first separator, or two empty texts. */
TextPair splitNoteAndVelocity (const juce::String& text, juce::juce_wchar separator);

/** Leading white space, an optional sign, then decimal digits up to the first other character;
    no digits give 0. Independent of the locale; saturates at the int range. */
int parseLenientInt (const juce::String& text);

/** Leading white space, an optional sign, then a decimal number (digits with an optional fraction
    and exponent) up to the first other character. Independent of the locale. Nothing when there
    are no digits or the number is beyond the range of a double (also when it underflows), so
    that what comes back is always finite. */
std::optional<double> parseFiniteDouble (const juce::String& text);

/** The text between the first opening and the first closing delimiter (untrimmed), or "" unless
    the opening one comes first. */
juce::String textBetween (const juce::String& text, juce::juce_wchar open, juce::juce_wchar close);

/** parseLenientInt of textBetween. */
int parseIntBetween (const juce::String& text, juce::juce_wchar open, juce::juce_wchar close);

/** True when the bytes are well-formed UTF-8: no overlong forms, surrogates, values above U+10FFFF
    or cut sequences. */
bool isWellFormedUtf8 (const void* data, size_t numBytes);

/** The text itself when it is well-formed UTF-8, else its ASCII characters only. Texts from files or the
    clipboard may hold broken byte sequences, which the framework's text functions would read past. */
juce::String withValidUtf8 (const juce::String& text);

/** Text from bytes of outside origin (up to the first zero byte): the text when they are well-formed
    UTF-8, else their ASCII characters only. The bytes are checked before any string is made of them. */
juce::String textFromUtf8Bytes (const void* data, size_t numBytes);

/** The text of a file from outside, made by textFromUtf8Bytes (after a byte-order mark, if any);
    an empty text when the file is missing, no regular file, unreadable or larger than maxBytes. The framework's own
    reader would take bytes that are no UTF-8 as another encoding. */
juce::String readTextFile (const juce::File& file, juce::int64 maxBytes);

/** The lines of a text, ended by LF, CR LF or a lone CR; a last line without an end is kept
    (also when empty). */
juce::StringArray splitLines (const juce::String& text);

/** The lines of UTF-8 text as splitLines finds them, as views of its bytes (up to the first zero
    byte). */
std::vector<std::string_view> splitLineViews (const char* utf8);
