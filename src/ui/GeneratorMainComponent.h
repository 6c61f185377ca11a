#pragma once

#include "ui/ModificatorComponentsHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class PluginModel;
class PatchModel;

/**
    The patches page: one tile per patch of the library, stacked at a fixed pitch, with the side
    panel floating at the top left of the visible window. The generator view tells it which part
    of it is visible; it marks the patches whose tiles overlap that window (and the active patch)
    as showing and asks for a background generation pass.
*/
class GeneratorMainComponent : public juce::Component
{
public:
    /** The top of the first tile and the distance from one tile top to the next. */
    static constexpr int firstTileTop = 17;
    static constexpr int tilePitch = 95;

    explicit GeneratorMainComponent (PluginModel& pluginModel);
    ~GeneratorMainComponent() override;

    /** The visible window in this component's coordinates (top, height), as the viewer shows it. */
    void setViewArea (int viewTop, int viewHeight);
    int getViewTop() const noexcept { return viewTop; }
    int getViewHeight() const noexcept { return viewHeight; }

    /** Marks the patches whose tiles overlap the visible window, and the active patch, as showing,
        and asks the generator model for a pass when one of them is out of date. */
    void updateShowingFlags();

    /** The side panel; the generator view keeps it at the top left of the visible window. */
    juce::Component& getSidePanel() noexcept { return sidePanel; }

    /** The top of the patch's tile, when the patch has one on this page. */
    std::optional<int> getTileTop (const PatchModel* patch) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    PluginModel& pluginModel;
    ModificatorComponentsHolder sidePanel;
    int viewTop = 0;
    int viewHeight = 660;

    JUCE_DECLARE_NON_COPYABLE (GeneratorMainComponent)
};
