// A sub-project installed into the real plug-in model: its page view is the sequencer screens'
// page header, its row edits go to the window's pattern page screen, and its buttons follow their
// states on the model's own pages and folders.
#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/ChordProgressionModel.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "storage/LoadSave.h"
#include "storage/PresetFolders.h"
#include "subprojects/ChordTransformItems.h"
#include "subprojects/SubProjectLyrandel.h"
#include "subprojects/SubProjectQuibb.h"
#include "support/TestSupport.h"
#include "ui/FullScreenComponent.h"
#include "ui/OmnivexAudioProcessorEditor.h"
#include "ui/SubProjectLyrandelComponent.h"
#include "ui/SubProjectQuibbComponent.h"
#include "ui/sequencer/PageBorderComponent.h"
#include "ui/sequencer/PatternPageComponent.h"

#include <gtest/gtest.h>

namespace
{
class WiringCountingRhythmEngine : public SubProjectQuibb
{
public:
    using SubProjectQuibb::SubProjectQuibb;
    void beforePageFileLoad() override { ++presetLoads; }
    int presetLoads = 0;
};

juce::String documentOf (const juce::XmlElement& element)
{
    return LoadSave::toDocumentText (element);
}

class SubProjectWiring : public ::testing::Test
{
protected:
    SubProjectWiring()
    {
        removeFixtures();
        writePreset (getDataFolder().getChildFile ("chords"), "Chord One", { "0|-|2|-" });
        writePreset (getDataFolder().getChildFile ("merged"), "Bass", { "0|-|0|-|#|-|0|-" });
        writePreset (getDataFolder().getChildFile ("merged"), "Pad", { "0|2|4|-", "1|3|5|-" });
        writePreset (getDataFolder().getChildFile ("merged"), "Twice 01", { "0|-" });
        writePreset (getDataFolder().getChildFile ("merged"), "Twice 02", { "1|-" });
    }

    ~SubProjectWiring() override
    {
        editor.reset();
        model.installSubProjectForTesting (nullptr);
        removeFixtures();
    }

    static void removeFixtures()
    {
        getDataFolder().getChildFile ("chords").deleteRecursively();
        getDataFolder().getChildFile ("merged").deleteRecursively();
        getPresetsFolder().getChildFile ("Wiring Test.pge").deleteFile();
    }

    /** A preset page of active patterns, written before any engine is installed (so without a
        sub-project element). */
    void writePreset (const juce::File& into, const juce::String& name, const juce::StringArray& patterns)
    {
        PageModel page (model.getPageHost(), 42);
        for (int i = 0; i < patterns.size(); ++i)
        {
            page.getPattern (i)->setFromText (patterns[i]);
            page.getPattern (i)->setActive (1, true);
        }
        into.createDirectory();
        into.getChildFile (name + ".pge").replaceWithText (documentOf (*model.getLoadSave().writePageXml (page, 0, false)));
    }

    SubProjectLyrandel& installChordTransform()
    {
        auto owned = std::make_unique<SubProjectLyrandel> (model);
        auto& engine = *owned;
        SubProjectLyrandelComponent::attachTo (engine);
        model.installSubProjectForTesting (std::move (owned));
        return engine;
    }

    FullScreenComponent& openEditor()
    {
        editor.reset (processor.createEditor());
        return dynamic_cast<FullScreenComponent&> (dynamic_cast<OmnivexAudioProcessorEditor&> (*editor).getFullScreenComponent());
    }

    PageModel& page() { return *model.getCurrentPage(); }
    juce::String pageXml() { return documentOf (*model.getLoadSave().writePageXml (page(), 0, true)); }
    juce::String pageXmlWithoutEngine()
    {
        auto element = model.getLoadSave().writePageXml (page(), 0, true);
        if (auto* own = element->getChildByName ("subProject"))
            element->removeChildElement (own, true);
        return documentOf (*element);
    }
    juce::String stateXml()
    {
        juce::XmlElement state ("x");
        model.getLoadSave().writeState (state, model.getStateAccess());
        return documentOf (state);
    }
    /** What the user had on the page before the edit. */
    void fillPage()
    {
        page().getPattern (4)->setFromText ("7|-|5|-|4|-");
        page().getPattern (4)->setActive (1, true);
        page().setSwing (0.61);
    }

    OmnivexAudioProcessor processor;
    PluginModel& model = processor.getPluginModel();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};
} // namespace

TEST_F (SubProjectWiring, ThePageViewIsTheHeaderOfTheCurrentPageWithItsPresetList)
{
    auto& engine = installChordTransform();
    auto* header = dynamic_cast<PageBorderComponent*> (engine.getPageView());
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (&header->getPageModel(), model.getPage (0));
    EXPECT_TRUE (header->getPresetList().isVisible());
    EXPECT_EQ (header->getParentComponent(), engine.getComponent());

    // The engine's layout puts it at the bottom, 50 high; the header takes the engine's layout.
    engine.layOutComponents();
    const auto area = engine.getComponent()->getLocalBounds();
    EXPECT_EQ (header->getBounds(), area.withTop (area.getHeight() - 50));
    EXPECT_EQ (header->getSwingSlider().getBounds(), juce::Rectangle<int> (89, 13, 66, 11));
    EXPECT_EQ (header->getOctaveSlider().getBounds(), juce::Rectangle<int> (89, 27, 101, 11));
    EXPECT_EQ (header->getPresetList().getBounds().getX(), header->getWidth() - 424);

    ASSERT_TRUE (model.setCurrentPage (3, false));
    engine.refreshPageView();
    EXPECT_EQ (&header->getPageModel(), model.getPage (3));
    EXPECT_EQ (engine.getCurrentPageIndex(), 3);

    // A page picked on the sequencer screens reaches the engine and its page view.
    auto& screens = openEditor();
    screens.getMainScreen().getHeader().getPageButton (5).triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return model.getCurrentPageIndex() == 5; }));
    EXPECT_EQ (engine.getCurrentPageIndex(), 5);
    EXPECT_EQ (&header->getPageModel(), model.getPage (5));
}

TEST_F (SubProjectWiring, APresetChosenInTheHeaderTellsTheEngineFirst)
{
    {
        PageModel preset (model.getPageHost(), 42);
        preset.getPattern (0)->setFromText ("3|-|3|-");
        preset.getPattern (0)->setActive (1, true);
        getPresetsFolder()
            .getChildFile ("Wiring Test.pge")
            .replaceWithText (documentOf (*model.getLoadSave().writePageXml (preset, 0, false)));
    }
    auto owned = std::make_unique<WiringCountingRhythmEngine> (model);
    auto& engine = *owned;
    SubProjectQuibbComponent::attachTo (engine);
    model.installSubProjectForTesting (std::move (owned));
    auto* header = dynamic_cast<PageBorderComponent*> (engine.getPageView());
    ASSERT_NE (header, nullptr);

    header->fillPresetList ("", true);
    auto& list = header->getPresetList().getList();
    list.setText ("No Such Preset", juce::dontSendNotification);
    header->loadSelectedPreset();
    EXPECT_EQ (engine.presetLoads, 0); // a missing file loads nothing

    list.setText ("Wiring Test", juce::dontSendNotification);
    header->loadSelectedPreset();
    EXPECT_EQ (engine.presetLoads, 1);
    EXPECT_EQ (page().getPresetName(), "Wiring Test");
    EXPECT_EQ (page().getPattern (0)->toTextWhole(), "3|-|3|-");
}

TEST_F (SubProjectWiring, EditAndInputTransformButtonsFollowTheirStatesOnTheModelsFolders)
{
    auto& engine = installChordTransform();
    auto& edit = engine.top.edit;
    struct Case
    {
        const char* pattern;
        const char* state;
        const char* text;
        bool enabled;
    };
    const Case cases[] = {
        { ChordTransformItems::nothing, "Nothing|noneditable", "Edit", false },
        { "Bass", "Bass|editable", "Edit", true },
        { "Pad", "Pad|noneditable", "Edit", false },     // two active patterns
        { "Twice", "Twice|noneditable", "Edit", false }, // not one file
        { "Bass", "Bass|editable", "Edit", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pattern);
        engine.top.pattern.setValue (c.pattern, -1, false);
        engine.updateRowStates();
        EXPECT_EQ (edit.getValue(), juce::String (c.state));
        EXPECT_EQ (edit.getLook().text, juce::String (c.text));
        EXPECT_EQ (edit.getLook().enabled, c.enabled);
    }

    // An edited pattern marks the button until another pattern name clears it.
    edit.receiveValue ("5|-|5|-");
    EXPECT_EQ (edit.getLook().text, "* Edit *");
    engine.updateRowStates();
    EXPECT_EQ (edit.getLook().text, "* Edit *");
    engine.top.pattern.setValue ("Pad", -1, false);
    engine.updateRowStates();
    EXPECT_EQ (edit.getLook().text, "Edit");
    EXPECT_TRUE (engine.top.ownPattern.getValue().isEmpty());

    auto& cfx = engine.bottom.inputTransform;
    cfx.refresh (-1);
    EXPECT_EQ (cfx.getValue(), "clickable");
    EXPECT_TRUE (cfx.getLook().enabled);
    EXPECT_EQ (cfx.getLook().colour, juce::Colour (InputTransformButton::emptyColour));
    cfx.receiveValue ("9,20,0,0,0,0,0_");
    EXPECT_EQ (engine.bottom.inputTransformData.getValue(), "9,20,0,0,0,0,0_");
    EXPECT_EQ (cfx.getLook().colour, juce::Colour (InputTransformButton::setColour));
}

TEST_F (SubProjectWiring, RowEditCancelGivesThePageAndTheStateBackByteForByte)
{
    auto& screens = openEditor();
    auto& engine = installChordTransform();
    fillPage();
    engine.bottom.pattern.setValue ("Bass", -1, false);
    engine.bottom.channel.setValue ("3", -1, false);
    engine.bottom.speed.setValue ("0.5x", -1, false);
    engine.updateRowStates();
    const auto before = pageXml();
    const auto stateBefore = stateXml();

    engine.bottom.edit.clicked();
    auto& patternPage = screens.getPatternPage();
    EXPECT_TRUE (patternPage.isVisible());
    EXPECT_TRUE (patternPage.isEditing());
    EXPECT_FALSE (model.isPageSelectionAllowed());
    ASSERT_NE (patternPage.getPattern(), nullptr);
    EXPECT_EQ (patternPage.getPattern()->getChannel(), 3);
    EXPECT_EQ (patternPage.getPattern()->getPage(), &page());
    EXPECT_EQ (page().countActivePatterns(), 1); // the row's preset instead of the page
    EXPECT_NE (pageXml(), before);

    // The state written during the edit is the one from before it.
    EXPECT_TRUE (model.getLoadSave().hasKeptState());
    EXPECT_EQ (stateXml(), stateBefore);

    // A second click while the edit is open changes nothing.
    const auto underEdit = pageXml();
    engine.bottom.edit.clicked();
    EXPECT_EQ (pageXml(), underEdit);

    patternPage.getPattern()->setFromText ("0|0|0|0");
    patternPage.cancel();
    EXPECT_FALSE (patternPage.isVisible());
    EXPECT_EQ (pageXml(), before);
    EXPECT_EQ (stateXml(), stateBefore);
    EXPECT_FALSE (model.getLoadSave().hasKeptState());
    EXPECT_TRUE (model.isPageSelectionAllowed());
    EXPECT_TRUE (engine.bottom.ownPattern.getValue().isEmpty());
    EXPECT_EQ (engine.bottom.edit.getLook().text, "Edit");
}

TEST_F (SubProjectWiring, AHostSaveDuringARowEditHoldsTheProgressionAndLeavesTheEditAsItWas)
{
    auto& screens = openEditor();
    auto& engine = installChordTransform();
    auto& generator = model.getGeneratorModel();
    generator.getChordProgressionModel().setExampleProgression();
    generator.setSwing (0.7);
    fillPage();
    engine.bottom.pattern.setValue ("Bass", -1, false);
    engine.updateRowStates();
    const auto before = pageXmlWithoutEngine();
    juce::MemoryBlock savedBefore;
    processor.getStateInformation (savedBefore);

    engine.bottom.edit.clicked();
    auto& patternPage = screens.getPatternPage();
    ASSERT_TRUE (patternPage.isEditing());
    ASSERT_NE (patternPage.getPattern(), nullptr);
    patternPage.getPattern()->setFromText ("2|-|2|-");
    const auto underEdit = pageXml();

    // The project holds the progression and settings, which the row edit does not touch: saved
    // in the middle of the edit, it is the project from before the edit.
    juce::MemoryBlock savedDuring;
    processor.getStateInformation (savedDuring);
    EXPECT_EQ (savedDuring, savedBefore);

    OmnivexAudioProcessor reopened;
    reopened.setStateInformation (savedDuring.getData(), (int)savedDuring.getSize());
    auto& reopenedProgression = reopened.getPluginModel().getGeneratorModel().getChordProgressionModel();
    EXPECT_EQ (reopenedProgression.toCpsText(), generator.getChordProgressionModel().toCpsText());
    EXPECT_EQ (reopened.getPluginModel().getGeneratorModel().getSwing(), 0.7);

    // The save leaves the edit as it was: it goes on, and OK hands the row its pattern.
    EXPECT_TRUE (patternPage.isEditing());
    EXPECT_TRUE (model.getLoadSave().hasKeptState());
    EXPECT_EQ (pageXml(), underEdit);
    patternPage.confirm();
    EXPECT_EQ (engine.bottom.ownPattern.getValue(), "2|-|2|-");
    EXPECT_EQ (pageXmlWithoutEngine(), before);
}

TEST_F (SubProjectWiring, AHostRestoreDuringARowEditEndsTheEditBeforeItRenders)
{
    auto& screens = openEditor();
    auto& engine = installChordTransform();
    auto& generator = model.getGeneratorModel();
    generator.getChordProgressionModel().setExampleProgression();
    ASSERT_GT (generator.getNumPatches(), 3);
    generator.setActivePatchModel (generator.getPatches()[3]);
    fillPage();
    engine.bottom.pattern.setValue ("Bass", -1, false);
    engine.updateRowStates();
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // What the restore leaves on the page when no edit is open: the active patch rendered.
    processor.setStateInformation (saved.getData(), (int)saved.getSize());
    const auto restored = pageXmlWithoutEngine();

    engine.bottom.edit.clicked();
    auto& patternPage = screens.getPatternPage();
    ASSERT_TRUE (patternPage.isEditing());
    ASSERT_NE (patternPage.getPattern(), nullptr);
    patternPage.getPattern()->setFromText ("2|-|2|-");

    // The restore replaces the state the edit belongs to: the edit ends as "Cancel" ends it,
    // and the page holds what the restore renders, not a mix of the edit and the restored part.
    processor.setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_FALSE (patternPage.isEditing());
    EXPECT_FALSE (patternPage.isVisible());
    EXPECT_FALSE (model.getLoadSave().hasKeptState());
    EXPECT_TRUE (model.isPageSelectionAllowed());
    EXPECT_EQ (pageXmlWithoutEngine(), restored);
    EXPECT_TRUE (engine.bottom.ownPattern.getValue().isEmpty());

    // Without an edit open, a restore ends nothing.
    processor.setStateInformation (saved.getData(), (int)saved.getSize());
    EXPECT_EQ (pageXmlWithoutEngine(), restored);
}

TEST_F (SubProjectWiring, RowEditOkHandsTheEditedPatternToTheRowAndGivesThePageBack)
{
    auto& screens = openEditor();
    auto& engine = installChordTransform();
    fillPage();
    engine.bottom.pattern.setValue ("Bass", -1, false);
    engine.updateRowStates();
    const auto before = pageXmlWithoutEngine();

    engine.bottom.edit.clicked();
    auto& patternPage = screens.getPatternPage();
    ASSERT_NE (patternPage.getPattern(), nullptr);
    patternPage.getPattern()->setFromText ("2|-|2|-");
    patternPage.confirm();

    EXPECT_FALSE (patternPage.isEditing());
    EXPECT_FALSE (model.getLoadSave().hasKeptState());
    EXPECT_EQ (engine.bottom.ownPattern.getValue(), "2|-|2|-");
    EXPECT_EQ (engine.bottom.edit.getLook().text, "* Edit *");
    EXPECT_EQ (pageXmlWithoutEngine(), before);

    // The next edit starts from the row's edited pattern; OK without a change keeps it.
    engine.bottom.edit.clicked();
    ASSERT_NE (patternPage.getPattern(), nullptr);
    EXPECT_EQ (patternPage.getPattern()->toTextWhole(), "2|-|2|-");
    patternPage.confirm();
    EXPECT_EQ (engine.bottom.ownPattern.getValue(), "2|-|2|-");
}

TEST_F (SubProjectWiring, RowEditWithoutAWindowOrClosedMidwayLosesNothing)
{
    auto& engine = installChordTransform();
    fillPage();
    engine.bottom.pattern.setValue ("Bass", -1, false);
    engine.updateRowStates();
    const auto before = pageXml();

    // No window: nothing can take the edit, so the page is not emptied.
    engine.bottom.edit.clicked();
    EXPECT_EQ (pageXml(), before);
    EXPECT_FALSE (model.getLoadSave().hasKeptState());

    // Closing the window while an edit is open hands the page back.
    auto& screens = openEditor();
    engine.bottom.edit.clicked();
    EXPECT_TRUE (screens.getPatternPage().isEditing());
    EXPECT_NE (pageXml(), before);
    editor.reset();
    EXPECT_EQ (pageXml(), before);
    EXPECT_FALSE (model.getLoadSave().hasKeptState());
    EXPECT_TRUE (model.isPageSelectionAllowed());
}
