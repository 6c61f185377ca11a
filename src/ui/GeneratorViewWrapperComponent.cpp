/*
 * Hosts the three generator pages in a viewport and swaps which one it views when the generator
 * model's page index changes. The pages are members, so the viewport views them without owning
 * them, and the destructor detaches the viewed page before the members go. On the patches page,
 * scrolling and page switches pass the scroll position to the page so it can recompute which
 * patches show. resized makes that page tall enough for one pitch per available patch. paint draws
 * the current page's shared background image, or the window colour when the image is invalid.
 */
#include "ui/GeneratorViewWrapperComponent.h"

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "generation/PatchModel.h"

GeneratorViewWrapperComponent::GeneratorViewWrapperComponent (PluginModel& model)
    : juce::Viewport (juce::String()),
      generatorModel (model.getGeneratorModel()),
      choosePage (model),
      editPage (model),
      patchesPage (model)
{
    setScrollBarThickness (scrollBarThickness);
    getVerticalScrollBar().setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xFF353535));
    getHorizontalScrollBar().setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xFF353535));
    setWantsKeyboardFocus (true);

    // The pages live in the viewer one at a time; the viewer never owns them.
    addChildComponent (choosePage);
    addChildComponent (editPage);
    addChildComponent (patchesPage);
    generatorModel.addActionListener (this);
    // Shows the page the model is on at construction.
    showCurrentPage();
}

GeneratorViewWrapperComponent::~GeneratorViewWrapperComponent()
{
    generatorModel.removeActionListener (this);
    setViewedComponent (nullptr, false);
}

void GeneratorViewWrapperComponent::showCurrentPage()
{
    // Any index other than 1 or 2 falls through to the choose page.
    switch (generatorModel.getPageIndex())
    {
        case 1:
            if (getViewedComponent() != &editPage)
                setViewedComponent (&editPage, false);
            break;
        case 2:
            // Only a switch onto the patches page does the layout and handover. resized runs first
            // so that the page has its full height before its view area and flags are computed.
            if (getViewedComponent() == &patchesPage)
                break;
            setViewedComponent (&patchesPage, false);
            resized();
            handViewAreaToPatchesPage();
            break;
        default:
            // The choose page is refreshed on every call while it is current, even when it was
            // already viewed.
            choosePage.refresh();
            if (getViewedComponent() != &choosePage)
                setViewedComponent (&choosePage, false);
            break;
    }
    repaint();
}

void GeneratorViewWrapperComponent::handViewAreaToPatchesPage()
{
    const auto viewTop = getViewPositionY();
    // The height passed is the fixed 660, not the viewport's own height.
    patchesPage.setViewArea (viewTop, patchesViewHeight);
    auto& panel = patchesPage.getSidePanel();
    // Keeps the panel at the same place on screen while scrolling: with the view at 300, the panel
    // sits at y 317.
    panel.setTopLeftPosition (15, viewTop + GeneratorMainComponent::firstTileTop);
    patchesPage.updateShowingFlags();
}

void GeneratorViewWrapperComponent::scrollToActivePatch()
{
    const auto* active = generatorModel.getActivePatch();
    if (active == nullptr || ! active->isAvailable())
        return;
    if (const auto top = patchesPage.getTileTop (active))
        setViewPosition (0, juce::jmax (0, *top - 37));
}

void GeneratorViewWrapperComponent::actionListenerCallback (const juce::String& message)
{
    if (message == "gmFilterPatches")
    {
        // A filter change moves the tiles, so the view returns to the top, and the page gets its
        // new view area before its height is recomputed for the new count of available patches.
        setViewPosition (0, 0);
        handViewAreaToPatchesPage();
        resized();
        return;
    }
    showCurrentPage();
    // Scrolling to the active patch follows only a page change or an explicit request, and only
    // while the patches page is current.
    if ((message == "gmPageIndex" || message == "gmScrollToCurrentPatchIfPossible") && generatorModel.getPageIndex() == 2)
        scrollToActivePatch();
}

void GeneratorViewWrapperComponent::visibleAreaChanged (const juce::Rectangle<int>&)
{
    // Scroll changes on the other pages are ignored.
    if (generatorModel.getPageIndex() == 2 && getViewedComponent() == &patchesPage)
        handViewAreaToPatchesPage();
}

void GeneratorViewWrapperComponent::resized()
{
    juce::Viewport::resized();
    const auto width = getWidth();
    const auto height = getHeight();
    choosePage.setBounds (0, 0, width, height);
    editPage.setBounds (0, 0, width, height);
    const auto available = generatorModel.getAvailablePatches().size();
    // Example: 10 available patches give 17 + 950 = 967 px; the page is at least the viewport's
    // height, and 9 px narrower to leave room for the scroll bar.
    const auto contentHeight = GeneratorMainComponent::firstTileTop + GeneratorMainComponent::tilePitch * available;
    patchesPage.setBounds (0, 0, width - scrollBarThickness, juce::jmax (height, contentHeight));
}

juce::Image GeneratorViewWrapperComponent::getBackground (int pageIndex)
{
    return PageBackgrounds::decode (pageIndex);
}

void GeneratorViewWrapperComponent::paint (juce::Graphics& g)
{
    // A background that fails to decode gives an invalid image, and the page is then filled with
    // the window background colour.
    const auto background = backgrounds->get (generatorModel.getPageIndex());
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    else
        g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}
