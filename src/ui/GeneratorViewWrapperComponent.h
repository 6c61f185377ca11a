#pragma once

#include "ui/ChordProgressionChooseComponent.h"
#include "ui/ChordProgressionEditComponent.h"
#include "ui/GeneratorMainComponent.h"
#include "ui/PageBackgrounds.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;
class GeneratorModel;

/**
    The scrolling viewer of the generator pages: choose chords (page index 0), edit chords (1)
    and the patches (2), one at a time as the generator model's page index says, over the
    page's background image. On the patches page it tells the page which part of it is visible.
*/
class GeneratorViewWrapperComponent : public juce::Viewport, public juce::ActionListener
{
public:
    /** The height of the visible window the patches page generates for, whatever the viewer's. */
    static constexpr int patchesViewHeight = 660;
    static constexpr int scrollBarThickness = 9;

    explicit GeneratorViewWrapperComponent (PluginModel& pluginModel);
    ~GeneratorViewWrapperComponent() override;

    /** Shows the page of the generator model's page index. */
    void showCurrentPage();
    /** Scrolls so that the active patch's tile stands 37 px below the top of the view. */
    void scrollToActivePatch();

    ChordProgressionChooseComponent& getChoosePage() noexcept { return choosePage; }
    ChordProgressionEditComponent& getEditPage() noexcept { return editPage; }
    GeneratorMainComponent& getPatchesPage() noexcept { return patchesPage; }

    /** The embedded background of a page index ("bgCorvalisChoose_png", …), decoded afresh;
        invalid when missing. */
    static juce::Image getBackground (int pageIndex);

    void actionListenerCallback (const juce::String& message) override;
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void handViewAreaToPatchesPage();

    GeneratorModel& generatorModel;
    ChordProgressionChooseComponent choosePage;
    ChordProgressionEditComponent editPage;
    GeneratorMainComponent patchesPage;
    // The pages' backgrounds, decoded once for the editors of the process. Not through the
    // framework's image cache: its timer outlives the editor and would still run when the host
    // unloads the module.
    PageBackgrounds::Holder backgrounds = PageBackgrounds::hold();

    JUCE_DECLARE_NON_COPYABLE (GeneratorViewWrapperComponent)
};
