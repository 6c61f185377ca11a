/*
 * Checks how the variables text is parsed into typed values. A table of small texts, each with its
 * own checks on getString, getInt, getDouble and getColour, runs as one parameterised test per
 * entry, and each entry parses into a fresh store. A fixture parses the text that
 * buildUiVariablesText produces and checks the values the interface reads from it. Another test
 * checks the line endings of the embedded resource byte by byte. Cases are named by their position
 * in the table, so inserting a case renames every case after it.
 */
#include "core/VariablesStore.h"
#include "base/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
// One parse case. The title serves only a reader of the table, since test names come from the
// index. The text goes to parse, and the check runs its expectations on the store that results.
struct ParseCase
{
    const char* title;
    const char* text;
    std::function<void (const VariablesStore&)> check;
};

class VariablesParse : public testing::TestWithParam<ParseCase>
{
};

// Each case gets a new store, so no assignment from an earlier case can leak into it. The check
// receives the store as const and can only look values up.
TEST_P (VariablesParse, GivesTheTypedValues)
{
    VariablesStore store;
    store.parse (GetParam().text);
    GetParam().check (store);
}

// clang-format off
const ParseCase parseCases[] = {
    { "append joins texts on a new line", "testString2 = hello\ntestString2 += world 2",
      [] (const VariablesStore& s) { EXPECT_EQ (s.getString ("testString2", ""), "hello\nworld 2"); } },
    { "doubles add up and comments change nothing", "testDouble = double 42.42\ntestDouble += double 4200.0\n// testDouble += 1.0",
      [] (const VariablesStore& s) { EXPECT_DOUBLE_EQ (s.getDouble ("testDouble", 0), 4242.42); } },
    { "a later integer assignment replaces", "testInt = int 42\r\nother = 1\rtestInt = int 4242",
      [] (const VariablesStore& s) {
          // Line breaks may be CRLF, a lone CR or a lone LF. The later assignment still replaces
          // 42 with 4242, and "other" is split off as a line of its own.
          EXPECT_EQ (s.getInt ("testInt", 0), 4242);
          // getString returns the raw value including its type word, so the integer read and the
          // text read of one name differ.
          EXPECT_EQ (s.getString ("testInt", ""), "int 4242");
          EXPECT_EQ (s.getString ("other", ""), "1");
      } },
    { "integers add up on append, also negative ones", "n = int 5\nn += int -7",
      [] (const VariablesStore& s) { EXPECT_EQ (s.getInt ("n", 0), -2); } },
    { "integers saturate instead of overflowing", "big = int 99999999999999999999\nsmall = int -99999999999999999999",
      [] (const VariablesStore& s) {
          // Twenty digits exceed an int. The read clamps to the int limits rather than wrapping
          // round.
          EXPECT_EQ (s.getInt ("big", 0), std::numeric_limits<int>::max());
          EXPECT_EQ (s.getInt ("small", 0), std::numeric_limits<int>::min());
      } },
    { "integer conversion stops at the first other character", "a = int 12abc\nb = int abc",
      [] (const VariablesStore& s) {
          // "12abc" reads as 12. "abc" reads as 0, not as the -1 fallback: a name that is present
          // but has no digits still gives zero.
          EXPECT_EQ (s.getInt ("a", -1), 12);
          EXPECT_EQ (s.getInt ("b", -1), 0);
      } },
    { "six hex digits give a transparent colour", "testColour = colour #174242\nplay = colour #FF487E89",
      [] (const VariablesStore& s) {
          // With six hex digits the alpha byte stays zero, so #174242 is fully transparent. Eight
          // digits carry their own alpha in the top byte.
          EXPECT_EQ (s.getColour ("testColour").getARGB(), 0x00174242u);
          EXPECT_EQ (s.getColour ("play").getARGB(), 0xFF487E89u);
          // A colour name that is not set gives opaque black, not transparent black.
          EXPECT_EQ (s.getColour ("missing").getARGB(), 0xFF000000u);
          EXPECT_EQ (s.getColour ("testColour"), juce::Colour (0x00174242u));
      } },
    { "a colour without digits is transparent black, a long one keeps the low 32 bits", "c = colour #\nd = colour #123456789A",
      [] (const VariablesStore& s) {
          // A lone # gives 0. Ten digits keep only the last eight, so 123456789A becomes 3456789A.
          EXPECT_EQ (s.getColour ("c").getARGB(), 0u);
          EXPECT_EQ (s.getColour ("d").getARGB(), 0x3456789Au);
      } },
    { "a value starting with a comment is empty", "demoFileName = //4 bars Minor downwards 01.cps",
      [] (const VariablesStore& s) { EXPECT_EQ (s.getString ("demoFileName", "x"), ""); } },
    { "only the first = splits", "chordTransformActions =  Original = 0,0,0,0,0,0,0_;",
      [] (const VariablesStore& s) { EXPECT_EQ (s.getString ("chordTransformActions", ""), "Original = 0,0,0,0,0,0,0_;"); } },
    { "a value holding += makes an append line", "a = x += y",
      [] (const VariablesStore& s) {
          // The += split takes precedence over the first =. The name becomes "a = x" with the
          // value "y", and "a" itself is never set.
          EXPECT_EQ (s.getString ("a = x", ""), "y");
          EXPECT_EQ (s.getString ("a", "missing"), "missing");
      } },
    { "the marker counts anywhere in a text", "word = paint 7 coats",
      [] (const VariablesStore& s) {
          // "paint" contains the letters of the int marker. The integer read gives 0, not 7 and
          // not the -1 fallback, while the text read keeps the whole value.
          EXPECT_EQ (s.getInt ("word", -1), 0);
          EXPECT_EQ (s.getString ("word", ""), "paint 7 coats");
      } },
    { "a plain assignment keeps an earlier integer", "x = int 3\nx = three",
      [] (const VariablesStore& s) {
          // A later untyped assignment replaces the text but leaves the integer from "int 3" in
          // place, so the two reads disagree.
          EXPECT_EQ (s.getInt ("x", 0), 3);
          EXPECT_EQ (s.getString ("x", ""), "three");
      } },
    { "lines without = and empty lines are ignored", "  \n\njust words\n// x = 1\n",
      [] (const VariablesStore& s) {
          // A line with no = is dropped whole. A line starting with // is a comment even though it
          // holds an =.
          EXPECT_EQ (s.getString ("just words", "none"), "none");
          EXPECT_EQ (s.getString ("x", "none"), "none");
      } },
    { "names are case-sensitive", "Name = a",
      [] (const VariablesStore& s) { EXPECT_EQ (s.getString ("name", "none"), "none"); } },
};
// clang-format on

INSTANTIATE_TEST_SUITE_P (Lines, VariablesParse, testing::ValuesIn (parseCases),
                          [] (const testing::TestParamInfo<ParseCase>& info) { return "case" + std::to_string (info.index); });

// Parses the factory text before each test, so every test reads the values as the interface would.
class FactoryVariables : public testing::Test
{
protected:
    void SetUp() override { store.parse (VariablesStore::buildUiVariablesText()); }
    VariablesStore store;
};

TEST_F (FactoryVariables, TheEmbeddedTextIsCrLfWithoutFinalLineEnd)
{
    int size = 0;
    // The resource is looked up by name, and its size comes back through the out parameter.
    const auto* data = getEmbeddedResource ("variablesCorvalis_txt", size);
    ASSERT_NE (data, nullptr);
    const std::string text (data, static_cast<size_t> (size));
    // rfind at position 0 tests only a prefix: the text must begin with exactly this line and its
    // CRLF.
    EXPECT_EQ (text.rfind ("testString = hello, world\r\n", 0), 0u);
    // The last line carries no line end.
    EXPECT_NE (text.back(), '\n');
    // Every LF must follow a CR and every CR must precede an LF. Mixed endings fail at the first
    // stray byte, and the message gives its offset.
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\n')
        {
            ASSERT_TRUE (i > 0 && text[i - 1] == '\r') << "lone line feed at byte " << i;
        }
        if (text[i] == '\r')
        {
            ASSERT_TRUE (i + 1 < text.size() && text[i + 1] == '\n') << "lone carriage return at byte " << i;
        }
    }
}

TEST_F (FactoryVariables, IntegersDoublesAndColours)
{
    const std::pair<const char*, int> ints[] = { { "uiWidth", 900 },
                                                 { "uiHeight", 510 },
                                                 { "modificatorPanelWidth", 379 },
                                                 { "showTagSearchField", 1 },
                                                 { "showSwingAndOctaveField", 1 },
                                                 { "showTempoField025", 1 },
                                                 { "factoryChordProgressionsAvailable", 1 },
                                                 { "alwaysCalculateNumberOfBeatsAutomatically", 1 },
                                                 { "testInt", 4242 } };
    for (const auto& [name, value] : ints)
        EXPECT_EQ (store.getInt (name, -99), value) << name;
    // The -99 fallback comes back, so the factory text sets no value for this name.
    EXPECT_EQ (store.getInt ("generateTagsAndWriteThemToFile", -99), -99);
    // The raw text keeps the "int " marker in front of the number.
    EXPECT_EQ (store.getString ("uiWidth", ""), "int 900");

    EXPECT_DOUBLE_EQ (store.getDouble ("patchBackgroundAlpha", 0), 0.45);
    EXPECT_DOUBLE_EQ (store.getDouble ("testDouble", 0), 4242.42);

    // Every factory colour is opaque except testColour. It is written with six digits and so has
    // zero alpha.
    const std::pair<const char*, juce::uint32> colours[] = {
        { "playButtonActive", 0xFF487E89 },
        { "playButtonInactive", 0xFF4E4E4E },
        { "cProgressBar", 0xFF707070 },
        { "cPatchBackground", 0xFF424242 },
        { "cPatchLine", 0xFF131313 },
        { "cActivePatchMarker", 0xFF845F88 },
        { "cMidiDragDropColour1", 0xFFA57E75 },
        { "cMidiDragDropColour2", 0xFF693091 },
        { "cModificatorPanel", 0xFF2A2A2A },
        { "cModificatorPanelTitleBar", 0xFF343434 },
        { "cModificatorPanelTitleBarLine", 0xFF1A1A1A },
        { "cModificatorPanelTag", 0xFF4E4E4E },
        { "testColour", 0x00174242 },
    };
    for (const auto& [name, value] : colours)
        EXPECT_EQ (store.getColour (name).getARGB(), value) << name;
}

TEST_F (FactoryVariables, Texts)
{
    EXPECT_EQ (store.getString ("testString", ""), "hello, world");
    // Both texts come from the factory text's += lines, so their parts are joined by a newline.
    EXPECT_EQ (store.getString ("testString2", ""), "hello\nworld 2");
    EXPECT_EQ (store.getString ("chordTransformActions", ""),
               "Original = 0,0,0,0,0,0,0_;\nSmooth player = 9,20,0,0,0,0,0_;\nOpen chords = 9,20,2,0,0,0,0_;");
    EXPECT_EQ (store.getString ("automaticTagsFromNames", ""), "bass = bass; keys = keys; strings = strings; chords = chords; "
                                                               "arpeggio = arpeggio, arp; melody = melody, melodic, lead;");
    EXPECT_EQ (store.getString ("automaticSoundsFromNames", ""),
               "acid = wkq_303_5; simple + chords = msg_synth_strings_2; pluck = wkq_pluck_4; bass + focus = wkq_bass_1; "
               "chords + bass = wkq_supersaw_2; piano = wkq_trancepiano_3; guitar = msg_nylon_string_guitar; melodic + bass = "
               "wkq_bass_1; bass = wkq_bass_1; drone = wkq_supersaw_2; organ = gu_percussive_organ; pad = wkq_supersaw_2; "
               "arpeggio = wkq_supersaw_2; keys = wkq_supersaw_2; chords = wkq_pluck_4; strings = wkq_supersaw_2; layered + "
               "melody = wkq_pluck_4; layered = wkq_pluck_4; melody = wkq_supersaw_2; runner = wkq_supersaw_2; duo + tones = "
               "wkq_pluck_4; ostinato = wkq_supersaw_2;");
    // The "missing" fallback lets these checks tell an empty value from a name that is not set at
    // all.
    EXPECT_EQ (store.getString ("tagClusters", "missing"), "");
    EXPECT_EQ (store.getString ("generalTagName", ""), "Tags");
    EXPECT_EQ (store.getString ("loadPatchesInWkqDirectory", "missing"), "");
    EXPECT_EQ (store.getString ("demoFileName", "missing"), "4 bars Minor trance euphoric 01.cps");
    EXPECT_EQ (store.getString ("chordProgressionGeneratorsInvisible", "missing"), "");
    EXPECT_EQ (store.getString ("chordProgressionGenerators", ""),
               "generator4barsStandard; generator8barsStandard; generator4barsGoUp; generator8barsGoUp1; generator8barsGoUp2");

    // The value is stored with placeholder words instead of slashes. The check only asks that both
    // placeholders are there and that no slash is.
    const auto website = store.getString ("infoWebsite", "");
    EXPECT_TRUE (website.contains ("_SLASH_") && website.contains ("PRODUCTNAME") && ! website.containsChar ('/')) << website;
}

TEST_F (FactoryVariables, GeneratorDefinitionsLineByLine)
{
    // The eight-bar standard definition, one entry per line. The other four definitions are built
    // from it by replacing entries or picking a subset, so a change to a shared line is made here
    // once.
    const juce::StringArray standard8{ "Name: 8 bars standard [Minor, Major...]",
                                       "Scale: Minor | Minor | Minor | Major",
                                       "Key: A | B | A# | E | F | G",
                                       "Bars and Chords Amount: 8, 8",
                                       "Harmonic Rhythm Style: Straight",
                                       "Bass Notes: From Chordlist Trance",
                                       "Modify: Randomize chords starting from Bar 7 | Randomize chords starting from Bar 8",
                                       "Modify: Reset close notes algorithm after x bars (4)",
                                       "Chords from Bass Notes: Trance1",
                                       "Flow: Top and bass lead",
                                       "Modify: Remove passing chords algorithm (all)",
                                       "Modify: Add passing chords algorithm (moveTopNoteCloser)",
                                       "Flow: Add passing chords (2)  | Nothing | Nothing" };
    // Each ascending variant differs from standard8 only in entry 0 (the name) and entry 9 (the
    // first Flow line).
    auto up1 = standard8;
    up1.set (0, "Name: 8 bars ascending top [Minor, Major...]");
    up1.set (9, "Flow: Top and bass lead go up always ascending");
    auto up2 = standard8;
    up2.set (0, "Name: 8 bars mostly ascending top [Minor, Major...]");
    up2.set (9, "Flow: Top and bass lead go up");
    // The four-bar definitions take entries 1, 2, 4, 5, 8 and 9 of the eight-bar one, with their
    // own name and bar count. They have no Modify lines and no second Flow line.
    const juce::StringArray standard4{ "Name: 4 bars standard [Minor, Major...]",
                                       standard8[1],
                                       standard8[2],
                                       "Bars and Chords Amount: 4, 4",
                                       standard8[4],
                                       standard8[5],
                                       standard8[8],
                                       standard8[9] };
    const juce::StringArray up4{ "Name: 4 bars ascending top [Minor, Major...]",
                                 standard8[1],
                                 standard8[2],
                                 "Bars and Chords Amount: 4, 4",
                                 standard8[4],
                                 standard8[5],
                                 standard8[8],
                                 "Flow: Top and bass lead go up always ascending" };

    const std::pair<const char*, juce::StringArray> definitions[] = { { "generator8barsStandard", standard8 },
                                                                      { "generator8barsGoUp1", up1 },
                                                                      { "generator8barsGoUp2", up2 },
                                                                      { "generator4barsStandard", standard4 },
                                                                      { "generator4barsGoUp", up4 } };
    // Each definition must equal its lines joined by a single newline, as the += appends produce.
    for (const auto& [name, lines] : definitions)
        EXPECT_EQ (store.getString (name, ""), lines.joinIntoString ("\n")) << name;

    // For these two definitions only the "Name: " start is checked.
    for (const auto* name : { "generator4bars3or4chordsOrig", "generator4bars3or4chordsOrigOrig" })
        EXPECT_TRUE (store.getString (name, "").startsWith ("Name: ")) << name;
}
} // namespace
