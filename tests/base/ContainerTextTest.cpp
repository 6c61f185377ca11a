/*
 * Tests a text container format: a document and a four-character tag are encoded into a marked
 * block, then decoded back, validated and split out of pasted text. Long documents encode with
 * their payload grouped by spaces, so tests strip spaces with ungrouped before decoding directly,
 * as the splitter does. splitContainerText reads Folder: and File: headers ahead of blocks and
 * gives each entry a target path under base(). Other tests check that bad input is refused:
 * damaged or oversized blocks, paths leading out of the base folder, and cut-short UTF-8.
 */
#include "base/ContainerText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Removes every space, undoing the grouping; decodeContainer refuses the grouped form.
juce::String ungrouped (const juce::String& block)
{
    return block.removeCharacters (" ");
}

// Every target path the splitter produces must stay under this folder.
juce::File base()
{
    return TestHome::folder().getChildFile ("presets");
}
} // namespace

TEST (ContainerText, KnownBlocksEncodeAndDecode)
{
    // Fixed encodings show the block layout: start marker and tag, then the payload between
    // underscores, then the tag and end marker.
    EXPECT_EQ (encodeContainer ("abc", "cps1"), "wkqscps1_ddeNpLTEoGAAJNASc=_cps1wkqe");
    EXPECT_EQ (decodeContainer ("wkqscps1_ddeNpLTEoGAAJNASc=_cps1wkqe"), "abc");
    EXPECT_EQ (decodeContainer ("wkqslyp1_40eNpLTEpOSU1Lz8jMys7JzcsvKCwqLiktK6+orAIAkIYLIA==_lyp1wkqe"),
               "abcdefghijklmnopqrstuvwxyz");
    // An empty document gives an empty string, not an empty block.
    EXPECT_EQ (encodeContainer ("", "lyp1"), "");
    // The tag is still found with surrounding whitespace and a newline.
    EXPECT_EQ (getContainerTag (" wkqscps1_ddeNpLTEoGAAJNASc=_cps1wkqe\n"), "cps1");
}

TEST (ContainerText, LongDocumentsRoundTripInGroupsOfSixteen)
{
    juce::String document;
    // A fixed seed keeps the document reproducible; items 0, 13, 26 and so on end with CRLF, so
    // those line endings must survive the round trip.
    juce::Random random (7);
    for (int i = 0; i < 2000; ++i)
        document << juce::String::toHexString (random.nextInt()) << (i % 13 == 0 ? "\r\n" : " ")
                 << juce::String::fromUTF8 ("\xc3\xa4");

    const auto block = encodeContainer (document, "lyp1");
    // Takes the text between the first and last underscore and skips its first two characters, the
    // checksum, leaving only the space-separated groups.
    const auto payload = block.fromFirstOccurrenceOf ("_", false, false).upToLastOccurrenceOf ("_", false, false).substring (2);
    for (const auto& group : juce::StringArray::fromTokens (payload, " ", ""))
        EXPECT_LE (group.length(), 16);
    EXPECT_FALSE (payload.contains ("/"));

    // Grouped blocks must be cleaned (as the splitter does) before they decode.
    EXPECT_EQ (decodeContainer (block), "");
    EXPECT_EQ (decodeContainer (ungrouped (block)), document);
}

TEST (ContainerText, DamagedBlocksAreRefused)
{
    const auto good = ungrouped (encodeContainer ("some text that is long enough to fill a few groups", "lyp1"));
    ASSERT_TRUE (isValidContainerBlock (good));

    auto wrongChecksum = good;
    const auto checksumAt = good.indexOf ("_") + 1;
    // Sets the first checksum character to '1' if it was '0', otherwise to '0', so it always
    // differs from the original.
    wrongChecksum = good.substring (0, checksumAt) + (good[checksumAt] == '0' ? "1" : "0") + good.substring (checksumAt + 1);

    // Every case must fail validation and also decode to an empty string.
    const juce::String cases[] = {
        wrongChecksum,
        good.replace ("_lyp1wkqe", "_dwp1wkqe"),              // tags differ
        good.substring (0, good.length() - 20) + "_lyp1wkqe", // truncated payload
        good.replace ("wkqs", "WKQS"),
        "wkqslyp1__lyp1wkqe",
        "wkqs_wkqe",
        "",
        "wkqslyp1_ab_lyp1wkqe",
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (isValidContainerBlock (c)) << c;
        EXPECT_EQ (decodeContainer (c), "") << c;
    }
}

TEST (ContainerText, OversizedPayloadIsRefused)
{
    // One byte over the limit: the block passes the structural check, yet decoding refuses it.
    const auto huge = juce::String::repeatedString ("a", maxContainerDocumentBytes + 1);
    const auto block = ungrouped (encodeContainer (huge, "lyp1"));
    ASSERT_TRUE (isValidContainerBlock (block));
    EXPECT_EQ (decodeContainer (block), "");
}

TEST (ContainerText, SplitterFollowsFolderAndFileHeaders)
{
    const auto a = encodeContainer ("<page/>", "lyp1");
    const auto b = encodeContainer ("<page index=\"2\"/>", "dwp1");
    const auto c = encodeContainer ("cps text", "cps1");
    const auto d = encodeContainer ("other", "zzz9");

    juce::Random random (42);
    // The headers apply to a; b stays in sub with a generated .pge name, the cps1 block gets .cps,
    // and the unknown tag zzz9 gets no extension.
    const auto text = "Folder: sub;\nFile: x.pge;\n" + a + "\n\n" + b + "\n" + c + "\r\n" + d;
    auto entries = splitContainerText (text, base(), &random);
    ASSERT_EQ (entries.size(), 4);

    EXPECT_EQ (entries[0].getTargetPath(), base().getChildFile ("sub/x.pge").getFullPathName());
    EXPECT_EQ (juce::File (entries[1].getTargetPath()).getParentDirectory(), base().getChildFile ("sub"));
    EXPECT_TRUE (entries[1].getTargetPath().endsWith (".pge"));
    EXPECT_TRUE (entries[2].getTargetPath().endsWith (".cps"));
    EXPECT_FALSE (juce::File (entries[3].getTargetPath()).getFileName().containsChar ('.'));

    EXPECT_EQ (decodeContainer (entries[0].getBlock()), "<page/>");
    EXPECT_EQ (decodeContainer (entries[2].getBlock()), "cps text");

    // Entries keep their split order (lyp1 before dwp1), not the order of the tag list.
    const auto pages = filterContainerEntries (entries, { "dwp1", "lyp1" });
    ASSERT_EQ (pages.size(), 2);
    EXPECT_EQ (pages[0].getBlock(), entries[0].getBlock());
    EXPECT_EQ (pages[1].getBlock(), entries[1].getBlock());
}

TEST (ContainerText, SplitterNeverLeavesTheBaseFolder)
{
    const auto block = encodeContainer ("<page/>", "lyp1");
    // Parent references, an absolute path, a prefix-sharing sibling and a tilde each make the
    // split return nothing, not an entry placed elsewhere.
    const juce::String escapes[] = {
        "File: ../outside.pge;" + block,
        "File: sub/../../outside.pge;" + block,
        "File: /etc/evil.pge;" + block,
        "Folder: ../;" + block,
        // A sibling folder whose name merely starts with the base folder's name.
        "Folder: ../presets-evil/;" + block,
        "File: ~b0e;" + block,
        "Folder: ~;" + block,
    };
    for (const auto& text : escapes)
        EXPECT_TRUE (splitContainerText (text, base()).isEmpty()) << text;
}

TEST (ContainerText, SplitterRepairsAMissingEndMarkerOnly)
{
    const auto block = ungrouped (encodeContainer ("<page/>", "lyp1"));
    // Dropping the four-character end marker is repaired; dropping eight characters also cuts the
    // closing tag, which is not.
    auto entries = splitContainerText (block.dropLastCharacters (4), base());
    ASSERT_EQ (entries.size(), 1);
    EXPECT_EQ (decodeContainer (entries[0].getBlock()), "<page/>");

    EXPECT_TRUE (splitContainerText (block.dropLastCharacters (8), base()).isEmpty());

    // Line feeds inside a block are cleaned by the splitter; carriage returns are not.
    const auto withLineFeed = block.substring (0, 20) + "\n" + block.substring (20);
    ASSERT_EQ (splitContainerText (withLineFeed, base()).size(), 1);
    EXPECT_EQ (decodeContainer (withLineFeed), "");
    EXPECT_TRUE (splitContainerText (block.substring (0, 20) + "\r" + block.substring (20), base()).isEmpty());
}

TEST (ContainerText, BrokenUtf8FromOutsideIsReadSafely)
{
    // A multi-byte sequence cut short, in front of and inside a block: the framework's text
    // functions would read past such a string.
    const auto block = ungrouped (encodeContainer ("<page/>", "lyp1"));
    const auto ascii = block.toStdString();
    // Cut-short sequences inside a header file name, after a block and before it.
    for (const auto& raw : { std::string ("File: x\xc3.pge;") + ascii, ascii + "\xf0\x9f", std::string ("\xe2") + ascii })
    {
        const auto text = juce::String::fromUTF8 (raw.data(), (int)raw.size());
        juce::Random random (3);
        const auto entries = splitContainerText (text, base(), &random);
        // Results are discarded; these calls only need to complete on such input.
        getContainerTag (text);
        decodeContainer (text);
        for (const auto& entry : entries)
            EXPECT_TRUE (juce::File (entry.getTargetPath()).isAChildOf (base()));
    }
}
