/*
 * Parses a leading integer and splits texts on a separator character. Both splitters share one
 * walk, forEachPiece, which scans the text once and hands each piece to a callback, so they differ
 * only in what they keep.
 */
#include "patterns/PatternText.h"

#include <cstring>
#include <limits>

int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    bool negative = false;
    if (*p == '-')
    {
        negative = true;
        ++p;
    }
    juce::int64 value = 0;
    // One past the int maximum, so "-2147483648" gives int's minimum after negation; capping each
    // step stops long digit runs from overflowing, and the final jlimit turns "2147483648" into
    // int's maximum.
    constexpr juce::int64 limit = (juce::int64)std::numeric_limits<int>::max() + 1;
    while (juce::CharacterFunctions::isDigit (*p))
    {
        value = juce::jmin (limit, value * 10 + (juce::int64) (*p - '0'));
        ++p;
    }
    value = negative ? -value : value;
    return (int)juce::jlimit ((juce::int64)std::numeric_limits<int>::min(), (juce::int64)std::numeric_limits<int>::max(), value);
}

namespace
{
/** Walks the text once, handing each piece between separators to add until it returns false. */
template <typename Add> void forEachPiece (const juce::String& text, juce::juce_wchar separator, Add&& add)
{
    auto pieceStart = text.getCharPointer();
    for (auto p = pieceStart;; ++p)
    {
        const auto c = *p;
        // The terminating 0 also ends the last piece, so a trailing separator gives a final empty
        // piece and "" gives one empty piece.
        if (c == 0 || c == separator)
        {
            if (! add (juce::String (pieceStart, p)) || c == 0)
                return;
            pieceStart = p + 1;
        }
    }
}
} // namespace

juce::StringArray splitKeepingEmpty (const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray pieces;
    forEachPiece (text, separator,
                  [&] (const juce::String& piece)
                  {
                      pieces.add (piece);
                      return true;
                  });
    return pieces;
}

juce::StringArray splitStepTokens (const juce::String& body, int maxPieces, int& totalPieces)
{
    juce::StringArray pieces;
    totalPieces = 0;
    if (body.isEmpty())
        return pieces;
    forEachPiece (body, '|',
                  [&] (const juce::String& piece)
                  {
                      ++totalPieces;
                      // Pieces past maxPieces are still counted but not kept; a maxPieces of 0 or
                      // less keeps none.
                      if (pieces.size() < maxPieces)
                          pieces.add (piece);
                      return true;
                  });
    return pieces;
}
