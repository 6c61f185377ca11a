/*
 * Builds the plug-in window and keeps the framework's default look-and-feel pointing at the newest
 * open editor's. The constructor records the desktop scale, applies the saved base size and scale
 * and registers the editor with the model. The destructor stops the preview, has an open pattern
 * page or MIDI converter hand back its work, drops the boarding window and unregisters. The other
 * methods are the window calls the model makes: the boarding window, the MIDI converter and the
 * pattern page edit.
 */
#include "ui/OmnivexAudioProcessorEditor.h"

#include "base/UserFolders.h"
#include "core/OmnivexAudioProcessor.h"
#include "core/PluginModel.h"
#include "generation/GeneratorMidiPlayer.h"
#include "generation/GeneratorModel.h"
#include "ui/BoardingWindow.h"
#include "ui/sequencer/ExtraDataEditorRegistry.h"
#include "ui/sequencer/MidiConverterComponent.h"
#include "ui/sequencer/PatternPageComponent.h"

#include <algorithm>
#include <vector>

juce::AudioProcessorEditor* createPluginEditor (OmnivexAudioProcessor& processor)
{
    return new OmnivexAudioProcessorEditor (processor);
}

namespace
{
void setDefaultLookAndFeel (juce::LookAndFeel* lookAndFeel)
{
    // Setting the current default again is skipped, so the typeface cache is not cleared and no
    // window is told of a change that did not happen.
    if (lookAndFeel == &juce::LookAndFeel::getDefaultLookAndFeel())
        return;
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
    // Typefaces are looked up through the default look-and-feel and cached process-wide.
    juce::Typeface::clearTypefaceCache();
    auto& desktop = juce::Desktop::getInstance();
    // Counts down from the last index, so every top-level component of the desktop is notified and
    // redraws with the new faces.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i))
            window->sendLookAndFeelChange();
}

/** The process's page backgrounds, with the one of the page the editor will show on its way. */
PageBackgrounds::Holder editorHoldShownPageBackground (PluginModel& model)
{
    auto backgrounds = PageBackgrounds::hold();
    // With a fatal settings error no decode is started ahead; the backgrounds are still held.
    if (! model.hasFatalSettingsError())
        backgrounds->request (model.getGeneratorModel().getPageIndex());
    return backgrounds;
}

/** The look-and-feels of the open editors of this process, the newest last (message thread). */
std::vector<PluginLookAndFeel*>& openLookAndFeels()
{
    // A function-local static, made on first use and shared by every editor of the process.
    static std::vector<PluginLookAndFeel*> list;
    return list;
}
} // namespace

OmnivexAudioProcessorEditor::DefaultLookAndFeel::DefaultLookAndFeel (PluginLookAndFeel& lnf)
    : lookAndFeel (lnf)
{
    // Pushed before it is made the default, so it is the newest entry the destructor can fall back
    // to.
    openLookAndFeels().push_back (&lookAndFeel);
    setDefaultLookAndFeel (nullptr);
    setDefaultLookAndFeel (&lookAndFeel);
}

OmnivexAudioProcessorEditor::DefaultLookAndFeel::~DefaultLookAndFeel()
{
    auto& list = openLookAndFeels();
    // Erase-remove takes this editor's entry out wherever it sits, since editors may close in any
    // order.
    list.erase (std::remove (list.begin(), list.end(), &lookAndFeel), list.end());
    // Another open window keeps drawing with its own faces.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        setDefaultLookAndFeel (list.empty() ? nullptr : list.back());
}

OmnivexAudioProcessorEditor::OmnivexAudioProcessorEditor (OmnivexAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      pageBackgrounds (editorHoldShownPageBackground (p.getPluginModel())),
      fullScreenComponent (p.getPluginModel())
{
    auto& model = processor.getPluginModel();
    model.setDoubleVariable ("originalGlobalScaleFactor", (double)juce::Desktop::getInstance().getGlobalScaleFactor());

    // Every component under the full-window component uses this look-and-feel; the destructor
    // unsets it again.
    fullScreenComponent.setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (fullScreenComponent);

    baseSize = model.getUiBaseSize();
    // baseSize must be set first, because applyScale sizes the editor from it.
    applyScale (model.getUiScaleFactor());

    model.setWindow (this);
    model.refreshFactoryContentAndPackages();
}

void OmnivexAudioProcessorEditor::firstShownOnDisplay()
{
    // Checked now rather than when the editor was made: another instance's editor may have shown
    // the instructions meanwhile.
    auto& model = processor.getPluginModel();
    const auto marker = getSettingsFolder().getChildFile ("wasShownAtLeastOnce.dat");
    if (marker.existsAsFile())
        return;
    // The main screen opens on page 2 for the first start.
    model.setMainScreenPage (2);
    // Written straight after the check, so any editor that shows later returns early.
    marker.create();
    model.setBoardingWindowDue (true);
    // The window's layouts may all have passed while it was hidden: the first-start path runs now.
    model.showFirstStartPage();
}

OmnivexAudioProcessorEditor::~OmnivexAudioProcessorEditor()
{
    auto& model = processor.getPluginModel();
    // The preview is stopped before any screen is torn down.
    model.getGeneratorModel().getPreviewPlayer().stop();

    // The hidden editing screens hand their work back before they go.
    if (auto& patternPage = fullScreenComponent.getPatternPage(); patternPage.isVisible() || patternPage.isEditing())
    {
        // The extra data editor for the model is hidden before the pattern page finishes editing.
        hideExtraDataComponentFor (&model);
        patternPage.finishEditing();
        patternPage.setVisible (false);
    }
    if (auto* converter = fullScreenComponent.getMidiConverter(); converter != nullptr && converter->isVisible())
        converter->applyAndClose();

    // The boarding window is destroyed while the model still has this editor as its window.
    boardingWindow.reset();
    model.setWindow (nullptr);
    // Unset before the members go, so no component keeps a pointer to the look-and-feel member.
    fullScreenComponent.setLookAndFeel (nullptr);
}

void OmnivexAudioProcessorEditor::showMidiConverter (PatternModel&)
{
    if (auto* converter = fullScreenComponent.getMidiConverter())
    {
        converter->setVisible (true);
        converter->toFront (true);
    }
}

void OmnivexAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId));
}

void OmnivexAudioProcessorEditor::resized()
{
    // The full-window component keeps the unscaled base size; its transform draws it at the
    // editor's scaled size.
    fullScreenComponent.setBounds (0, 0, baseSize.x, baseSize.y);
    if (boardingWindow != nullptr)
        boardingWindow->setBounds (fullScreenComponent.getLocalBounds());
}

void OmnivexAudioProcessorEditor::applyScale (double newScale)
{
    scale = newScale;
    fullScreenComponent.setTransform (juce::AffineTransform::scale ((float)scale));
    // Example: a base of 1000×600 at scale 1.25 gives an editor of 1250×750; the casts drop any
    // fraction.
    setSize ((int)(baseSize.x * scale), (int)(baseSize.y * scale));
    // setSize calls resized only when the size changes, so the explicit call keeps the layout
    // current when a new scale leaves the size the same.
    resized();
    fullScreenComponent.repaint();
}

void OmnivexAudioProcessorEditor::showBoardingWindow (const juce::Image& instructions, bool offerExample,
                                                      std::function<void (int)> onClose)
{
    // A second call replaces an open boarding window, and the old one is destroyed.
    boardingWindow = std::make_unique<BoardingWindow> (instructions, offerExample);
    boardingWindow->onClose = [this, onClose = std::move (onClose)] (int result)
    {
        // Closed from one of its own buttons: the window goes once the click has been handled.
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<OmnivexAudioProcessorEditor> (this)]
            {
                // The SafePointer skips the reset when the editor was deleted before the queued
                // call ran.
                if (safe != nullptr)
                    safe->boardingWindow.reset();
            });
        // The caller's callback runs at once, while the boarding window still exists.
        if (onClose)
            onClose (result);
    };
    fullScreenComponent.addAndMakeVisible (*boardingWindow);
    boardingWindow->setBounds (fullScreenComponent.getLocalBounds());
    boardingWindow->toFront (true);
    // A failed install's notice stays in front: it is what the user reads first.
    fullScreenComponent.showFactoryInstallError();
}

juce::Component* OmnivexAudioProcessorEditor::getBoardingWindow() const
{
    return boardingWindow.get();
}

bool OmnivexAudioProcessorEditor::startPatternPageEdit()
{
    // The editing starts without a receiver; showPatternPageEdit sets one.
    return fullScreenComponent.getPatternPage().startEditing (nullptr);
}

void OmnivexAudioProcessorEditor::showPatternPageEdit (const SubProjectHost::RowEditRequest* request, CallBackReceiver* receiver)
{
    auto& patternPage = fullScreenComponent.getPatternPage();
    // Only after a successful startPatternPageEdit; otherwise the request is ignored.
    if (! patternPage.isEditing())
        return;
    patternPage.setReceiver (receiver);
    if (request != nullptr)
    {
        PatternRowSettings settings;
        settings.patternText = request->ownPattern;
        settings.channel = request->channel;
        settings.octaveShift = request->octave;
        settings.speed = request->speed;
        // The page stores repeat as a number: 1 on, 0 off.
        settings.repeat = request->repeatOn ? 1 : 0;
        settings.velocityFactor = request->velocity;
        settings.pageTriggerType = request->triggerType;
        settings.inputTransformer = request->inputTransform;
        patternPage.applyRowSettings (settings);
    }
    patternPage.setVisible (true);
    patternPage.toFront (true);
}

void OmnivexAudioProcessorEditor::cancelPatternPageEdit()
{
    auto& patternPage = fullScreenComponent.getPatternPage();
    // Cancelling is only passed on while the page is editing.
    if (patternPage.isEditing())
        patternPage.cancel();
}
