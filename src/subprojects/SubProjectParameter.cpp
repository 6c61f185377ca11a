#include "subprojects/SubProjectParameter.h"

#include "base/TextUtilities.h"
#include "subprojects/SubProject.h"

#include <cmath>

namespace
{
const juce::String valueChange ("valueChange");
const juce::String valueChangeQuiet ("valueChangeWithoutNewRndGenerate");
} // namespace

SubProjectParameter::SubProjectParameter (SubProject& ownerToUse, const juce::String& nameToUse,
                                          const juce::String& displayLabelToUse, int width, int height, int x, int y,
                                          bool initiallyVisibleToUse)
    : initiallyVisible (initiallyVisibleToUse),
      name (nameToUse),
      displayLabel (displayLabelToUse),
      widgetBounds (x, y, width, height),
      shown (initiallyVisibleToUse),
      owner (ownerToUse)
{
}

SubProjectParameter::~SubProjectParameter()
{
    removeActionListener (this);
    view.reset();
}

void SubProjectParameter::finishConstruction()
{
    addActionListener (this);
    owner.addParameter (*this);
    sendActionMessage (valueChangeQuiet);
}

void SubProjectParameter::resetFromLabel()
{
    resetToDefault (-1);
    sendActionMessage (valueChange);
}

void SubProjectParameter::setPageIndex (int newPage)
{
    if (newPage == page)
        return;
    page = newPage;
    sendActionMessage ("changePageNumber");
}

void SubProjectParameter::setVisible (bool shouldShow)
{
    shown = shouldShow;
    if (view == nullptr)
        return;
    if (auto* widget = view->getWidget())
        widget->setVisible (shouldShow);
    if (auto* label = view->getLabel(); label != nullptr && hasLabel())
        label->setVisible (shouldShow);
}

void SubProjectParameter::placeLabelLeft (int width, int height)
{
    labelBounds = { widgetBounds.getX() - width, widgetBounds.getY(), width, height };
    labelJustification = juce::Justification::centredLeft;
    labelPlaced = true;
}

void SubProjectParameter::placeLabelBelowIndented()
{
    labelBounds = { widgetBounds.getX() + 12, widgetBounds.getBottom() + 5, widgetBounds.getWidth() - 12, 15 };
    labelJustification = juce::Justification::centredLeft;
    labelPlaced = true;
}

void SubProjectParameter::placeLabelBelow()
{
    labelBounds = { widgetBounds.getX(), widgetBounds.getBottom() + 5, widgetBounds.getWidth(), 15 };
    labelPlaced = true;
}

void SubProjectParameter::setBounds()
{
    if (view == nullptr)
        return;
    if (auto* widget = view->getWidget())
        widget->setBounds (widgetBounds);
    if (auto* label = view->getLabel(); label != nullptr && labelPlaced)
        label->setBounds (labelBounds);
}

void SubProjectParameter::setView (std::unique_ptr<SubProjectParameterView> newView)
{
    view = std::move (newView);
    if (view != nullptr)
        view->showValue();
}

void SubProjectParameter::actionListenerCallback (const juce::String& message)
{
    if (view != nullptr)
        view->showValue();
    if (message == valueChange && newSeedOnChange)
        owner.newRandomSeed();
    owner.parameterChanged (*this);
}

//==============================================================================
SubProjectParameterInt::SubProjectParameterInt (SubProject& ownerToUse, const juce::String& nameToUse, const juce::String& label,
                                                int width, int height, int x, int y, bool visible, int minimumToUse,
                                                int maximumToUse, int defaultToUse, const juce::String& style,
                                                const juce::String& suffix, int textBox)
    : SubProjectParameter (ownerToUse, nameToUse, label, width, height, x, y, visible),
      minimum (juce::jmin (minimumToUse, maximumToUse)),
      maximum (juce::jmax (minimumToUse, maximumToUse)),
      defaultValue (defaultToUse),
      valueSuffix (suffix),
      textBoxPosition (textBox)
{
    juce::ignoreUnused (style);
    values.fill (defaultValue);
    finishConstruction();
}

void SubProjectParameterInt::resetToDefault (int pageIndex)
{
    if (const auto target = resolve (pageIndex); isStoredPage (target))
        values[(size_t)target] = defaultValue;
    sendActionMessage (valueChangeQuiet);
}

juce::String SubProjectParameterInt::getChecksumText (int pageIndex) const
{
    return getName() + ": " + juce::String (getValue (pageIndex)) + "; ";
}

void SubProjectParameterInt::setStoredValue (const juce::String* text, int pageIndex)
{
    if (! isStoredPage (pageIndex))
        return;
    if (text == nullptr || ! text->trim().containsOnly ("-+0123456789") || text->trim().isEmpty())
    {
        values[(size_t)pageIndex] = defaultValue;
        return;
    }
    // Saturating: a stored number of any length ends at the parameter's range.
    values[(size_t)pageIndex] = juce::jlimit (minimum, maximum, parseLenientInt (text->trim()));
}

void SubProjectParameterInt::setValue (int value, int pageIndex, bool notify)
{
    const auto target = resolve (pageIndex);
    if (! isStoredPage (target))
        return;
    value = juce::jlimit (minimum, maximum, value);
    if (values[(size_t)target] == value)
        return;
    values[(size_t)target] = value;
    if (notify && target == getPageIndex())
        sendActionMessage (valueChange);
}

int SubProjectParameterInt::getValue (int pageIndex) const
{
    const auto target = resolve (pageIndex);
    return isStoredPage (target) ? values[(size_t)target] : 0;
}

//==============================================================================
SubProjectParameterDouble::SubProjectParameterDouble (SubProject& ownerToUse, const juce::String& nameToUse,
                                                      const juce::String& label, int width, int height, int x, int y,
                                                      bool visible, double minimumToUse, double maximumToUse, double defaultToUse,
                                                      const juce::String& style, const juce::String& suffix, int textBox)
    : SubProjectParameter (ownerToUse, nameToUse, label, width, height, x, y, visible),
      minimum (juce::jmin (minimumToUse, maximumToUse)),
      maximum (juce::jmax (minimumToUse, maximumToUse)),
      defaultValue (defaultToUse),
      valueSuffix (suffix),
      textBoxPosition (textBox)
{
    juce::ignoreUnused (style);
    values.fill (defaultValue);
    finishConstruction();
}

void SubProjectParameterDouble::resetToDefault (int pageIndex)
{
    if (const auto target = resolve (pageIndex); isStoredPage (target))
        values[(size_t)target] = defaultValue;
    sendActionMessage (valueChangeQuiet);
}

juce::String SubProjectParameterDouble::getChecksumText (int pageIndex) const
{
    return getName() + ": " + checksumText (getValue (pageIndex)) + "; ";
}

juce::String SubProjectParameterDouble::checksumText (double value)
{
    // Stored checksums must not change with the framework's number formatting: the shortest text
    // that reads back as the value, with ".0" on whole numbers ("0.0", "1.0", "0.37").
    auto text = exactText (value);
    if (! text.containsAnyOf (".eEnN"))
        text << ".0";
    return text;
}

juce::String SubProjectParameterDouble::exactText (double value)
{
    for (int digits = 15; digits <= 17; ++digits)
    {
        char buffer[40];
        std::snprintf (buffer, sizeof (buffer), "%.*g", digits, value);
        juce::String text (buffer);
        text = text.replaceCharacter (',', '.'); // locales with a decimal comma
        if (text.getDoubleValue() == value)
            return text;
    }
    return juce::String (value);
}

juce::String SubProjectParameterDouble::getValueText (int pageIndex) const
{
    return exactText (getValue (pageIndex));
}

void SubProjectParameterDouble::setStoredValue (const juce::String* text, int pageIndex)
{
    if (! isStoredPage (pageIndex))
        return;
    const auto trimmed = text != nullptr ? text->trim() : juce::String();
    const auto value = trimmed.containsOnly ("-+.0123456789eE") ? parseFiniteDouble (trimmed) : std::nullopt;
    values[(size_t)pageIndex] = value.has_value() ? juce::jlimit (minimum, maximum, *value) : defaultValue;
}

void SubProjectParameterDouble::setValue (double value, int pageIndex, bool notify)
{
    const auto target = resolve (pageIndex);
    if (! isStoredPage (target))
        return;
    value = std::isfinite (value) ? juce::jlimit (minimum, maximum, value) : defaultValue;
    if (values[(size_t)target] == value)
        return;
    values[(size_t)target] = value;
    if (notify && target == getPageIndex())
        sendActionMessage (valueChange);
}

double SubProjectParameterDouble::getValue (int pageIndex) const
{
    const auto target = resolve (pageIndex);
    return isStoredPage (target) ? values[(size_t)target] : 0.0;
}

//==============================================================================
SubProjectParameterString::SubProjectParameterString (SubProject& ownerToUse, const juce::String& nameToUse,
                                                      const juce::String& label, int width, int height, int x, int y,
                                                      bool visible, const juce::StringArray& optionsToUse,
                                                      const juce::String& defaultToUse, const juce::String& styleToUse)
    : SubProjectParameter (ownerToUse, nameToUse, label, width, height, x, y, visible),
      options (optionsToUse),
      defaultValue (defaultToUse),
      style (styleToUse)
{
    if (options.size() >= 2)
    {
        textA = style == "buttonInv" ? options[1] : options[0];
        textB = style == "buttonInv" ? options[0] : options[1];
    }
    values.fill (defaultValue);
    finishConstruction();
}

bool SubProjectParameterString::isSeparator (const juce::String& option)
{
    return option.isNotEmpty() && option.containsOnly ("-");
}

bool SubProjectParameterString::acceptsValue (const juce::String& text) const
{
    if (text == defaultValue)
        return true;
    if (options.isEmpty())
        return true;
    return ! isSeparator (text) && text.isNotEmpty() && options.contains (text);
}

void SubProjectParameterString::resetToDefault (int pageIndex)
{
    if (const auto target = resolve (pageIndex); isStoredPage (target))
        values[(size_t)target] = defaultValue;
    sendActionMessage (valueChangeQuiet);
}

juce::String SubProjectParameterString::getChecksumText (int pageIndex) const
{
    return getName() + ": " + getValue (pageIndex) + "; ";
}

bool SubProjectParameterString::hasLabel() const
{
    return isButtonStyle() ? false : SubProjectParameter::hasLabel();
}

void SubProjectParameterString::setStoredValue (const juce::String* text, int pageIndex)
{
    if (! isStoredPage (pageIndex))
        return;
    values[(size_t)pageIndex] = text != nullptr && acceptsValue (*text) ? *text : defaultValue;
}

void SubProjectParameterString::setValue (const juce::String& value, int pageIndex, bool notify)
{
    const auto target = resolve (pageIndex);
    if (! isStoredPage (target) || ! acceptsValue (value))
        return;
    if (values[(size_t)target] == value)
        return;
    values[(size_t)target] = value;
    if (notify && target == getPageIndex())
        sendActionMessage (valueChange);
}

juce::String SubProjectParameterString::getValue (int pageIndex) const
{
    const auto target = resolve (pageIndex);
    return isStoredPage (target) ? values[(size_t)target] : juce::String();
}

void SubProjectParameterString::setOptions (const juce::StringArray& newOptions)
{
    if (! isComboBoxStyle())
        return;
    options = newOptions;
    if (auto* shownView = getView())
        shownView->showValue();
}

void SubProjectParameterString::toggle()
{
    setValue (getValue() != textA ? textA : textB, -1, true);
}

//==============================================================================
SubProjectStateComponent::SubProjectStateComponent (SubProject& ownerToUse, const juce::String& nameToUse,
                                                    const juce::String& label, int width, int height, int x, int y,
                                                    const juce::String& defaultState, const juce::String& styleToUse)
    : SubProjectParameter (ownerToUse, nameToUse, label, width, height, x, y, true),
      defaultValue (defaultState),
      style (styleToUse)
{
    look.text = label;
    values.fill (defaultValue);
    finishConstruction();
}

void SubProjectStateComponent::resetToDefault (int pageIndex)
{
    if (const auto target = resolve (pageIndex); isStoredPage (target))
        values[(size_t)target] = defaultValue;
    sendActionMessage (valueChangeQuiet);
}

juce::String SubProjectStateComponent::getChecksumText (int pageIndex) const
{
    return getName() + ": " + getValue (pageIndex) + "; ";
}

bool SubProjectStateComponent::hasLabel() const
{
    return style == "button" ? false : SubProjectParameter::hasLabel();
}

void SubProjectStateComponent::setStoredValue (const juce::String* text, int pageIndex)
{
    if (! isStoredPage (pageIndex))
        return;
    values[(size_t)pageIndex] = text != nullptr ? *text : defaultValue;
}

void SubProjectStateComponent::setValue (const juce::String& value, int pageIndex, bool notify)
{
    const auto target = resolve (pageIndex);
    if (! isStoredPage (target) || values[(size_t)target] == value)
        return;
    values[(size_t)target] = value;
    if (notify && target == getPageIndex())
        sendActionMessage (valueChange);
}

juce::String SubProjectStateComponent::getValue (int pageIndex) const
{
    const auto target = resolve (pageIndex);
    return isStoredPage (target) ? values[(size_t)target] : juce::String();
}

void SubProjectStateComponent::setLook (const juce::String& text, bool enabled, juce::Colour colour)
{
    look.text = text;
    look.enabled = enabled;
    look.colour = colour;
    if (auto* shownView = getView())
        shownView->showValue();
}

void SubProjectStateComponent::actionListenerCallback (const juce::String& message)
{
    juce::ignoreUnused (message);
    refresh (-1);
}
