#pragma once

#include "ui/ModificatorPanelContent.h"

#include <memory>

class PluginModel;

/**
    A frame of the side panel around one content: a title bar (when the title is not empty) over
    a plain body, the content inset by 8 pixels. The frame's height follows its content:
    getHeightForWidth lets the content measure itself for the width the frame gets.
*/
class ModificatorPanel : public juce::Component
{
public:
    static constexpr int titleBarHeight = 22;
    static constexpr int inset = 8;

    /** width is the frame width the content is first measured for; content may be null. */
    ModificatorPanel (PluginModel& pluginModel, const juce::String& title, int width,
                      std::unique_ptr<ModificatorPanelContent> content);
    ~ModificatorPanel() override;

    const juce::String& getTitle() const noexcept { return title; }
    ModificatorPanelContent* getContent() const noexcept { return content.get(); }

    /** The frame height for a frame of the given width: the content's height at width − 16, plus
        38 with a title bar or 16 without. */
    int getHeightForWidth (int width);
    /** The content's top inside the frame: 30 with a title bar, else 8. */
    int getContentTop() const noexcept { return title.isNotEmpty() ? titleBarHeight + inset : inset; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    const juce::String title;
    std::unique_ptr<ModificatorPanelContent> content;
    int contentHeight = 10;

    // Read once, when the editor is built.
    const juce::Colour bodyColour;
    const juce::Colour titleBarColour;
    const juce::Colour titleBarLineColour;

    JUCE_DECLARE_NON_COPYABLE (ModificatorPanel)
};
