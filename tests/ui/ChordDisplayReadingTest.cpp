// The edit page's piano roll as a reader meets it, in snapshots: the drag box leaves the chords
// in view, the note names are legible or left out, the line below the rows reads at 4.5:1 and
// shows its whole text.
#include "support/ChordMidiFixtures.h"
#include "support/TextInk.h"
#include "ui/ChordPagesFixture.h"
#include "ui/ChordProgressionDisplayComponent.h"
#include "ui/ChordProgressionEditComponent.h"
#include "ui/PatchModelMidiDragDropComponent.h"
#include "ui/WindowLookAndFeel.h"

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
        const juce::Colour barMark (0xFF3A3A3A);
        std::vector<juce::Point<int>> found;
        for (int x = 1; x < image.getWidth() - 1; ++x)
        {
            if (image.getPixelAt (x, 10) == barMark)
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
