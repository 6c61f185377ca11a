/*
 * Drives the tag browser component through its package grid, zip import, cover loading, preset
 * clicks and tag toggles, each test on a fresh temporary presets folder. The fixture writes a
 * generated preset tree, rescans the data model and builds the browser on that model with scripted
 * dialogs, which hand back queued files and record questions and messages instead of showing them.
 * Imports run beside the message thread, so tests start one and then pump messages until the grid
 * or the busy flag shows the outcome. Local helpers build PNG data, zip archives and an
 * every-third-pixel image comparison.
 */
#include "ui/sequencer/TagBrowserComponent.h"
#include "storage/ScriptedDialogs.h"
#include "storage/TagBrowserDataModel.h"
#include "support/MessageRecorder.h"
#include "support/PresetTree.h"
#include "support/TestSupport.h"
#include "ui/sequencer/ToggleButtonPropertyComponent.h"

#include <gtest/gtest.h>

namespace
{
// Encodes a solid-colour image of the given size as PNG bytes, used as sound covers and, cut
// short, as damaged ones.
juce::MemoryBlock pngBytes (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A PNG signature and header that claim the given size, and no pixels. */
juce::MemoryBlock pngHeaderClaiming (juce::uint32 width, juce::uint32 height)
{
    juce::MemoryOutputStream out;
    const juce::uint8 signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    out.write (signature, 8);
    out.writeIntBigEndian (13);
    out.write ("IHDR", 4);
    // The claimed size sits in the header after the chunk name, so a reader of the header sees it
    // even though no pixel data ever follows.
    out.writeIntBigEndian ((int)width);
    out.writeIntBigEndian ((int)height);
    const juce::uint8 rest[9] = { 8, 6, 0, 0, 0, 0, 0, 0, 0 };
    out.write (rest, sizeof (rest));
    return out.getMemoryBlock();
}

// Writes each name and data pair as one entry of a new archive at the given path; names may hold
// folders or "../", and an empty list gives an archive with no entries.
juce::File makeTagZip (const juce::File& zip, const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, data] : entries)
        builder.addEntry (new juce::MemoryInputStream (data, true), 6, name, juce::Time::getCurrentTime());
    // Deleted first because a FileOutputStream appends to an existing file instead of replacing
    // it.
    zip.deleteFile();
    juce::FileOutputStream out (zip);
    // The stream closes when the function returns, so the archive is complete before any caller
    // opens it.
    builder.writeToStream (out, nullptr);
    return zip;
}

juce::MemoryBlock textBytes (const juce::String& text)
{
    // The UTF-8 bytes of the text, without a terminating null.
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// Bounds must match; pixels are then compared every third row and column, enough to tell the
// built-in cover from any other picture without walking every pixel.
bool sameTagPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); y += 3)
        for (int x = 0; x < a.getWidth(); x += 3)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

class TagBrowserView : public ::testing::Test
{
protected:
    // Thirty presets are written before the rescan, so the browser built next already sees them;
    // the tests below count on them as 10 packages and 30 listed files.
    TagBrowserView()
    {
        presets.createDirectory();
        PresetTree::write (loadSave, presets, 30);
        model.rescan();
        browser = std::make_unique<TagBrowserComponent> (model, dialogs);
        browser->setSize (1100, 660);
    }
    ~TagBrowserView() override
    {
        // The component goes before its folder, so nothing it still holds points into a deleted
        // tree.
        browser.reset();
        root.deleteRecursively();
    }

    // createTempFile only picks an unused name; creating the presets folder below creates this one
    // as its parent.
    juce::File root = juce::File::createTempFile ("tagBrowserView");
    juce::File presets = root.getChildFile ("presets");
    NullSettingsHost settings;
    // Members are built in declaration order, so the settings exist before the load-save object,
    // and the folder and load-save object both exist before the model takes them.
    LoadSave loadSave{ settings, "Dawnhollow", "1.0" };
    TagBrowserDataModel model{ presets, "*.pge", "newPresetSelected", &loadSave };
    ScriptedDialogs dialogs;
    std::unique_ptr<TagBrowserComponent> browser;
};

TEST_F (TagBrowserView, GridListsThePackagesAfterTheViewAllButton)
{
    auto& grid = browser->getPackageBrowser();
    EXPECT_EQ (grid.getNumPackageButtons(), 10);
    ASSERT_NE (grid.getViewAllButton(), nullptr);
    // 309 is two 150-wide buttons and the 9-pixel gap between them, so the first row is centred in
    // the grid's width.
    EXPECT_EQ (grid.getViewAllButton()->getBounds(), juce::Rectangle<int> ((grid.getWidth() - 309) / 2, 9, 150, 77));
    EXPECT_EQ (grid.getButtonForTag ("Package:Pack 0")->getX(), grid.getViewAllButton()->getRight() + 9);

    // A folder link leading out of the presets folder is no package.
    const auto away = root.getChildFile ("away");
    away.createDirectory();
    away.getChildFile ("info.txt").replaceWithText ("not ours");
    // The link stands inside the presets folder but leads to a folder outside it.
    ASSERT_TRUE (away.createSymbolicLink (presets.getChildFile ("Away"), true));
    browser->refreshPackages();
    EXPECT_EQ (grid.getNumPackageButtons(), 10);
    EXPECT_EQ (grid.getButtonForTag ("Package:Away"), nullptr);

    // Three packages: the view-all button and three covers take two rows.
    const auto three = root.getChildFile ("three");
    for (auto name : { "A", "B", "C" })
        three.getChildFile (name).createDirectory();
    PackageBrowserComponent small;
    // The returned height is two rows of 9 + 77 pixels each: 2 × 86 = 172.
    EXPECT_EQ (small.loadPackages (three, &loadSave), 172);
    // No cover of its own: the built-in one.
    EXPECT_TRUE (sameTagPixels (small.getButtonForTag ("Package:A")->getNormalImage(),
                                PackageBrowserComponent::builtInImage ("cover_png")));
}

TEST_F (TagBrowserView, ImportedPackageAppearsWithCoverAndDescription)
{
    const auto zip = makeTagZip (root.getChildFile ("deep.zip"),
                                 { { "Deep Pack/cover.png", pngBytes (40, 20, juce::Colours::orange) },
                                   { "Deep Pack/info.txt", textBytes ("Deep bass lines") },
                                   { "Deep Pack/One.pge", textBytes (PresetTree::pageText (loadSave, 1, 0)) },
                                   { "Deep Pack/more/Two.pge", textBytes (PresetTree::pageText (loadSave, 2, 0)) } });
    // Queued for the file chooser that the import button opens.
    dialogs.chosenFiles.push_back (zip);
    browser->getImportButton().triggerClick();
    ASSERT_TRUE (
        pumpMessagesUntil ([&] { return browser->getPackageBrowser().getButtonForTag ("Package:Deep Pack") != nullptr; }, 30000));
    // The first recorded question is the chooser's title, ending with its file pattern.
    EXPECT_TRUE (dialogs.questions[0].startsWith ("Choose a package...")) << dialogs.questions[0];
    EXPECT_TRUE (dialogs.questions[0].endsWith ("*.zip"));
    EXPECT_TRUE (dialogs.messages.isEmpty()) << dialogs.messages.joinIntoString ("\n");

    browser->getPackageBrowser().getButtonForTag ("Package:Deep Pack")->triggerClick();
    // Clicking the package fills the info text only after messages are pumped.
    pumpMessagesUntil ([&] { return browser->getInfoText().getText().isNotEmpty(); });
    EXPECT_EQ (browser->getInfoText().getText(), "Deep bass lines");
    // The 40 by 20 cover is all orange, so any pixel inside it such as (5, 5) shows the colour.
    EXPECT_EQ (browser->getInfoImage().getImage().getPixelAt (5, 5), juce::Colours::orange);
    juce::StringArray listed;
    for (const auto& file : browser->getListedFiles())
        listed.add (model.getKey (file));
    // Keys are relative to the presets folder, and presets in subfolders of the package are listed
    // too.
    EXPECT_EQ (listed, juce::StringArray ({ "Deep Pack/One.pge", "Deep Pack/more/Two.pge" }));
}

TEST_F (TagBrowserView, RefusedArchivesAreReportedAndScanNothing)
{
    // An entry whose name climbs out of the folder the archive unpacks into.
    const auto hostile = makeTagZip (root.getChildFile ("evil.zip"), { { "../evil.pge", textBytes ("x") } });
    const auto empty = makeTagZip (root.getChildFile ("empty.zip"), {});
    // Each import runs on its own thread; its answer comes on the message thread.
    for (const auto& zip : { hostile, empty })
    {
        browser->importPackageZip (zip);
        // Each import is waited out before the next starts, since a call made while one runs
        // starts nothing.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! browser->isImporting(); }, 30000));
    }
    EXPECT_EQ (dialogs.messages,
               juce::StringArray ({ "Attention: Couldn't uncompress the data.", "Attention: Zip file is empty." }));
    EXPECT_FALSE (model.isBusy());
    // "../evil.pge" taken from the presets folder would land at root/evil.pge.
    EXPECT_FALSE (root.getChildFile ("evil.pge").exists());
}

// The import runs beside the message thread: the call returns before the package is in, and the
// grid shows it once the answer has come.
TEST_F (TagBrowserView, AnImportNeverHoldsUpTheMessageThread)
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> entries;
    // Three hundred presets keep the import busy long enough to still be running when checked
    // right after the call.
    for (int i = 0; i < 300; ++i)
        entries.push_back ({ "Many/" + juce::String (i) + ".pge", textBytes (PresetTree::pageText (loadSave, i, 0)) });
    const auto zip = makeTagZip (root.getChildFile ("many.zip"), entries);

    browser->importPackageZip (zip);
    EXPECT_TRUE (browser->isImporting());
    EXPECT_EQ (browser->getPackageBrowser().getButtonForTag ("Package:Many"), nullptr);
    browser->importPackageZip (zip); // while one runs, another is not started
    ASSERT_TRUE (
        pumpMessagesUntil ([&] { return browser->getPackageBrowser().getButtonForTag ("Package:Many") != nullptr; }, 30000));
    EXPECT_FALSE (browser->isImporting());
    EXPECT_TRUE (presets.getChildFile ("Many/299.pge").existsAsFile());
    // No suffixed copy of the last preset shows that the second call wrote nothing.
    EXPECT_FALSE (presets.getChildFile ("Many/299 (2).pge").exists());
    EXPECT_TRUE (dialogs.messages.isEmpty()) << dialogs.messages.joinIntoString ("\n");
}

TEST_F (TagBrowserView, HugeCoversAreNeverDecoded)
{
    const auto builtIn = PackageBrowserComponent::builtInImage ("cover_png");
    const auto claim = root.getChildFile ("claim.png");
    // A header that claims 100000 by 100000 pixels is turned down and the built-in cover comes
    // back.
    const auto header = pngHeaderClaiming (100000, 100000);
    claim.replaceWithData (header.getData(), header.getSize());
    EXPECT_TRUE (sameTagPixels (PackageBrowserComponent::loadCover (claim), builtIn));

    const auto wide = root.getChildFile ("wide.png");
    // A 4000 by 4000 claim gets the built-in cover as well.
    const auto wideHeader = pngHeaderClaiming (4000, 4000);
    wide.replaceWithData (wideHeader.getData(), wideHeader.getSize());
    EXPECT_TRUE (sameTagPixels (PackageBrowserComponent::loadCover (wide), builtIn));

    const auto notPng = root.getChildFile ("fake.png");
    // A file named .png that holds text instead of PNG data.
    notPng.replaceWithText ("GIF89a");
    EXPECT_TRUE (sameTagPixels (PackageBrowserComponent::loadCover (notPng), builtIn));

    // A damaged picture (here cut off before its end) never reaches the framework's decoder.
    const auto damaged = root.getChildFile ("damaged.png");
    const auto sound = pngBytes (60, 40, juce::Colours::green);
    // The last six bytes are dropped, so the file ends before the encoder's end.
    damaged.replaceWithData (sound.getData(), sound.getSize() - 6);
    EXPECT_TRUE (sameTagPixels (PackageBrowserComponent::loadCover (damaged), builtIn));

    // A large but sound picture is scaled down to what the grid shows.
    const auto large = root.getChildFile ("large.png");
    // 1500 by 770 is five times 300 by 154, so a fifth of it fills those bounds; only the upper
    // bounds are checked.
    const auto bytes = pngBytes (1500, 770, juce::Colours::green);
    large.replaceWithData (bytes.getData(), bytes.getSize());
    const auto scaled = PackageBrowserComponent::loadCover (large);
    EXPECT_LE (scaled.getWidth(), 300);
    EXPECT_LE (scaled.getHeight(), 154);
    // Scaling keeps the colour, so a pixel well inside is still green.
    EXPECT_EQ (scaled.getPixelAt (10, 10), juce::Colours::green);
}

TEST_F (TagBrowserView, OnePresetLoadPerClockSecond)
{
    // Records the messages the browser sends, in order; take() empties the record.
    MessageRecorder messages (*browser);
    // Rows 0, 1 and 2 are clicked below.
    ASSERT_GT (browser->getListedFiles().size(), 2);

    // In the second the browser was built, a click only selects. (The last click is put a second
    // ahead: the clock turning to the next second before the click changes nothing then.)
    browser->setLastClickSecondForTesting (TagBrowserComponent::currentClockSecond() + 1);
    browser->getFileList().selectRow (0);
    EXPECT_TRUE (messages.take().isEmpty());
    EXPECT_TRUE (model.getSelectedPreset().isEmpty());

    // Of two clicks in one clock second only the first loads. (Tried again when the clock turns to
    // the next second between the two, which a loaded machine may take long enough for.)
    juce::StringArray sent;
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        // Putting the last click five seconds back makes the first click of this attempt fall in a
        // new second.
        browser->setLastClickSecondForTesting (TagBrowserComponent::currentClockSecond() - 5);
        const auto second = TagBrowserComponent::currentClockSecond();
        browser->getFileList().selectRow (1);
        browser->getFileList().selectRow (2);
        sent = messages.take();
        // An attempt counts only if both clicks fell in the one clock second; up to 20 are made.
        if (TagBrowserComponent::currentClockSecond() == second)
            break;
    }
    EXPECT_EQ (sent, juce::StringArray ({ "newPresetSelected" }));
    // The first of the two clicks is the one that selected its preset.
    EXPECT_EQ (model.getSelectedPreset(), browser->getListedFiles()[1].getFullPathName());
    EXPECT_TRUE (browser->getProgressBar().isVisible());

    // A double click loads again (a second later) and asks for the page view.
    browser->setLastClickSecondForTesting (TagBrowserComponent::currentClockSecond() - 5);
    // A mouse event with a click count of 2, passed straight to the list callback.
    browser->listBoxItemDoubleClicked (1, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                                                            0.0f, 0.0f, 0.0f, browser.get(), browser.get(),
                                                            juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 2,
                                                            false));
    EXPECT_EQ (messages.take(), juce::StringArray ({ "newPresetSelected", "tagBrowserDoubleclick" }));
}

TEST_F (TagBrowserView, TogglesSelectTagsAndViewAllClearsEverything)
{
    auto& panel = browser->getTagPanel();
    EXPECT_TRUE (panel.getSectionNames().contains ("Trigger"));
    EXPECT_TRUE (panel.getSectionNames().contains ("Package"));

    ToggleButtonPropertyComponent* strum = nullptr;
    // Walks the panel's children depth-first and keeps the toggle whose tag pair matches.
    std::function<void (juce::Component&)> find = [&] (juce::Component& component)
    {
        if (auto* toggle = dynamic_cast<ToggleButtonPropertyComponent*> (&component);
            toggle != nullptr && toggle->getTagPair() == TagPair ("Rhythm", "Contains strum"))
            strum = toggle;
        for (auto* child : component.getChildren())
            find (*child);
    };
    find (panel);
    ASSERT_NE (strum, nullptr);
    strum->getButton().triggerClick();
    pumpMessagesUntil ([&] { return strum->getButton().getToggleState(); });
    EXPECT_TRUE (model.isTagSelected ({ "Rhythm", "Contains strum" }));
    // Of the 30 generated presets, 15 carry this tag.
    pumpMessagesUntil ([&] { return browser->getListedFiles().size() == 15; });
    EXPECT_EQ (browser->getListedFiles().size(), 15);

    // The change is sent to listeners, so the model picks up the search text.
    browser->getSearchField().setText ("bass", true);
    pumpMessagesUntil ([&] { return model.getSearchString() == "bass"; });
    EXPECT_EQ (model.getSearchString(), "bass");

    browser->getPackageBrowser().getViewAllButton()->triggerClick();
    // Waits until all 30 presets are listed again once everything is cleared.
    pumpMessagesUntil ([&] { return browser->getListedFiles().size() == 30; });
    EXPECT_TRUE (model.getSelectedTags().isEmpty());
    EXPECT_TRUE (model.getSearchString().isEmpty());
    EXPECT_TRUE (browser->getSearchField().getText().isEmpty());
    // With everything cleared, the info picture falls back to the built-in presets picture.
    EXPECT_TRUE (sameTagPixels (browser->getInfoImage().getImage(), PackageBrowserComponent::builtInImage ("presetsinfo_png")));
}
