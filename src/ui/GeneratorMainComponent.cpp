/*
 * Lays out the patches page: one PatchComponent tile for each patch of the generator model, plus a
 * side panel pinned to the top of the visible window. cacheTilePositions places the tiles in list
 * order, and unavailable patches take no slot. The generator view supplies the visible window
 * through setViewArea; updateShowingFlags then marks as showing the patches whose tiles overlap
 * it, along with the active patch, and starts a generation pass. Action messages from the
 * generator model re-run tile visibility, which lays the tiles out again when any of them changed
 * and then refreshes the flags. tileTops is recomputed before every read, so it always matches
 * current availability.
 */
#include "ui/GeneratorMainComponent.h"

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "ui/PatchComponent.h"

GeneratorMainComponent::GeneratorMainComponent (PluginModel& model)
    : pluginModel (model),
      generatorModel (model.getGeneratorModel()),
      sidePanel (model)
{
    for (auto* patch : generatorModel.getPatches())
        addAndMakeVisible (tiles.add (new PatchComponent (pluginModel, *patch)));

    // The panel's height is the model's uiHeight variable less 27, clamped at 0 when the variable
    // is missing or smaller.
    sidePanel.setSize (sidePanelWidth, juce::jmax (0, pluginModel.getIntVariable ("uiHeight", 0) - 27));
    addAndMakeVisible (sidePanel);

    generatorModel.addActionListener (this);
    // Runs once here so that tiles of unavailable patches start hidden.
    updateTileVisibility();
}

GeneratorMainComponent::~GeneratorMainComponent()
{
    tiles.clear();
    generatorModel.removeActionListener (this);
}

void GeneratorMainComponent::setViewArea (int top, int height)
{
    viewTop = top;
    viewHeight = height;
}

void GeneratorMainComponent::cacheTilePositions() const
{
    // Example: patches A, B and C with B unavailable give tileTops {17, -1, 112}; A sits at
    // firstTileTop and C one 95 px pitch below it.
    tileTops.assign ((size_t)tiles.size(), -1);
    int y = firstTileTop;
    for (int i = 0; i < tiles.size(); ++i)
    {
        if (! tiles[i]->getPatch().isAvailable())
            continue;
        tileTops[(size_t)i] = y;
        y += tilePitch;
    }
}

std::optional<int> GeneratorMainComponent::getTileTop (const PatchModel* patch) const
{
    cacheTilePositions();
    for (int i = 0; i < tiles.size(); ++i)
        if (&tiles[i]->getPatch() == patch && tileTops[(size_t)i] >= 0)
            return tileTops[(size_t)i];
    return std::nullopt;
}

void GeneratorMainComponent::resized()
{
    cacheTilePositions();
    // Tiles are anchored to the right edge: with a width of 1000 their left edge is at 512.
    const int x = getWidth() - tileRightInset;
    for (int i = 0; i < tiles.size(); ++i)
        if (tileTops[(size_t)i] >= 0)
            tiles[i]->setBounds (x, tileTops[(size_t)i], tileWidth, tileHeight);

    // At the top of the visible window, where the generator view keeps it while scrolling.
    sidePanel.setBounds (15, viewTop + firstTileTop, sidePanelWidth,
                         juce::jmax (0, pluginModel.getIntVariable ("uiHeight", 0) - 27));
}

void GeneratorMainComponent::updateTileVisibility()
{
    bool changed = false;
    for (auto* tile : tiles)
    {
        const bool available = tile->getPatch().isAvailable();
        // Only a change in some tile's visibility triggers a new layout.
        if (tile->isVisible() != available)
        {
            tile->setVisible (available);
            changed = true;
        }
    }
    if (changed)
        resized();
    updateShowingFlags();
}

void GeneratorMainComponent::updateShowingFlags()
{
    // Only the page in view asks for its tiles: hidden behind another page, none of them shows.
    if (generatorModel.getPageIndex() != patchesPageIndex)
        return;

    cacheTilePositions();
    const int windowTop = viewTop;
    const int windowBottom = viewTop + viewHeight;
    const auto* active = generatorModel.getActivePatch();

    for (int i = 0; i < tiles.size(); ++i)
    {
        auto& patch = tiles[i]->getPatch();
        const int top = tileTops[(size_t)i];
        const int bottom = top + tileHeight;
        // Example with viewTop 0 and viewHeight 660: a tile at 587 ends at 672, and its top lies
        // inside, so it counts; a tile at 682 does not. The comparisons are strict, so a tile
        // whose top lies exactly on viewTop counts only through its bottom.
        const bool inWindow =
            top >= 0 && ((windowTop < top && top < windowBottom) || (windowTop < bottom && bottom < windowBottom));
        // The active patch is always marked showing, even when it is scrolled out of view.
        const bool showing = inWindow || &patch == active;
        // "pmShowingChanged" only while the generator model notifies; the flag changes anyway.
        if (showing != patch.isShowing())
            patch.setShowing (showing);
    }

    // The pass is requested after every update on this page, even when no flag changed.
    generatorModel.startGeneration (true, true, false, {});
}

void GeneratorMainComponent::actionListenerCallback (const juce::String& message)
{
    // Every message from the generator model refreshes visibility first; only the active-patch
    // change also repaints the tiles marked showing.
    updateTileVisibility();
    if (message == "gmActivePatchModelChanged")
        for (auto* tile : tiles)
            if (tile->getPatch().isShowing())
                tile->repaint();
}

void GeneratorMainComponent::paint (juce::Graphics&)
{
    // The generator view draws the page's background behind it; the tiles draw themselves.
}
