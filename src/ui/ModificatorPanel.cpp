/*
 * Builds and draws a side-panel frame around an optional content component. The constructor reads
 * the frame's three colours from the model once, lays the content out for the given width less
 * both insets and keeps the height it reports. getHeightForWidth measures the content again for a
 * new width and stores that height, which resized then gives the content, so a layout should call
 * it before it sets the frame's bounds.
 */
#include "ui/ModificatorPanel.h"

#include "core/PluginModel.h"

ModificatorPanel::ModificatorPanel (PluginModel& model, const juce::String& panelTitle, int width,
                                    std::unique_ptr<ModificatorPanelContent> panelContent)
    : title (panelTitle),
      content (std::move (panelContent)),
      bodyColour (model.getColourVariable ("cModificatorPanel")),
      titleBarColour (model.getColourVariable ("cModificatorPanelTitleBar")),
      titleBarLineColour (model.getColourVariable ("cModificatorPanelTitleBarLine"))
{
    // With a null content, contentHeight keeps its default of 10 and the frame still measures and
    // paints.
    if (content != nullptr)
    {
        content->setContentWidth (width - 2 * inset);
        addAndMakeVisible (*content);
        contentHeight = content->getContentHeight();
    }
    setWantsKeyboardFocus (true);
    // The empty message fills the content with the model's current values, after it has been added
    // and measured.
    if (content != nullptr)
        content->updateFromModel ({});
}

ModificatorPanel::~ModificatorPanel() = default;

int ModificatorPanel::getHeightForWidth (int width)
{
    if (content != nullptr)
    {
        // Clamped at zero for frames narrower than 16 pixels; for example, width 200 gives the
        // content 184, and with a title and a content height of 100 the result is 100 + 30 + 8 =
        // 138.
        content->setContentWidth (juce::jmax (0, width - 2 * inset));
        contentHeight = content->getContentHeight();
    }
    return contentHeight + getContentTop() + inset;
}

void ModificatorPanel::resized()
{
    if (content != nullptr)
        content->setBounds (inset, getContentTop(), juce::jmax (0, getWidth() - 2 * inset), contentHeight);
}

void ModificatorPanel::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // Without a title the whole frame is body colour; with one, the top 22 pixels form the bar,
    // and its last row is the line.
    if (title.isEmpty())
    {
        g.setColour (bodyColour);
        g.fillRect (0, 0, w, h);
        return;
    }

    g.setColour (titleBarColour);
    g.fillRect (0, 0, w, titleBarHeight);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (14.0f));
    g.drawText (title, 0, 0, w, titleBarHeight, juce::Justification::centred, true);
    g.setColour (titleBarLineColour);
    g.fillRect (0, titleBarHeight - 1, w, 1);
    g.setColour (bodyColour);
    g.fillRect (0, titleBarHeight, w, h - titleBarHeight);
}
