/*
 * Builds the editor's single full-size child and stacks its pages inside it. The main screen,
 * pattern page and MIDI converter are added hidden; the generator view shows unless the model
 * reports a fatal settings error, in which case paint draws the model's error text instead. An
 * install-error notice, created on demand by showFactoryInstallError, sits above the pages, and
 * its OK button reaches the model asynchronously. resized gives every child the full bounds and
 * then sends an action message through the model.
 */
#include "ui/FullScreenComponent.h"

#include "core/PluginModel.h"
#include "ui/GeneratorViewWrapperComponent.h"
#include "ui/sequencer/ExtraDataEditorRegistry.h"
#include "ui/sequencer/MidiConverterComponent.h"

FullScreenComponent::FullScreenComponent (PluginModel& model)
    : pluginModel (model),
      mainScreen (model),
      patternPage (model)
{
    addChildComponent (mainScreen);
    addChildComponent (patternPage);

    generatorView = std::make_unique<GeneratorViewWrapperComponent> (model);
    // Visibility is settled here, so while the settings error holds nothing covers the text that
    // paint draws.
    generatorView->setVisible (! model.hasFatalSettingsError());
    addChildComponent (*generatorView);

    midiConverter = std::make_unique<MidiConverterComponent> (model, true);
    addChildComponent (*midiConverter);
    // Called last so that a notice, if one is needed, is added after every page and lies in front
    // of them.
    showFactoryInstallError();
}

FullScreenComponent::~FullScreenComponent()
{
    installErrorNotice.reset();
    // The instance's extra-data editor lives in this component and goes with it.
    deleteExtraDataComponentFor (&pluginModel);
    // Resets generatorView before midiConverter, the reverse of what member destruction alone
    // would do, and both before the member pages go.
    generatorView.reset();
    midiConverter.reset();
}

void FullScreenComponent::paint (juce::Graphics& g)
{
    // Runs on every paint, ahead of the error check, whether or not the settings error shows.
    createExtraDataComponentFor (&pluginModel, *this);
    if (! pluginModel.hasFatalSettingsError())
        return;
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    // Each line centred, the first baseline at half the height.
    const auto lines = juce::StringArray::fromLines (pluginModel.getFatalSettingsErrorText());
    const auto lineHeight = g.getCurrentFont().getHeight();
    // Example: in a 600 px high window, three lines of the 14 px font get baselines at 300, 314
    // and 328, unless a line's glyphs are taller than the font.
    auto baseline = getHeight() / 2.0f;
    for (const auto& line : lines)
    {
        juce::GlyphArrangement arrangement;
        arrangement.addJustifiedText (g.getCurrentFont(), line, 0.0f, baseline, (float)getWidth(),
                                      juce::Justification::horizontallyCentred);
        arrangement.draw (g);
        // Advances by the font height or by the line's glyph bounds, whichever is larger; an empty
        // line has no glyphs, so it still moves down one font height.
        baseline += juce::jmax (lineHeight, arrangement.getBoundingBox (0, -1, true).getHeight());
    }
}

void FullScreenComponent::showFactoryInstallError()
{
    const auto& text = pluginModel.getFactoryInstallErrorText();
    // With no text, or with the settings error filling the window, any existing notice is
    // destroyed, so the notice never hides the error text.
    if (text.isEmpty() || pluginModel.hasFatalSettingsError())
    {
        installErrorNotice.reset();
        return;
    }
    if (installErrorNotice == nullptr)
    {
        installErrorNotice = std::make_unique<InstallErrorNotice> (text);
        // onClose does not delete the notice itself; it posts the dismissal to the model through a
        // SafePointer, so the call is skipped if this component has been deleted by the time it
        // runs.
        installErrorNotice->onClose = [this]
        {
            // Closed from its own button: the notice goes once the click has been handled.
            juce::MessageManager::callAsync (
                [safe = juce::Component::SafePointer<FullScreenComponent> (this)]
                {
                    if (safe != nullptr)
                        safe->pluginModel.dismissFactoryInstallError();
                });
        };
        addAndMakeVisible (*installErrorNotice);
        installErrorNotice->setBounds (getLocalBounds());
    }
    // An existing notice keeps its place and only takes the new text; toFront raises it again
    // above any pages made visible since it was added.
    installErrorNotice->setText (text);
    installErrorNotice->toFront (true);
}

void FullScreenComponent::resized()
{
    const auto area = getLocalBounds();
    // The notice is optional, so it is sized only while it exists.
    if (installErrorNotice != nullptr)
        installErrorNotice->setBounds (area);
    patternPage.setBounds (area);
    generatorView->setBounds (area);
    midiConverter->setBounds (area);
    mainScreen.setBounds (area);
    // Every resize also sends this action message through the model.
    pluginModel.sendActionMessage ("calledByFullscreenPaint");
}
