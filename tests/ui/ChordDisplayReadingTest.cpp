// The edit page's piano roll as a reader meets it, in snapshots: the drag box leaves the chords
// in view, the note names are legible or left out (on every chord or on none), the bar numbers
// of long progressions stand whole, the line below the rows reads at 4.5:1 and shows its whole
// text.
#include "support/ChordMidiFixtures.h"
#include "support/TextInk.h"
#include "ui/ChordPagesFixture.h"
#include "ui/ChordProgressionDisplayComponent.h"
#include "ui/ChordProgressionEditComponent.h"
#include "ui/PatchModelMidiDragDropComponent.h"
#include "ui/WindowLookAndFeel.h"

#include <algorithm>
#include <vector>

namespace
{
const juce::Colour chordDisplayAmber (0xFFC89F0E), chordDisplayGreen (0xFF00A65B), chordDisplayBandGrey (0xFF5E5E5E);

bool isChordDisplayNote (juce::Colour c)
{
    return c == chordDisplayAmber || c == chordDisplayGreen;
}

class ChordDisplayReadingTest : public ChordPagesFixture
{
protected:
    ChordDisplayReadingTest()
    {
        page.setBounds (0, 0, 900, 510);
        generator.setPageIndex (1);
    }

    ChordProgressionDisplayComponent& display() { return page.getDisplay(); }

    juce::Image shootDisplay() { return display().createComponentSnapshot (display().getLocalBounds(), true, 1.0f); }

    /** The band below the rows: from the display's bottom outline up to the dark line over it
        (its text is lighter than its grey). */
    juce::Rectangle<int> band (const juce::Image& image)
    {
        const auto bandLuminance = TextInk::luminance (chordDisplayBandGrey);
        int top = image.getHeight() - 2;
        while (top > 0 && TextInk::luminance (image.getPixelAt (1, top - 1)) >= bandLuminance)
            --top;
        return { 1, top, image.getWidth() - 2, image.getHeight() - 1 - top };
    }

    /** Pixels of note names: pixels inside a note (its colour a few pixels to the left and to the
        right on the same row) that are not the note's colour, away from the bar lines (the
        columns of the bar marks in the header). */
    static std::vector<juce::Point<int>> namePixels (const juce::Image& image)
    {
        const auto noteWithin = [&] (int from, int to, int y)
        {
            for (int x = juce::jmax (0, from); x < juce::jmin (image.getWidth(), to); ++x)
                if (isChordDisplayNote (image.getPixelAt (x, y)))
                    return true;
            return false;
        };
        std::vector<juce::Point<int>> found;
        for (int x = 1; x < image.getWidth() - 1; ++x)
        {
            if (image.getPixelAt (x, barMarkRow) == barMark)
                continue;
            for (int y = 26; y < image.getHeight() - 1; ++y)
                if (! isChordDisplayNote (image.getPixelAt (x, y)) && noteWithin (x - 6, x, y) && noteWithin (x + 1, x + 7, y))
                    found.push_back ({ x, y });
        }
        return found;
    }

    /** The height of the tallest name: the longest run of rows holding name pixels (the notes of
        the chords here lie at least two rows apart). */
    static int tallestName (const std::vector<juce::Point<int>>& pixels, int imageHeight)
    {
        std::vector<bool> rows ((size_t)imageHeight, false);
        for (const auto& p : pixels)
            rows[(size_t)p.y] = true;
        int tallest = 0, run = 0;
        for (const bool row : rows)
        {
            run = row ? run + 1 : 0;
            tallest = juce::jmax (tallest, run);
        }
        return tallest;
    }

    /** A progression of one chord a bar, A minor and F major by turns. */
    static std::vector<TestChord> barsOfChords (int bars)
    {
        std::vector<TestChord> chords;
        for (int bar = 0; bar < bars; ++bar)
            chords.push_back ({ bar % 2 == 0 ? std::vector<int>{ 45, 57, 60, 64 } : std::vector<int>{ 41, 57, 60, 65 }, bar * 384,
                                bar * 384 + 384 });
        return chords;
    }

    /** The bar numbers in the header: the boxes around the runs of columns with light ink,
        runs less than a few pixels apart counting as one number. */
    static std::vector<juce::Rectangle<int>> barNumbers (const juce::Image& image)
    {
        const auto inkAt = [&] (int x, int y) { return TextInk::luminance (image.getPixelAt (x, y)) > headerInkLuminance; };
        std::vector<juce::Rectangle<int>> numbers;
        int lastInk = -100;
        for (int x = 1; x < image.getWidth() - 1; ++x)
        {
            juce::Rectangle<int> column;
            for (int y = 1; y < headerRows; ++y)
                if (inkAt (x, y))
                    column = column.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : column.getUnion ({ x, y, 1, 1 });
            if (column.isEmpty())
                continue;
            if (x - lastInk > 3 || numbers.empty())
                numbers.push_back (column);
            else
                numbers.back() = numbers.back().getUnion (column);
            lastInk = x;
        }
        return numbers;
    }

    /** Whether the bar's chord (its columns, inside its bar lines) shows a note name. */
    static bool barIsNamed (const std::vector<juce::Point<int>>& names, int bar, int bars, int width)
    {
        const double from = bar * (double)width / bars, to = (bar + 1) * (double)width / bars;
        return std::any_of (names.begin(), names.end(), [&] (auto p) { return p.x > from && p.x < to - 1; });
    }

    static constexpr int headerRows = 25;
    /** The row of the header that every bar mark crosses: the marks across it and the ticks below the numbers. */
    static constexpr int barMarkRow = 23;
    static inline const juce::Colour barMark{ 0xFF3A3A3A };
    /** Above the header's grey (0xFF5E5E5E): the white numbers and their edges. */
    static constexpr double headerInkLuminance = 0.2;

    WindowLookAndFeel lookAndFeel;
    ChordProgressionEditComponent page{ model };
};
} // namespace

TEST_F (ChordDisplayReadingTest, TheDragBoxLeavesEveryChordInView)
{
    // The highest note of all in the last bar, a few rows below the top of the range: under the
    // drag box that lies over the top right of the rows.
    load ({ { { 45, 57, 60, 64 }, 0, 384 },
            { { 41, 57, 60, 65 }, 384, 768 },
            { { 48, 60, 64, 67 }, 768, 1152 },
            { { 43, 59, 67, 81 }, 1152, 1536 } });
    const auto image = shootDisplay();
    const auto box = page.getChordsDragArea().getBounds() - display().getPosition();
    ASSERT_TRUE (display().getLocalBounds().contains (box));

    int covered = 0;
    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            covered += isChordDisplayNote (image.getPixelAt (x, y)) ? 1 : 0;
    EXPECT_EQ (covered, 0);

    // All four chords still show, the last one whole.
    int lastBar = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = image.getWidth() * 3 / 4 + 2; x < image.getWidth() - 2; ++x)
            lastBar += isChordDisplayNote (image.getPixelAt (x, y)) ? 1 : 0;
    EXPECT_GT (lastBar, 4 * (image.getWidth() / 4 - 8) * 3);
}

TEST_F (ChordDisplayReadingTest, NoteNamesAreLegibleOrLeftOut)
{
    // The rows span whole octaves. Two: rows of 14 px. Three: rows of 10 px, names still in
    // 11-pixel text. Seven: rows of 4 px, too low for a name.
    const struct
    {
        std::vector<TestChord> chords;
        bool named;
    } cases[] = {
        { { { { 48, 60, 64, 67 }, 0, 384 }, { { 52, 59, 64, 67 }, 384, 768 } }, true },
        { { { { 48, 60, 64, 67 }, 0, 384 }, { { 45, 57, 60, 64 }, 384, 768 } }, true },
        { { { { 24, 60, 64, 96 }, 0, 384 }, { { 21, 57, 60, 93 }, 384, 768 } }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chords.front().notes.front());
        load (c.chords);
        const auto image = shootDisplay();
        const auto names = namePixels (image);
        if (c.named)
        {
            EXPECT_GT (names.size(), 20u);
            EXPECT_GE (tallestName (names, image.getHeight()), TextInk::minimumCapitalHeight);
        }
        else
        {
            EXPECT_EQ (names.size(), 0u);
        }
    }
}

TEST_F (ChordDisplayReadingTest, TheHintBelowTheRowsReadsAtFourAndAHalfToOne)
{
    load (twoBarProgression());
    const auto image = shootDisplay();
    const auto area = band (image);
    ASSERT_GE (area.getHeight(), 20);
    EXPECT_GE (TextInk::strongestContrast (image, area), 4.5);
    EXPECT_GE (TextInk::inkBounds (image, area).getHeight(), TextInk::minimumCapitalHeight);
}

TEST_F (ChordDisplayReadingTest, TheImportersLongNoteShowsWhole)
{
    // 300 bars: the import keeps the first 256 and says so, in a note longer than the line.
    std::vector<ChordMidiFixtures::PlayedChord> chords;
    for (int bar = 0; bar < 300; ++bar)
        chords.push_back ({ bar % 2 == 0 ? ChordMidiFixtures::am : ChordMidiFixtures::f, 4.0 * bar, 4.0 * bar + 4.0 });
    const auto file = writeFile ("300 bars.mid", ChordMidiFixtures::fileOf (480, { ChordMidiFixtures::track (chords, 480) }));
    progression.loadMidiFileAsProgression (file.getFullPathName());
    settle();
    ASSERT_FALSE (progression.getInfoTexts().isEmpty()) << shownBoxes();

    // The text on one line of a display wide enough for it, against the page's display.
    const auto inkOfBand = [&]
    {
        const auto image = shootDisplay();
        const auto area = band (image);
        return TextInk::amount (image, area, chordDisplayBandGrey);
    };
    const auto pageWidth = display().getWidth();
    display().setSize (6000, display().getHeight());
    const auto whole = inkOfBand();
    display().setSize (pageWidth, display().getHeight());
    const auto shown = inkOfBand();
    // Wrapped over lines it is the same glyphs; cut with "..." it loses the end.
    EXPECT_GT (shown, 0.98 * whole);
}

TEST_F (ChordDisplayReadingTest, LongProgressionsNumberOnlyTheBarsWhoseNumbersFit)
{
    // 870 pixels of display: 64 bars are 13.6 pixels wide, 256 bars 3.4 pixels.
    for (const int bars : { 16, 64, 100, 256 })
    {
        SCOPED_TRACE (bars);
        load (barsOfChords (bars));
        ASSERT_EQ (display().getNumBars(), bars);
        const auto image = shootDisplay();
        const auto numbers = barNumbers (image);
        ASSERT_GE (numbers.size(), 8u);

        // No bar mark crosses a number.
        for (size_t i = 0; i < numbers.size(); ++i)
        {
            const auto box = numbers[i];
            for (int y = box.getY(); y < box.getBottom(); ++y)
                for (int x = box.getX(); x < box.getRight(); ++x)
                    ASSERT_NE (image.getPixelAt (x, y), barMark) << "number " << i + 1 << " at x " << box.getX();
        }

        // Every bar is still marked below the numbers.
        int marks = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            marks += image.getPixelAt (x, barMarkRow) == barMark ? 1 : 0;
        EXPECT_GE (marks, bars - 1);
    }
}

TEST_F (ChordDisplayReadingTest, NoteNamesShowOnEveryChordOrOnNone)
{
    // Bars 13.6 to 21.8 pixels wide, around the width a name needs; from bar to bar their widths
    // differ by a pixel.
    int namedRolls = 0, bareRolls = 0;
    for (int bars = 40; bars <= 64; bars += 4)
    {
        SCOPED_TRACE (bars);
        load (barsOfChords (bars));
        const auto image = shootDisplay();
        const auto names = namePixels (image);
        int named = 0;
        for (int bar = 0; bar < bars; ++bar)
            named += barIsNamed (names, bar, bars, image.getWidth()) ? 1 : 0;
        EXPECT_TRUE (named == 0 || named == bars) << named << " of " << bars << " chords named";
        (named == bars ? namedRolls : bareRolls) += 1;
    }
    // Both sides of the fit are in the table.
    EXPECT_GT (namedRolls, 0);
    EXPECT_GT (bareRolls, 0);
}
