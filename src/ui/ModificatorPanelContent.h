#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;
class GeneratorModel;
class ChordProgressionModel;

/** What a titled frame of the side panel shows: controls that follow the generator model. */
class ModificatorPanelContent : public juce::Component
{
public:
    explicit ModificatorPanelContent (PluginModel& pluginModel);
    ~ModificatorPanelContent() override;

    /** The width the content lays itself out for; contents that flow their parts re-measure. */
    virtual void setContentWidth (int width) { contentWidth = width; }
    int getContentWidth() const noexcept { return contentWidth; }

    /** Called with every generator-model message (and once with an empty text when the frame is
        built), so that the content shows the model's current values. */
    virtual void updateFromModel (const juce::String& message) = 0;

    /** The height the content needs at its content width. */
    virtual int getContentHeight() = 0;

protected:
    PluginModel& pluginModel;
    GeneratorModel& generatorModel;
    ChordProgressionModel& chordProgressionModel;

private:
    int contentWidth = 100;

    JUCE_DECLARE_NON_COPYABLE (ModificatorPanelContent)
};
