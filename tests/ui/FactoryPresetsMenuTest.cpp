#include "base/EmbeddedResources.h"
#include "ui/ChordPagesFixture.h"
#include "ui/ChordProgressionChooseComponent.h"

namespace
{
/** The names (without ".cps") of the chord progressions in the embedded factory archive. */
juce::StringArray archivedProgressionNames()
{
    int size = 0;
    const auto* data = getEmbeddedResource ("factorydataCorvalis_zip", size);
    juce::StringArray names;
    if (data == nullptr)
        return names;
    juce::ZipFile zip (new juce::MemoryInputStream (data, (size_t)size, false), true);
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto path = zip.getEntry (i)->filename;
        if (path.startsWith ("data/chord progressions/") && path.endsWith (".cps"))
            names.add (path.fromLastOccurrenceOf ("/", false, false).dropLastCharacters (4));
    }
    return names;
}

using FactoryPresetsMenu = ChordPagesFixture;
} // namespace

// The choose page's load menu on a fresh instance: "Factory presets" holds every progression of
// the factory archive in name order, and each item loads its file as a new progression.
TEST_F (FactoryPresetsMenu, AFreshInstanceListsEveryFactoryProgressionAndEachItemLoadsIt)
{
    ChordProgressionChooseComponent page{ model };
    const auto menu = page.buildLoadMenu();
    const UserDialogs::MenuEntry* factory = nullptr;
    for (const auto& entry : menu.entries)
        if (entry.kind == UserDialogs::MenuEntry::Kind::subMenu && entry.text == "Factory presets")
            factory = &entry;
    ASSERT_NE (factory, nullptr) << describe (menu.entries);

    auto expected = archivedProgressionNames();
    ASSERT_GE (expected.size(), 40);
    expected.sortNatural();
    juce::StringArray shown;
    for (const auto& item : factory->children)
        shown.add (item.text);
    EXPECT_EQ (shown, expected);

    for (const auto& item : factory->children)
    {
        SCOPED_TRACE (item.text);
        ASSERT_EQ (item.kind, UserDialogs::MenuEntry::Kind::item);
        const auto file = menu.files.at (item.id);
        EXPECT_EQ (file.getFileName(), item.text + ".cps");
        generator.setPageIndex (0);
        page.runLoadMenuItem (menu, item.id);
        settle();
        EXPECT_EQ (progression.toCpsText(), file.loadFileAsString().trim());
        EXPECT_EQ (generator.getPageIndex(), 1);
    }
    EXPECT_TRUE (shownBoxes().isEmpty()) << shownBoxes();
}
