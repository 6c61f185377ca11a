#pragma once

#include "ui/sequencer/MainScreenComponent.h"
#include "ui/sequencer/PatternPageComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;
class GeneratorViewWrapperComponent;
class MidiConverterComponent;

/**
    The editor's only child, always its full size: the generator view with its three pages and
    the sequencer screens, which are built and kept hidden. When the settings folder could not be
    written, the generator view stays hidden and the error text is all the window shows.
*/
class FullScreenComponent : public juce::Component
{
public:
    explicit FullScreenComponent (PluginModel& pluginModel);
    ~FullScreenComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    GeneratorViewWrapperComponent& getGeneratorView() noexcept { return *generatorView; }
    MainScreenComponent& getMainScreen() noexcept { return mainScreen; }
    PatternPageComponent& getPatternPage() noexcept { return patternPage; }
    MidiConverterComponent* getMidiConverter() noexcept { return midiConverter.get(); }

private:
    PluginModel& pluginModel;
    MainScreenComponent mainScreen;
    PatternPageComponent patternPage;
    std::unique_ptr<GeneratorViewWrapperComponent> generatorView;
    std::unique_ptr<MidiConverterComponent> midiConverter;

    JUCE_DECLARE_NON_COPYABLE (FullScreenComponent)
};
