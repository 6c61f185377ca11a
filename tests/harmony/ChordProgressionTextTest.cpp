/*
 * Tests the plain-text chord progression format. writeChordProgressionText emits the header fields
 * in a fixed order and then the note events as "N<note>,<velocity>:<tick>" and "n<note>:<tick>"
 * items, and readChordProgressionText parses such text leniently back into
 * ChordProgressionFileData. Most cases write, read and write again to check that the text stays
 * byte-identical. The last cases cover the shared parsing helpers and the tempo's range and
 * notation.
 */
#include "base/TextUtilities.h"
#include "harmony/ChordProgressionFileData.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
/** Every event as "N60,100@0" / "n60@384" with its channel when not 1. */
juce::StringArray describeText (const juce::MidiMessageSequence& sequence)
{
    // Passing true to isNoteOn reports a zero-velocity note-on as "N..,0". That separates it from
    // a real note-off, which the "N0,0@0" case below relies on.
    juce::StringArray out;
    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;
        juce::String text = m.isNoteOn (true) ? "N" + juce::String (m.getNoteNumber()) + "," + juce::String (m.getVelocity())
                                              : "n" + juce::String (m.getNoteNumber());
        text << "@" << m.getTimeStamp();
        if (m.getChannel() != 1)
            text << " ch" << m.getChannel();
        out.add (text);
    }
    return out;
}

// The full section has five notes that start at tick 0 and end at 768. Rewriting it must reproduce
// it exactly, and root 7 with scale 1 must display as "G Minor".
const char* const exampleSection = "bpm:120;mt:4;mb:4;tpq:96;sRoot:7;sScale:1;data:N62,100:0|N70,100:0|N74,100:0|N55,100:0|"
                                   "N65,100:0|n62:768|n70:768|n74:768|n55:768|n65:768|;";
} // namespace

TEST (ChordProgressionText, WritesEveryFieldInOrderAndRoundTripsByteIdentical)
{
    ChordProgressionFileData data;
    data.bpm = 128.5;
    data.numerator = 3;
    data.denominator = 4;
    data.scale.setRootNote (9);
    data.scale.setScaleNumber (1);
    // This note-on is stamped 0.7 and written at tick 0, and the note-off at 287.9 is written at
    // 287, so ticks are truncated toward zero.
    data.sequence.addEvent (juce::MidiMessage::noteOn (5, 57, (juce::uint8)90), 0.7);
    data.sequence.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8)0), 100.0); // a note-off in disguise
    data.sequence.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 100.0);    // not written
    data.sequence.addEvent (juce::MidiMessage::noteOff (1, 57, (juce::uint8)64), 287.9);

    const auto text = writeChordProgressionText (data);
    // tpq is 96 here because it was never set. The channel-5 note loses its channel, and the
    // controller leaves no trace.
    EXPECT_EQ (text, "bpm:128.5;mt:3;mb:4;tpq:96;sRoot:9;sScale:1;data:N57,90:0|n60:100|n57:287|;");

    ChordProgressionFileData read;
    readChordProgressionText (read, text);
    EXPECT_EQ (writeChordProgressionText (read), text);
    EXPECT_EQ (describeText (read.sequence), juce::StringArray ({ "N57,90@0", "n60@100", "n57@287" })); // channel 1 throughout

    // The same object is read into again, and the rewrite equals exampleSection exactly, so the
    // second read replaces both the earlier events and the header.
    readChordProgressionText (read, exampleSection);
    EXPECT_EQ (writeChordProgressionText (read), exampleSection);
    EXPECT_EQ (read.scale.getDisplayName(), "G Minor");
}

TEST (ChordProgressionText, EmptySequenceAndTempoNotation)
{
    ChordProgressionFileData data;
    // The defaults are a tempo of 0, 4/4 time, 96 ticks per quarter, root 0 and scale 2.
    EXPECT_EQ (writeChordProgressionText (data), "bpm:0;mt:4;mb:4;tpq:96;sRoot:0;sScale:2;data:;");

    // These expectations show six significant digits, with exponent notation for very large or
    // very small tempos: 99.99999 rounds to "100", and 0.00005 becomes "5e-05" while 0.0001 stays
    // plain.
    const std::pair<double, const char*> tempos[] = { { 120.0, "120" },         { 128.5, "128.5" },   { 99.99999, "100" },
                                                      { 1500000.0, "1.5e+06" }, { 0.00005, "5e-05" }, { 0.0001, "0.0001" } };
    for (const auto& [bpm, expected] : tempos)
        EXPECT_EQ (formatTempo (bpm), expected) << bpm;
}

TEST (ChordProgressionText, ReadsLenientlyAndSkipsWhatItCannotUse)
{
    struct Case
    {
        const char* text;
        juce::StringArray events;
    };
    // Velocity keeps its low eight bits and is then limited to 127, so 300 becomes 44 and 200
    // becomes 127. The note keeps its low seven bits, so 200 becomes 72 and -1 becomes 127. Events
    // from several data fields are merged in time order, with ties kept in text order.
    const Case cases[] = {
        { "data:N60:0|", { "N0,0@0" } },         // no comma: note and velocity empty
        { "data:N60,300:0|", { "N60,44@0" } },   // low eight bits of the velocity
        { "data:N200,100:0|", { "N72,100@0" } }, // low seven bits of the note
        { "data:N-1,100:0|", { "N127,100@0" } },
        { "data:N60,200:0|", { "N60,127@0" } },                                            // velocity limited to 127
        { "data:x60:0|N60|n60|N61,100:5|", { "N61,100@5" } },                              // unknown, without colon
        { "data:N60,100:-5|n60:-1|N62,100:3|", { "N62,100@3" } },                          // negative ticks are dropped
        { "data:n60:7|N60,100:7|;data:N64,100:0", { "N64,100@0", "n60@7", "N60,100@7" } }, // two data fields, stable order
        { "data:  N60 , 100 : 0 | n60:96 |\r\n", { "N60,100@0", "n60@96" } },
        { "data:N60,100:99999999999999|", {} }, // beyond any progression's length
    };
    for (const auto& c : cases)
    {
        // Each case reads into a fresh object, so events from earlier cases cannot leak in.
        ChordProgressionFileData data;
        readChordProgressionText (data, c.text);
        EXPECT_EQ (describeText (data.sequence), c.events) << c.text;
    }
}

TEST (ChordProgressionText, HeaderFieldsResetAndAreReadInAnyOrder)
{
    ChordProgressionFileData data;
    // Keys may come in any order, with blanks before the colon and CRLF between fields. Unknown
    // keys and items without a colon are skipped, and "mt:x" reads as 0.
    readChordProgressionText (data, "sScale:0;\r\nsRoot:14;bpm : 128.5;unknown:3;tpq:480;mt:x;mb:8;noColon");
    EXPECT_DOUBLE_EQ (data.bpm, 128.5);
    EXPECT_EQ (data.numerator, 0); // stored as read; users of the metre treat it as 4/4
    EXPECT_EQ (data.denominator, 8);
    EXPECT_EQ (data.ticksPerQuarter, 480);
    EXPECT_EQ (data.scale.getRootNote(), 2); // taken modulo 12
    EXPECT_EQ (data.scale.getScaleNumber(), 0);

    // Fields absent from this text fall back to their defaults (numerator 4, tpq 96) rather than
    // keeping 0 and 480. A root of -1 wraps to 11, an unknown scale number becomes chromatic, and
    // "nan" gives a tempo of 0.
    readChordProgressionText (data, "sRoot:-1;sScale:99;bpm:nan");
    EXPECT_EQ (data.scale.getRootNote(), 11);
    EXPECT_EQ (data.scale.getScaleNumber(), ScaleModel::chromaticScale);
    EXPECT_EQ (data.bpm, 0.0);
    EXPECT_EQ (data.numerator, 4);
    EXPECT_EQ (data.ticksPerQuarter, 96);
}

TEST (ChordProgressionText, EventCountIsCapped)
{
    juce::StringArray items;
    // Fifty more events than allowed are written, at distinct ticks, and only maxEvents of them
    // are kept.
    for (int i = 0; i < ChordProgressionFileData::maxEvents + 50; ++i)
        items.add ("N60,100:" + juce::String (i));
    const auto text = "data:" + items.joinIntoString ("|");

    ChordProgressionFileData data;
    readChordProgressionText (data, text);
    EXPECT_EQ (data.sequence.getNumEvents(), ChordProgressionFileData::maxEvents);
}

TEST (TextBetween, DelimitersAndLenientIntegers)
{
    EXPECT_EQ (textBetween ("a[12]b", '[', ']'), "12");
    // The close delimiter appears before the open one here, so nothing lies between them and the
    // result is empty.
    EXPECT_EQ (textBetween ("a]1[b", '[', ']'), "");
    EXPECT_EQ (textBetween ("Add passing chords (2)", '(', ')'), "2");
    // Blanks inside the delimiters are skipped, and a missing pair gives 0.
    EXPECT_EQ (parseIntBetween ("Reset after x bars ( 4)", '(', ')'), 4);
    EXPECT_EQ (parseIntBetween ("nothing", '(', ')'), 0);

    // Leading blanks are skipped, a sign is accepted and digits stop at the first other character.
    // Text with no digits gives 0, and values past the int range saturate at its limits.
    const std::pair<const char*, int> integers[] = { { "  42abc", 42 },
                                                     { "-7", -7 },
                                                     { "+3", 3 },
                                                     { "x1", 0 },
                                                     { "", 0 },
                                                     { "99999999999", 2147483647 },
                                                     { "-99999999999", -2147483647 - 1 } };
    for (const auto& [text, value] : integers)
        EXPECT_EQ (parseLenientInt (text), value) << text;
}

TEST (ChordProgressionText, BytesOutsideAsciiAreDroppedBeforeReading)
{
    const char bytes[] = "data:N52,1\xbb"
                         "0:0|N66,100:0|\xc3;";
    // The length is passed explicitly because the bytes are not valid UTF-8. The stray byte
    // between "1" and "0" is dropped, so the velocity reads as 10.
    const auto text = juce::String::fromUTF8 (bytes, (int)sizeof (bytes) - 1);
    ChordProgressionFileData data;
    readChordProgressionText (data, text);
    EXPECT_EQ (describeText (data.sequence), juce::StringArray ({ "N52,10@0", "N66,100@0" }));
}

// A tempo read from a text is a finite number within the tempos a host runs at, or 0 (none), so
// that what is written of it reads back as the same text: a file no longer changes each time it
// is saved.
TEST (ChordProgressionText, TempoIsFiniteAndHeldToItsRangeSoThatSavingIsStable)
{
    // Tempos that overflow or underflow, and negative or infinite ones, read as 0 (none). Finite
    // values beyond the limits are held to maxTempo or minTempo, and "120,5" stops at the comma,
    // giving 120.
    const std::pair<std::string, double> cases[] = {
        { "bpm :111.1E0200000000;", 0.0 },
        { "\xe0\x93 bpm :111.1E0200000000\x90;data:N60,100:0|n60:96|;", 0.0 },
        { "bpm:111.1E02000000000000000000;", 0.0 },
        { "bpm:1e-400;", 0.0 },
        { "bpm:1e308;", ChordProgressionFileData::maxTempo },
        { "bpm:5000;", ChordProgressionFileData::maxTempo },
        { "bpm:0.25;", ChordProgressionFileData::minTempo },
        { "bpm:-120;", 0.0 },
        { "bpm:inf;", 0.0 },
        { "bpm:128.5;", 128.5 },
        { "bpm:99.999999999;", 99.999999999 },
        { "bpm: 120,5;", 120.0 },
    };
    for (const auto& [bytes, bpm] : cases)
    {
        ChordProgressionFileData first;
        readChordProgressionText (first, juce::String::fromUTF8 (bytes.data(), (int)bytes.size()));
        EXPECT_DOUBLE_EQ (first.bpm, bpm) << bytes;

        // Writing the tempo that was read, then reading and writing it again, must give the same
        // text.
        const auto written = writeChordProgressionText (first);
        ChordProgressionFileData second;
        readChordProgressionText (second, written);
        EXPECT_EQ (writeChordProgressionText (second), written) << bytes;
    }

    // Whatever the model holds, the text it writes reads back to itself.
    for (const auto bpm :
         { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), -1.0, 1.0e9, 1.0e-9 })
    {
        // These model values are infinite, NaN, negative, far too large or far too small, yet the
        // text written from each must still read back to itself.
        ChordProgressionFileData data;
        data.bpm = bpm;
        const auto written = writeChordProgressionText (data);
        ChordProgressionFileData read;
        readChordProgressionText (read, written);
        EXPECT_EQ (writeChordProgressionText (read), written) << bpm;
    }
}
