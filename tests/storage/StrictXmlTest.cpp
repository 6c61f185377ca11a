#include "storage/StrictXml.h"

#include <gtest/gtest.h>

TEST (StrictXml, TakesOwnDocumentsAndRefusesEverythingElse)
{
    const std::pair<const char*, bool> cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<settings a=\"1 &amp; &lt;2&gt;\"/>\r\n", true },
        { "  <settings a=\"1\"><child/>text</settings>", true },
        // The framework's parser never returns on a processing instruction followed by text.
        { "<settings><?x?>u</settings>", false },
        { "<uuuu>uuuu<?xml version=\"0.0\"?>uuu</uuuu>", false },
        // Entities from a document type could expand without bound or read other files.
        { "<!DOCTYPE s [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><settings a=\"&b;\"/>", false },
        { "<!DOCTYPE s SYSTEM \"/etc/passwd\"><settings a=\"&x;\"/>", false },
        { "<settings><!-- note -->u</settings>", false },
        { "<settings><![CDATA[x]]></settings>", false },
        { "<settings", false },
        { "<settings a=\"1\"", false },
        { "<settings><a></settings>", false },
        { "<?xml version=\"1.0\"", false },
        { "", false },
        { "plain text", false },
    };
    for (const auto& [text, accepted] : cases)
        EXPECT_EQ (parseStrictXml (text) != nullptr, accepted) << text;
}

TEST (StrictXml, FilesAboveTheLimitAreNotRead)
{
    const auto file = juce::File::createTempFile (".xml");
    ASSERT_TRUE (file.replaceWithText ("<settings a=\"" + juce::String::repeatedString ("x", 2000) + "\"/>"));
    EXPECT_NE (parseStrictXmlFile (file, 4096), nullptr);
    EXPECT_EQ (parseStrictXmlFile (file, 1024), nullptr);
    EXPECT_EQ (parseStrictXmlFile (file.getSiblingFile ("missing.xml")), nullptr);
    file.deleteFile();
}

TEST (StrictXml, ShapeCheckFollowsTheParserAndBoundsDepthAndCount)
{
    const auto nested = [] (int depth) {
        return "<r>" + juce::String::repeatedString ("<a>", depth - 1) + juce::String::repeatedString ("</a>", depth - 1)
               + "</r>";
    };
    const auto wide = [] (int count) { return "<r>" + juce::String::repeatedString ("<a/>", count - 1) + "</r>"; };

    const std::pair<juce::String, bool> cases[] = {
        { nested (XmlBounds::maxDepth), true },
        { nested (XmlBounds::maxDepth + 1), false },
        { nested (100000), false },
        { wide (XmlBounds::maxElements), true },
        { wide (XmlBounds::maxElements + 1), false },
        { "<?xml version=\"1.0\"?>\r\n<r a='x&lt;&#60;&#x3C;&quot;' b = \"<a>\">t&amp;t<c/></r>\r\n", true },
        { juce::String::fromUTF8 ("<r a=\"\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xb9\">\xc3\xa4</r>"), true },
        // The framework looks for the ";" of a reference anywhere further on: without one right
        // after the name it would read what follows as a value, not as the elements seen here.
        { "<r a=\"&x\"><a>;\"></a></r>", false },
        { "<r>&unknown;</r>", true },
        { "<r>&#;</r>", false },
        { "<r>&#x123456789;</r>", false },
        { "<r>&#1234567890123;</r>", false },
        { "<r>&a b;</r>", false },
        // Every element closes under its own name, and nothing follows the root.
        { "<r><a></b></r>", false },
        { "<r></r><r/>", false },
        { "<r></r>tail", false },
        { "<r/>", true },
        { "< r/>", false },
        { "<r><!-- c --></r>", false },
        { "<r><?p?></r>", false },
        { "<r><![CDATA[x]]></r>", false },
        { "<!DOCTYPE r><r/>", false },
        { "<r a=\"1\" b/>", false },
        { "<r a=1/>", false },
        { "<r a=\"1/>", false },
        { juce::String::fromUTF8 ("<r\xc3\xa4/>"), false },
        { "", false },
    };
    for (const auto& [text, accepted] : cases)
    {
        EXPECT_EQ (isBoundedPlainXml (text), accepted) << text.substring (0, 80);
        if (accepted)
        {
            EXPECT_NE (juce::parseXML (text), nullptr) << text.substring (0, 80);
        }
    }

    // Broken UTF-8 could make the parser step over a quote or a bracket this check saw.
    for (const std::string bytes : { "<r a=\"\xf0\">x</r>", "<r a=\"\xc0\xaf\"/>", "<r a=\"\xed\xa0\x80\"/>", "<r>\xc3" })
        EXPECT_FALSE (isBoundedPlainXml (juce::String::fromUTF8 (bytes.data(), (int)bytes.size()))) << bytes;
}

// The framework's parser copies an attribute value for each reference in it: a long value of
// many references is refused, while what the system writes of any value it read reads back.
TEST (StrictXml, AttributeValuesOfManyReferencesAreRefused)
{
    const auto value = [] (const juce::String& text) { return "<r a=\"" + text + "\"/>"; };
    EXPECT_FALSE (isBoundedPlainXml (value (juce::String::repeatedString ("&lt;", 100000))));
    EXPECT_FALSE (isBoundedPlainXml (value (juce::String::repeatedString ("<a>", 100000))));
    EXPECT_TRUE (isBoundedPlainXml (value (juce::String::repeatedString ("&lt;", 1000))));
    EXPECT_TRUE (isBoundedPlainXml (value (juce::String::repeatedString ("N60,100:0|", 100000) + "&amp;")));
    EXPECT_TRUE (isBoundedPlainXml ("<r>" + juce::String::repeatedString ("&lt;", 100000) + "</r>"));

    for (const auto& text :
         { juce::String::repeatedString ("<", 4000), juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), 4000) })
    {
        juce::XmlElement element ("r");
        element.setAttribute ("a", text);
        const auto written = element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        ASSERT_TRUE (isBoundedPlainXml (value (text)));
        const auto read = parseStrictXml (written);
        ASSERT_NE (read, nullptr);
        EXPECT_EQ (read->getStringAttribute ("a"), text);
    }
}
