#pragma once

#include "ui/InstallErrorNotice.h"
#include "ui/sequencer/MainScreenComponent.h"
#include "ui/sequencer/PatternPageComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PluginModel;
class GeneratorViewWrapperComponent;
class MidiConverterComponent;

/**
    The editor's only child, always its full size: the generator view with its three pages and
    the sequencer screens, which are built and kept hidden. When the settings folder could not be
    written, the generator view stays hidden and the error text is all the window shows. When the
    factory content could not be installed, the notice of it lies over everything else until the
    user closes it.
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

    /** Shows the model's factory install error text in the notice, in front of every other child,
        or takes the notice away when there is none (or the settings error fills the window). */
    void showFactoryInstallError();
    /** The notice while it shows; null otherwise. */
    InstallErrorNotice* getInstallErrorNotice() const noexcept { return installErrorNotice.get(); }

private:
    PluginModel& pluginModel;
    MainScreenComponent mainScreen;
    PatternPageComponent patternPage;
    std::unique_ptr<GeneratorViewWrapperComponent> generatorView;
    std::unique_ptr<MidiConverterComponent> midiConverter;
    std::unique_ptr<InstallErrorNotice> installErrorNotice;

    JUCE_DECLARE_NON_COPYABLE (FullScreenComponent)
};
