/*
 * Implements engine parameters that keep one value per page for pages 0 to 11. The base class
 * holds the name, layout bounds, the current page, visibility and an owned view, and sends
 * messages to itself. Templated layers store the per-page values and clamp numbers. The int,
 * double, string and state kinds parse stored text and format checksum text. Every change posts
 * one of three messages, and the listener callback then refreshes the view, may draw a new seed
 * and informs the owner. Each concrete constructor ends with finishConstruction, so registration
 * happens only after the values are filled.
 */
#include "subprojects/SubProjectParameter.h"

#include "base/TextUtilities.h"
#include "subprojects/SubProject.h"

#include <cmath>
#include <type_traits>

namespace
{
// actionListenerCallback compares against these names: only valueChange can draw a new random
// seed, while the quiet name refreshes and notifies without one.
const juce::String valueChange ("valueChange");
const juce::String valueChangeQuiet ("valueChangeWithoutNewRndGenerate");
} // namespace

// shown starts equal to initiallyVisible so isShown is correct before setVisible is ever called;
// page starts at 0.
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
    // Detaches the self-listener before the view is destroyed, so no callback for this object is
    // delivered afterwards.
    removeActionListener (this);
    view.reset();
}

void SubProjectParameter::finishConstruction()
{
    // The listener is added before the first message is sent, so that message reaches
    // actionListenerCallback. The owner gets the parameter before the message, so
    // owner.parameterChanged sees a registered parameter.
    addActionListener (this);
    owner.addParameter (*this);
    sendActionMessage (valueChangeQuiet);
}

void SubProjectParameter::resetFromLabel()
{
    // resetToDefault already sends the quiet message, so the callback runs twice: first without a
    // seed, then with valueChange, which can draw one.
    resetToDefault (-1);
    sendActionMessage (valueChange);
}

void SubProjectParameter::setPageIndex (int newPage)
{
    // Setting the same page again sends nothing; for example, calling setPageIndex(3) while on
    // page 3 does not refresh the view or the owner.
    if (newPage == page)
        return;
    page = newPage;
    sendActionMessage ("changePageNumber");
}

void SubProjectParameter::setVisible (bool shouldShow)
{
    // shown is recorded even without a view. The label is only touched when hasLabel is true, so
    // button styles leave their label alone.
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
    // The label ends where the widget starts. Example: widget x=100 and width 40 give a label
    // covering x 60 to 100 at the widget's top.
    labelBounds = { widgetBounds.getX() - width, widgetBounds.getY(), width, height };
    labelJustification = juce::Justification::centredLeft;
    labelPlaced = true;
}

void SubProjectParameter::placeLabelBelowIndented()
{
    // Example: widget (10, 20, 100, 30) gives a label at (22, 55, 88, 15), which is 5 px under the
    // bottom edge at 50 and indented 12 px.
    labelBounds = { widgetBounds.getX() + 12, widgetBounds.getBottom() + 5, widgetBounds.getWidth() - 12, 15 };
    labelJustification = juce::Justification::centredLeft;
    labelPlaced = true;
}

void SubProjectParameter::placeLabelBelow()
{
    // Unlike the other placements, this keeps the current justification, which is centred unless
    // set earlier.
    labelBounds = { widgetBounds.getX(), widgetBounds.getBottom() + 5, widgetBounds.getWidth(), 15 };
    labelPlaced = true;
}

void SubProjectParameter::setBounds()
{
    if (view == nullptr)
        return;
    if (auto* widget = view->getWidget())
        widget->setBounds (widgetBounds);
    // An unplaced label keeps whatever bounds the view gave it.
    if (auto* label = view->getLabel(); label != nullptr && labelPlaced)
        label->setBounds (labelBounds);
}

void SubProjectParameter::setView (std::unique_ptr<SubProjectParameterView> newView)
{
    // Assigning to the unique_ptr destroys any previous view. The new view shows the current
    // page's value at once, without waiting for a message.
    view = std::move (newView);
    if (view != nullptr)
        view->showValue();
}

void SubProjectParameter::actionListenerCallback (const juce::String& message)
{
    // Every message kind refreshes the view, including changePageNumber and the quiet one.
    if (view != nullptr)
        view->showValue();
    // The engine is told about every message kind and decides itself whether to regenerate.
    if (message == valueChange && newSeedOnChange)
        owner.newRandomSeed();
    owner.parameterChanged (*this);
}

//==============================================================================
template <typename ValueType>
SubProjectPagedParameter<ValueType>::SubProjectPagedParameter (SubProject& ownerToUse, const juce::String& nameToUse,
                                                               const juce::String& label, int width, int height, int x, int y,
                                                               bool visible, const ValueType& defaultToUse)
    : SubProjectParameter (ownerToUse, nameToUse, label, width, height, x, y, visible),
      defaultValue (defaultToUse)
{
    // All 12 pages start at the default, so a page never written still compares equal in
    // isDefault.
    values.fill (defaultValue);
}

template <typename ValueType> void SubProjectPagedParameter<ValueType>::resetToDefault (int pageIndex)
{
    // resolve maps -1 to the own page. A page of 12 or more stores nothing, but the quiet message
    // is still sent.
    if (const auto target = resolve (pageIndex); isStoredPage (target))
        values[(size_t)target] = defaultValue;
    sendActionMessage (valueChangeQuiet);
}

template <typename ValueType> ValueType SubProjectPagedParameter<ValueType>::getValue (int pageIndex) const
{
    const auto target = resolve (pageIndex);
    // Outside pages 0 to 11, this returns a default-constructed value (0, 0.0 or empty text), not
    // defaultValue.
    return isStoredPage (target) ? values[(size_t)target] : ValueType();
}

template <typename ValueType>
void SubProjectPagedParameter<ValueType>::storeValue (const ValueType& value, int pageIndex, bool notify)
{
    const auto target = resolve (pageIndex);
    // Storing an equal value returns early, so there is no message and no seed draw.
    if (! isStoredPage (target) || values[(size_t)target] == value)
        return;
    values[(size_t)target] = value;
    // Writing another page is silent even with notify set. Example: on page 2, storeValue(v, 5,
    // true) stores v but sends nothing.
    if (notify && target == getPageIndex())
        sendActionMessage (valueChange);
}

template <typename ValueType>
void SubProjectPagedParameter<ValueType>::storeQuietly (const std::optional<ValueType>& value, int pageIndex)
{
    // Unlike storeValue, the page is not resolved here, so -1 stores nothing.
    if (isStoredPage (pageIndex))
        values[(size_t)pageIndex] = value.value_or (defaultValue);
}

// The member templates are defined only in this file, so only these value types link.
template class SubProjectPagedParameter<int>;
template class SubProjectPagedParameter<double>;
template class SubProjectPagedParameter<juce::String>;

//==============================================================================
template <typename ValueType>
SubProjectNumberParameter<ValueType>::SubProjectNumberParameter (SubProject& ownerToUse, const juce::String& nameToUse,
                                                                 const juce::String& label, int width, int height, int x, int y,
                                                                 bool visible, ValueType minimumToUse, ValueType maximumToUse,
                                                                 ValueType defaultToUse, const juce::String& suffix, int textBox)
    : SubProjectPagedParameter<ValueType> (ownerToUse, nameToUse, label, width, height, x, y, visible, defaultToUse),
      minimum (juce::jmin (minimumToUse, maximumToUse)),
      maximum (juce::jmax (minimumToUse, maximumToUse)),
      valueSuffix (suffix),
      textBoxPosition (textBox)
{
}

template <typename ValueType> void SubProjectNumberParameter<ValueType>::setValue (ValueType value, int pageIndex, bool notify)
{
    // Only double values can be NaN or infinite. Such a value is replaced by the default as-is,
    // without going through limit.
    if constexpr (std::is_floating_point_v<ValueType>)
        if (! std::isfinite (value))
        {
            this->storeValue (this->defaultValue, pageIndex, notify);
            return;
        }
    // Example: with range 0 to 10, setValue(15) stores 10 and setValue(-3) stores 0.
    this->storeValue (limit (value), pageIndex, notify);
}

template class SubProjectNumberParameter<int>;
template class SubProjectNumberParameter<double>;

//==============================================================================
SubProjectParameterInt::SubProjectParameterInt (SubProject& ownerToUse, const juce::String& nameToUse, const juce::String& label,
                                                int width, int height, int x, int y, bool visible, int minimumToUse,
                                                int maximumToUse, int defaultToUse, const juce::String& style,
                                                const juce::String& suffix, int textBox)
    : SubProjectNumberParameter (ownerToUse, nameToUse, label, width, height, x, y, visible, minimumToUse, maximumToUse,
                                 defaultToUse, suffix, textBox)
{
    // The style text is not kept; numeric kinds report "slider" through the base getStyle.
    juce::ignoreUnused (style);
    finishConstruction();
}

juce::String SubProjectParameterInt::getChecksumText (int pageIndex) const
{
    // Produces text such as "<name>: 5; " for the checksum.
    return getName() + ": " + juce::String (getValue (pageIndex)) + "; ";
}

void SubProjectParameterInt::setStoredValue (const juce::String* text, int pageIndex)
{
    const auto trimmed = text != nullptr ? text->trim() : juce::String();
    // Only signs and digits pass. "12a", "1e3" and empty or null text fall back to the default.
    const bool isNumber = trimmed.isNotEmpty() && trimmed.containsOnly ("-+0123456789");
    // Saturating: a stored number of any length ends at the parameter's range.
    storeQuietly (isNumber ? std::optional<int> (limit (parseLenientInt (trimmed))) : std::nullopt, pageIndex);
}

//==============================================================================
SubProjectParameterDouble::SubProjectParameterDouble (SubProject& ownerToUse, const juce::String& nameToUse,
                                                      const juce::String& label, int width, int height, int x, int y,
                                                      bool visible, double minimumToUse, double maximumToUse, double defaultToUse,
                                                      const juce::String& style, const juce::String& suffix, int textBox)
    : SubProjectNumberParameter (ownerToUse, nameToUse, label, width, height, x, y, visible, minimumToUse, maximumToUse,
                                 defaultToUse, suffix, textBox)
{
    juce::ignoreUnused (style);
    finishConstruction();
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
    // 'e' and 'E' cover exponent forms like "1e+20", and 'n' and 'N' cover nan and inf texts; none
    // of these get ".0". Example: 2 becomes "2", then "2.0".
    if (! text.containsAnyOf (".eEnN"))
        text << ".0";
    return text;
}

juce::String SubProjectParameterDouble::exactText (double value)
{
    // Tries 15, 16 and then 17 significant digits. 0.1 already reads back at 15 as "0.1", while
    // 0.1 + 0.2 needs 17: "0.30000000000000004".
    for (int digits = 15; digits <= 17; ++digits)
    {
        char buffer[40];
        std::snprintf (buffer, sizeof (buffer), "%.*g", digits, value);
        juce::String text (buffer);
        text = text.replaceCharacter (',', '.'); // locales with a decimal comma
        // NaN never compares equal, so it falls through to juce::String after the loop.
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
    const auto trimmed = text != nullptr ? text->trim() : juce::String();
    // The character filter rejects words like "inf" or "nan" before parsing. Anything rejected or
    // unparsed becomes nullopt, which stores the default.
    const auto value = trimmed.containsOnly ("-+.0123456789eE") ? parseFiniteDouble (trimmed) : std::nullopt;
    storeQuietly (value.has_value() ? std::optional<double> (limit (*value)) : std::nullopt, pageIndex);
}

//==============================================================================
SubProjectParameterString::SubProjectParameterString (SubProject& ownerToUse, const juce::String& nameToUse,
                                                      const juce::String& label, int width, int height, int x, int y,
                                                      bool visible, const juce::StringArray& optionsToUse,
                                                      const juce::String& defaultToUse, const juce::String& styleToUse)
    : SubProjectPagedParameter (ownerToUse, nameToUse, label, width, height, x, y, visible, defaultToUse),
      options (optionsToUse),
      style (styleToUse)
{
    // With options {"off", "on"}, "button" gives A="off", B="on", and "buttonInv" swaps them. With
    // fewer than two options, both texts stay empty.
    if (options.size() >= 2)
    {
        textA = style == "buttonInv" ? options[1] : options[0];
        textB = style == "buttonInv" ? options[0] : options[1];
    }
    finishConstruction();
}

bool SubProjectParameterString::isSeparator (const juce::String& option)
{
    // Example: "-" and "----" are separators; "" and "-a" are not.
    return option.isNotEmpty() && option.containsOnly ("-");
}

bool SubProjectParameterString::acceptsValue (const juce::String& text) const
{
    // The default is accepted first, even when it is not among the options or is a run of dashes.
    if (text == defaultValue)
        return true;
    // Without options, any text is accepted, including an empty one.
    if (options.isEmpty())
        return true;
    return ! isSeparator (text) && text.isNotEmpty() && options.contains (text);
}

juce::String SubProjectParameterString::getChecksumText (int pageIndex) const
{
    return getName() + ": " + getValue (pageIndex) + "; ";
}

bool SubProjectParameterString::hasLabel() const
{
    // Button styles never report a label, so setVisible leaves it alone.
    return isButtonStyle() ? false : SubProjectParameter::hasLabel();
}

void SubProjectParameterString::setStoredValue (const juce::String* text, int pageIndex)
{
    // A rejected or absent text stores the default rather than keeping the previous value.
    storeQuietly (text != nullptr && acceptsValue (*text) ? std::optional<juce::String> (*text) : std::nullopt, pageIndex);
}

void SubProjectParameterString::setValue (const juce::String& value, int pageIndex, bool notify)
{
    // A rejected value is dropped: nothing is stored and no message is sent.
    if (acceptsValue (value))
        storeValue (value, pageIndex, notify);
}

void SubProjectParameterString::setOptions (const juce::StringArray& newOptions)
{
    // Non-combo styles ignore new options. Stored values are not checked again against the new
    // list.
    if (! isComboBoxStyle())
        return;
    options = newOptions;
    if (auto* shownView = getView())
        shownView->showValue();
}

void SubProjectParameterString::toggle()
{
    // Acts on the own page with notify set. If A and B are both empty, the value already equals B,
    // so storeValue sends nothing.
    setValue (getValue() != textA ? textA : textB, -1, true);
}

//==============================================================================
SubProjectStateComponent::SubProjectStateComponent (SubProject& ownerToUse, const juce::String& nameToUse,
                                                    const juce::String& label, int width, int height, int x, int y,
                                                    const juce::String& defaultState, const juce::String& styleToUse)
    : SubProjectPagedParameter (ownerToUse, nameToUse, label, width, height, x, y, true, defaultState),
      style (styleToUse)
{
    // The look's text starts as the display label until setLook replaces it.
    look.text = label;
    finishConstruction();
}

juce::String SubProjectStateComponent::getChecksumText (int pageIndex) const
{
    return getName() + ": " + getValue (pageIndex) + "; ";
}

bool SubProjectStateComponent::hasLabel() const
{
    // Only "button" hides the label here; unlike the string kind, "buttonInv" is not treated as a
    // button.
    return style == "button" ? false : SubProjectParameter::hasLabel();
}

void SubProjectStateComponent::setStoredValue (const juce::String* text, int pageIndex)
{
    // Any text is stored without checks; only null text gives the default.
    storeQuietly (text != nullptr ? std::optional<juce::String> (*text) : std::nullopt, pageIndex);
}

void SubProjectStateComponent::setLook (const juce::String& text, bool enabled, juce::Colour colour)
{
    // The look changes without a message, so the engine is not notified; only the view is
    // refreshed.
    look.text = text;
    look.enabled = enabled;
    look.colour = colour;
    if (auto* shownView = getView())
        shownView->showValue();
}

void SubProjectStateComponent::actionListenerCallback (const juce::String& message)
{
    // This replaces the base callback entirely: there is no view refresh, seed or owner
    // notification here. Every message only calls refresh for the own page.
    juce::ignoreUnused (message);
    refresh (-1);
}
