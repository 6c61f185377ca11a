#pragma once

#include "ui/ModificatorComponentsHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

class GeneratorModel;
class PatchComponent;
class PatchModel;
class PluginModel;

/**
    The patches page: one tile per patch of the library, stacked at a fixed pitch, with the side
    panel floating at the top left of the visible window. The generator view tells it which part
    of it is visible; it marks the patches whose tiles overlap that window (and the active patch)
    as showing and asks for a background generation pass.

    Tiles of patches that the tag filter leaves out are hidden and take no place: the available
    tiles stand one below the other from firstTileTop on. Message thread.
*/
class GeneratorMainComponent : public juce::Component, public juce::ActionListener
{
public:
    /** The top of the first tile and the distance from one tile top to the next. */
    static constexpr int firstTileTop = 17;
    static constexpr int tilePitch = 95;
    static constexpr int tileWidth = 472;
    static constexpr int tileHeight = 85;
    /** The tiles' left edge is this far from the page's right edge. */
    static constexpr int tileRightInset = 488;
    static constexpr int sidePanelWidth = 350;
    /** The generator model's page index of this page. */
    static constexpr int patchesPageIndex = 2;

    explicit GeneratorMainComponent (PluginModel& pluginModel);
    ~GeneratorMainComponent() override;

    /** The visible window in this component's coordinates (top, height), as the viewer shows it. */
    void setViewArea (int viewTop, int viewHeight);
    int getViewTop() const noexcept { return viewTop; }
    int getViewHeight() const noexcept { return viewHeight; }

    /** While the generator view shows this page: marks the patches whose tiles overlap the
        visible window, and the active patch, as showing, and asks the generator model for a pass
        when one of them is out of date. Behind another page it does nothing. */
    void updateShowingFlags();

    /** Shows exactly the tiles of available patches; lays them out again when that changed, then
        updates the showing flags. */
    void updateTileVisibility();

    /** The side panel; the generator view keeps it at the top left of the visible window. */
    juce::Component& getSidePanel() noexcept { return sidePanel; }

    /** The top of the patch's tile, when the patch has one on this page. */
    std::optional<int> getTileTop (const PatchModel* patch) const;

    const juce::OwnedArray<PatchComponent>& getTiles() const noexcept { return tiles; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

private:
    /** Tops of the tiles of available patches, in list order from firstTileTop; -1 for the others. */
    void cacheTilePositions() const;

    PluginModel& pluginModel;
    GeneratorModel& generatorModel;
    juce::OwnedArray<PatchComponent> tiles;
    mutable std::vector<int> tileTops;
    ModificatorComponentsHolder sidePanel;
    int viewTop = 0;
    int viewHeight = 660;

    JUCE_DECLARE_NON_COPYABLE (GeneratorMainComponent)
};
