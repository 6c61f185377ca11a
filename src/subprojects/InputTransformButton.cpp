/*
 * Implements the "CFX" button, which keeps an input-transformer chain in a string parameter. Its
 * per-page state is always "clickable". Its colour only shows whether the parameter holds a chain.
 * A click opens the host's chooser on the current chain. The result comes back asynchronously and
 * goes through receiveValue, which stores it and recolours the button, and then through an action
 * message to the engine.
 */
#include "subprojects/InputTransformButton.h"

#include "patterns/PageModel.h"
#include "subprojects/SubProjectHost.h"
#include "subprojects/SubProjectLyrandel.h"

InputTransformButton::InputTransformButton (SubProjectLyrandel& engineToUse, SubProjectParameterString& dataParameterToUse,
                                            const juce::String& name, const juce::String& label, int width, int height, int x,
                                            int y)
    : SubProjectStateComponent (engineToUse, name, label, width, height, x, y, {}, "button"),
      dataParameter (dataParameterToUse),
      engine (engineToUse)
{
    excludedFromChecksum = true;
    setLook (label, true, juce::Colour (emptyColour));
}

void InputTransformButton::refresh (int page)
{
    setValue ("clickable", page, false);
    updateLook();
}

void InputTransformButton::updateLook()
{
    setLook (getDisplayLabel(), true, juce::Colour (dataParameter.getValue().isNotEmpty() ? setColour : emptyColour));
}

void InputTransformButton::clicked()
{
    auto* page = engine.getHost().getCurrentPage();
    // Full-chord mode applies only when a page is shown and its pattern trigger type is 2; with no
    // current page it is false.
    const bool fullChord = page != nullptr && page->getPatternTriggerType() == 2;
    // The chooser calls back later, so the lambda holds a weak reference and does nothing if the
    // button has been deleted by then.
    juce::WeakReference<InputTransformButton> self (this);
    engine.getHost().chooseInputTransform (dataParameter.getValue(), fullChord,
                                           [self] (const juce::String& chosen)
                                           {
                                               // "cancel" keeps the old chain. Any other result is
                                               // stored, and an empty one switches the colour back
                                               // to emptyColour.
                                               if (self == nullptr || chosen == "cancel")
                                                   return;
                                               self->receiveValue (chosen);
                                               self->sendActionMessage ("valueChangeWithoutNewRndGenerate");
                                           });
}

void InputTransformButton::receiveValue (const juce::String& text)
{
    dataParameter.setValue (text, -1, true);
    updateLook();
}

void InputTransformButton::valueChanged (const juce::String& text)
{
    juce::ignoreUnused (text);
    sendActionMessage ("valueChangeWithoutNewRndGenerate");
}
