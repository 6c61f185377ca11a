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
