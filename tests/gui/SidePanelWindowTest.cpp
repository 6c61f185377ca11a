// The side panel in a real window, driven through the X server: the swing bar dragged with the
// mouse, the export's progress window cancelled with a click on its own window, and the speed
// menu opened.
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "storage/LoadSave.h"
#include "storage/ScriptedDialogs.h"
#include "support/MessageRecorder.h"
#include "support/RealWindow.h"
#include "support/StrictMidiFileReader.h"
#include "support/TextInk.h"
#include "ui/FullScreenComponent.h"
#include "ui/GeneratorMainComponent.h"
#include "ui/GeneratorViewWrapperComponent.h"
#include "ui/ModificatorComponentsHolder.h"
#include "ui/OmnivexAudioProcessorEditor.h"
#include "ui/SwingAndOctavePanel.h"

#include <gtest/gtest.h>

TEST (SidePanelWindow, SwingDragAndExportCancelThroughTheDisplay)
{
    SKIP_WITHOUT_REAL_WINDOWS();
    // The marker file is created before the processor and editor exist, so both see it already
    // present when they start.
    getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat").create();

    OmnivexAudioProcessor processor;
    auto& model = processor.getPluginModel();
    auto& generator = model.getGeneratorModel();
    ScriptedDialogs dialogs;
    // LoadSave is given a pointer to dialogs, which is declared after processor and so is
    // destroyed first; the pointer is cleared again at the end of the test.
    model.getLoadSave().setUserDialogs (&dialogs);
    generator.getChordProgressionModel().setExampleProgression();
    RealWindow::pumpFor (100);
    // The page is chosen before createEditor, so the editor is built with page 2 already selected.
    generator.setPageIndex (2);

    std::unique_ptr<OmnivexAudioProcessorEditor> editor (dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor()));
    auto& full = dynamic_cast<FullScreenComponent&> (editor->getFullScreenComponent());
    auto& holder = dynamic_cast<ModificatorComponentsHolder&> (full.getGeneratorView().getPatchesPage().getSidePanel());
    ASSERT_NE (holder.getSwingAndOctavePanel(), nullptr);
    RealWindow window (*editor, "Corvalis");
    ASSERT_TRUE (window.isShown());
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return holder.isShowing(); }));
    // Recording starts only once the window is showing, so the counts below cover the drag and the
    // export alone.
    MessageRecorder messages (generator);

    // The swing bar from 0.5 to 0.63: one change, when the button is released.
    auto& swing = holder.getSwingAndOctavePanel()->getSwingSlider();
    const auto bar = editor->getLocalArea (&swing, swing.getLocalBounds());
    // The bar's range is taken as 0.5 to 0.8 (a span of 0.3), spread over the bar's width less one
    // pixel at each edge. For a bar 102 pixels wide, 0.63 gives (0.13 / 0.3) * 100 = 43.3, which
    // rounds to 43, so x = bar.getX() + 44.
    const auto xFor = [&] (double value)
    { return bar.getX() + 1 + juce::roundToInt ((value - 0.5) / 0.3 * (bar.getWidth() - 2)); };
    ASSERT_TRUE (window.drag ({ xFor (0.5), bar.getCentreY() }, { xFor (0.63), bar.getCentreY() }));
    // Pixel rounding shifts the value a little; one pixel is 0.3 / 100 = 0.003 on that 102-pixel
    // bar, well inside the 0.015 tolerance.
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return std::abs (generator.getSwing() - 0.63) < 0.015; }));
    EXPECT_EQ (messages.count ("gmSwingChange"), 1);
    EXPECT_EQ (holder.getSwingAndOctavePanel()->getSwingCaption().getText(), "Swing");

    // "Export" into a folder; its progress window is cancelled once a few files are written.
    const auto folder = TestHome::folder().getChildFile ("window export");
    // The folder is emptied and created again, so files() finds only what this export writes.
    folder.deleteRecursively();
    folder.createDirectory();
    // The scripted dialogs use their queued values in order: the folder chooser gets folder, and
    // the following question gets answer 0.
    dialogs.chosenFiles.push_back (folder);
    dialogs.answers.push_back (0); // no subfolders
    const auto exportButton = editor->getLocalArea (&holder.getExportButton(), holder.getExportButton().getLocalBounds());
    ASSERT_TRUE (window.click (exportButton.getCentre()));
    // This gives null whenever the current modal component is missing or is not an AlertWindow.
    const auto modalBox = [] { return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()); };
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return modalBox() != nullptr; }));
    auto* progress = modalBox();
    EXPECT_EQ (progress->getName(), "Corvalis: Generating new content...");
    // The progress window must stop moving before its bounds are measured or clicked.
    ASSERT_TRUE (RealWindow::waitUntilAtRest (*progress));
    const auto files = [&] { return folder.findChildFiles (juce::File::findFiles, true); };
    // The search is recursive, so files in any subfolder count too, and it waits up to 60 seconds
    // for three files.
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return files().size() >= 3; }, 60000));
    // If the export had already finished, no progress window would be left to cancel.
    ASSERT_EQ (juce::Component::getCurrentlyModalComponent(), progress) << "the export ended before it could be cancelled";
    // Centred on the editor, at its full size: its cancel button inside it.
    EXPECT_LT (progress->getScreenBounds().getCentre().getDistanceFrom (editor->getScreenBounds().getCentre()), 40);
    // The last Button among the children is kept; the next two checks make sure it exists and lies
    // fully inside the box.
    juce::Button* cancel = nullptr;
    for (auto* child : progress->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            cancel = button;
    ASSERT_NE (cancel, nullptr);
    ASSERT_TRUE (progress->getLocalBounds().contains (progress->getLocalArea (cancel, cancel->getLocalBounds())));
    // The click goes to the progress window itself, in that window's own coordinates rather than
    // the editor's.
    ASSERT_TRUE (RealWindow::clickWindow (*progress, progress->getLocalArea (cancel, cancel->getLocalBounds()).getCentre()));
    // The report message only arrives after the export has stopped, so this waits up to 20 seconds
    // for it.
    ASSERT_TRUE (RealWindow::pumpUntil ([&] { return ! dialogs.messages.isEmpty(); }, 20000));

    const auto written = files();
    // Writing fewer files than there are patches shows that the cancel cut the export short.
    EXPECT_LT (written.size(), generator.getNumPatches());
    ASSERT_EQ (dialogs.messages.size(), 1);
    EXPECT_EQ (dialogs.messages[0], "MIDI export: The export was cancelled.\n\n" + juce::String (written.size())
                                        + " MIDI files were written to:\n" + folder.getFullPathName());
    for (const auto& file : written)
    {
        juce::MemoryBlock bytes;
        StrictMidiFileReader reader;
        // Every file written before the cancel must be a complete MIDI file; when one is not, the
        // reader's error is printed with its name.
        EXPECT_TRUE (file.getFileExtension() == ".mid" && file.loadFileAsData (bytes) && reader.read (bytes))
            << file.getFileName() << ": " << reader.error;
    }

    model.getLoadSave().setUserDialogs (nullptr);
}

namespace
{
/** The showing component below root whose accessible title is text; null when there is none. */
juce::Component* findSidePanelMenuItem (juce::Component& root, const juce::String& text)
{
    // The search is depth-first and checks each child before its descendants. Hidden subtrees are
    // skipped whole, and root itself is never tested.
    for (auto* child : root.getChildren())
    {
        if (! child->isShowing())
            continue;
        if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return child;
        if (auto* found = findSidePanelMenuItem (*child, text))
            return found;
    }
    return nullptr;
}
} // namespace

TEST (SidePanelWindow, TheSpeedMenuItemsAreAsLegibleAsTheBoxItself)
{
    SKIP_WITHOUT_REAL_WINDOWS();
    getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat").create();

    OmnivexAudioProcessor processor;
    auto& model = processor.getPluginModel();
    // A fixed size and a scale of 1.0 keep the menu's pixels comparable with the 1.0f snapshot
    // taken below.
    model.setIntVariable ("uiWidth", 900);
    model.setIntVariable ("uiHeight", 510);
    model.setDoubleVariable ("uiScaleFactor", 1.0);
    auto& generator = model.getGeneratorModel();
    generator.getChordProgressionModel().setExampleProgression();
    RealWindow::pumpFor (100);
    generator.setPageIndex (2);

    std::unique_ptr<OmnivexAudioProcessorEditor> editor (dynamic_cast<OmnivexAudioProcessorEditor*> (processor.createEditor()));
    auto& full = dynamic_cast<FullScreenComponent&> (editor->getFullScreenComponent());
    auto& holder = dynamic_cast<ModificatorComponentsHolder&> (full.getGeneratorView().getPatchesPage().getSidePanel());
    ASSERT_NE (holder.getSwingAndOctavePanel(), nullptr);
    RealWindow window (*editor, "Corvalis");
    ASSERT_TRUE (window.waitUntilAtRest());

    auto& speed = holder.getSwingAndOctavePanel()->getSpeedBox();
    ASSERT_TRUE (window.click (editor->getLocalArea (&speed, speed.getLocalBounds()).getCentre()));
    juce::Component* item = nullptr;
    ASSERT_TRUE (RealWindow::pumpUntil (
        [&]
        {
            auto& desktop = juce::Desktop::getInstance();
            // The menu opens as its own desktop component, so every showing one is searched, from
            // the last index down, until the item is found.
            for (int i = desktop.getNumComponents(); --i >= 0 && item == nullptr;)
                if (auto* w = desktop.getComponent (i); w != nullptr && w->isShowing())
                    item = findSidePanelMenuItem (*w, "2.0x");
            return item != nullptr;
        }));
    // This gives the open menu time to finish drawing before its snapshot is taken.
    RealWindow::pumpFor (200);

    // The item's text, left of its right edge, against the item's own background.
    const auto image = item->createComponentSnapshot (item->getLocalBounds(), true, 1.0f);
    const auto text = item->getLocalBounds().reduced (2);
    // 4.5:1 is the WCAG minimum contrast ratio for normal-sized text.
    EXPECT_GE (TextInk::strongestContrast (image, text), 4.5);
    EXPECT_GE (TextInk::inkBounds (image, text).getHeight(), TextInk::minimumCapitalHeight);
    // The menu is closed while the editor still exists, before both go out of scope.
    juce::PopupMenu::dismissAllActiveMenus();
    RealWindow::pumpFor (100);
}
