#pragma once

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>

class SubProject;
class SubProjectParameter;

/**
    The widget of a parameter and its reset label, made by the editor's view layer. The parameter
    owns it and asks it to show the value of its own page after every message.
*/
class SubProjectParameterView
{
public:
    virtual ~SubProjectParameterView() = default;
    /** The widget placed in the engine's editor component; null for parameters without one. */
    virtual juce::Component* getWidget() = 0;
    /** The clickable reset label; null when the view has none. */
    virtual juce::Component* getLabel() = 0;
    /** Shows the value (and for state buttons the look) of the parameter's own page. */
    virtual void showValue() = 0;
};

/**
    One named setting of a sub-project engine with one value per page (0 … 11). The kinds below
    hold the values; a view shows the value of the parameter's own page.

    Every parameter listens to itself: on each of its messages it refreshes its view, draws a new
    engine seed for "valueChange" (when it asks for one) and tells its engine, which decides
    whether to regenerate. Messages: "valueChange" (a user or caller changed the shown page's
    value), "valueChangeWithoutNewRndGenerate" (construction, reset, file load), "changePageNumber".

    Values read from stored elements are untrusted: setStoredValue clamps numbers to the range
    and accepts only the parameter's options.
*/
class SubProjectParameter : public juce::ActionBroadcaster, protected juce::ActionListener
{
public:
    static constexpr int numPages = 12;

    SubProjectParameter (SubProject& owner, const juce::String& name, const juce::String& displayLabel, int width, int height,
                         int x, int y, bool initiallyVisible);
    ~SubProjectParameter() override;

    //==============================================================================
    /** Stores the default on the page (-1: the own page); a page beyond 11 stores nothing.
        Always sends "valueChangeWithoutNewRndGenerate". */
    virtual void resetToDefault (int page = -1) = 0;
    /** "int", "double", "string" or "stateComponent". */
    virtual juce::String getType() const = 0;
    /** name + ": " + value + "; " */
    virtual juce::String getChecksumText (int page = -1) const = 0;
    virtual bool isDefault (int page = -1) const = 0;
    virtual bool hasLabel() const { return labelPlaced; }

    /** The value as text (for the stored element); empty beyond the stored pages. */
    virtual juce::String getValueText (int page = -1) const = 0;
    /** Stores a value read from a stored element without notification: numbers clamped to the
        range, texts only among the options (else the default); an absent value gives the default. */
    virtual void setStoredValue (const juce::String* text, int page) = 0;

    /** The reset label was clicked: the own page goes back to its default, counted as a user change. */
    void resetFromLabel();

    //==============================================================================
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getDisplayLabel() const noexcept { return displayLabel; }
    int getPageIndex() const noexcept { return page; }
    /** Stores the page and sends "changePageNumber" when it differs. */
    void setPageIndex (int newPage);
    /** Stores the page without a message (the engine sends "changePageNumber" itself). */
    void setPageIndexSilently (int newPage) { page = newPage; }

    bool isExcludedFromChecksum() const noexcept { return excludedFromChecksum; }
    bool isCountedEvenIfDefault() const noexcept { return countedEvenIfDefault; }
    bool getNewSeedOnChange() const noexcept { return newSeedOnChange; }
    void setNewSeedOnChange (bool shouldDraw) { newSeedOnChange = shouldDraw; }
    /** Leaves the parameter out of the checksum while it is at its default. */
    void countOnlyWhenNotDefault() { countedEvenIfDefault = false; }

    //==============================================================================
    juce::Rectangle<int> getWidgetBounds() const noexcept { return widgetBounds; }
    juce::Rectangle<int> getLabelBounds() const noexcept { return labelBounds; }
    bool isLabelPlaced() const noexcept { return labelPlaced; }
    juce::Justification getLabelJustification() const noexcept { return labelJustification; }
    bool isInitiallyVisible() const noexcept { return initiallyVisible; }
    /** Whether the widget (and a placed label) is shown now. */
    bool isShown() const noexcept { return shown; }
    void setVisible (bool shouldShow);

    void placeLabelLeft (int width, int height);
    void placeLabelBelowIndented();
    void placeLabelBelow();
    /** Widget and placed label to their bounds. */
    void setBounds();

    /** The style text of the kinds that have one ("slider" for the numeric kinds). */
    virtual juce::String getStyle() const { return "slider"; }
    /** The options of string parameters; empty for the other kinds. */
    virtual juce::StringArray getOptions() const { return {}; }

    void setView (std::unique_ptr<SubProjectParameterView> newView);
    SubProjectParameterView* getView() const noexcept { return view.get(); }
    SubProject& getOwner() const noexcept { return owner; }

protected:
    static bool isStoredPage (int pageIndex) noexcept { return pageIndex >= 0 && pageIndex < numPages; }
    int resolve (int pageIndex) const noexcept { return pageIndex < 0 ? page : pageIndex; }
    /** Registers, joins the owner's list and sends "valueChangeWithoutNewRndGenerate" (kinds' constructors). */
    void finishConstruction();
    void actionListenerCallback (const juce::String& message) override;

    bool excludedFromChecksum = false;
    bool countedEvenIfDefault = true;
    bool newSeedOnChange = true;

private:
    bool initiallyVisible;
    juce::String name;
    juce::String displayLabel;
    juce::Rectangle<int> widgetBounds;
    int page = 0;
    bool labelPlaced = false;
    juce::Rectangle<int> labelBounds;
    juce::Justification labelJustification = juce::Justification::centred;
    bool shown = true;
    std::unique_ptr<SubProjectParameterView> view;
    SubProject& owner;

    JUCE_DECLARE_NON_COPYABLE (SubProjectParameter)
};

//==============================================================================
/** The values of a kind, one per page, with the default: storing, resetting and the message
    a change of the own page sends are the same for every kind. Made for int, double and
    juce::String (SubProjectParameter.cpp). */
template <typename ValueType> class SubProjectPagedParameter : public SubProjectParameter
{
public:
    void resetToDefault (int page = -1) override;
    bool isDefault (int page = -1) const override { return getValue (page) == defaultValue; }

    /** The value of the page; a default-made value beyond the stored pages. */
    ValueType getValue (int page = -1) const;
    const ValueType& getDefault() const noexcept { return defaultValue; }

protected:
    SubProjectPagedParameter (SubProject& owner, const juce::String& name, const juce::String& label, int width, int height,
                              int x, int y, bool initiallyVisible, const ValueType& defaultValue);

    /** Stores the value when it differs; "valueChange" when it is the own page's and notify is set. */
    void storeValue (const ValueType& value, int page, bool notify);
    /** Stores the value (or the default when there is none) without a message; pages beyond 11 store nothing. */
    void storeQuietly (const std::optional<ValueType>& value, int page);

    const ValueType defaultValue;

private:
    std::array<ValueType, numPages> values;
};

/** The range, suffix and text box of the numeric sliders. */
template <typename ValueType> class SubProjectNumberParameter : public SubProjectPagedParameter<ValueType>
{
public:
    /** Stores the value (clamped to the range; a value that is not finite gives the default) when
        it differs; "valueChange" for the own page with notify. */
    void setValue (ValueType value, int page = -1, bool notify = true);
    ValueType getMinimum() const noexcept { return minimum; }
    ValueType getMaximum() const noexcept { return maximum; }
    const juce::String& getValueSuffix() const noexcept { return valueSuffix; }
    int getTextBoxPosition() const noexcept { return textBoxPosition; }

protected:
    SubProjectNumberParameter (SubProject& owner, const juce::String& name, const juce::String& label, int width, int height,
                               int x, int y, bool initiallyVisible, ValueType minimum, ValueType maximum, ValueType defaultValue,
                               const juce::String& valueSuffix, int textBoxPosition);

    ValueType limit (ValueType value) const { return juce::jlimit (minimum, maximum, value); }

private:
    const ValueType minimum, maximum;
    juce::String valueSuffix;
    int textBoxPosition;
};

/** An integer slider. */
class SubProjectParameterInt : public SubProjectNumberParameter<int>
{
public:
    SubProjectParameterInt (SubProject& owner, const juce::String& name, const juce::String& label, int width, int height, int x,
                            int y, bool initiallyVisible, int minimum, int maximum, int defaultValue, const juce::String& style,
                            const juce::String& valueSuffix, int textBoxPosition);

    juce::String getType() const override { return "int"; }
    juce::String getChecksumText (int page = -1) const override;
    juce::String getValueText (int page = -1) const override { return juce::String (getValue (page)); }
    void setStoredValue (const juce::String* text, int page) override;
};

/** A double slider. */
class SubProjectParameterDouble : public SubProjectNumberParameter<double>
{
public:
    SubProjectParameterDouble (SubProject& owner, const juce::String& name, const juce::String& label, int width, int height,
                               int x, int y, bool initiallyVisible, double minimum, double maximum, double defaultValue,
                               const juce::String& style, const juce::String& valueSuffix, int textBoxPosition);

    juce::String getType() const override { return "double"; }
    juce::String getChecksumText (int page = -1) const override;
    juce::String getValueText (int page = -1) const override;
    void setStoredValue (const juce::String* text, int page) override;

    /** The shortest decimal text that reads back as the same double. */
    static juce::String exactText (double value);
    /** The value's text in checksums: exactText, with ".0" on whole numbers. */
    static juce::String checksumText (double value);
};

/** A text among options: combo box ("combobox", "comboboxWithArrows"), two-state button ("button",
    "buttonInv"), or no widget (any other style, e.g. "hidden"). Options "----" (or any run of
    dashes) are separators, never values. A parameter without options takes any text. */
class SubProjectParameterString : public SubProjectPagedParameter<juce::String>
{
public:
    SubProjectParameterString (SubProject& owner, const juce::String& name, const juce::String& label, int width, int height,
                               int x, int y, bool initiallyVisible, const juce::StringArray& options,
                               const juce::String& defaultValue, const juce::String& style);

    juce::String getType() const override { return "string"; }
    juce::String getChecksumText (int page = -1) const override;
    bool hasLabel() const override;
    juce::String getValueText (int page = -1) const override { return getValue (page); }
    void setStoredValue (const juce::String* text, int page) override;

    void setValue (const juce::String& value, int page = -1, bool notify = true);
    juce::String getStyle() const override { return style; }
    juce::StringArray getOptions() const override { return options; }
    /** Replaces the options (combo-box styles only). */
    void setOptions (const juce::StringArray& newOptions);
    /** Whether the text is a value the options allow. */
    bool acceptsValue (const juce::String& text) const;
    static bool isSeparator (const juce::String& option);

    bool isButtonStyle() const { return style == "button" || style == "buttonInv"; }
    bool isComboBoxStyle() const { return style == "combobox" || style == "comboboxWithArrows"; }
    const juce::String& getTextA() const noexcept { return textA; }
    const juce::String& getTextB() const noexcept { return textB; }
    /** The button's toggle state: the value differs from text A. */
    bool isButtonOn (int page = -1) const { return getValue (page) != textA; }
    /** The button was clicked: text A unless the value is text A, then text B. */
    void toggle();

private:
    juce::StringArray options;
    juce::String textA, textB;
    juce::String style;
};

/** A state text edited through an engine-specific button. The look (text, enabled, colour) is part
    of the model, so that it can be decided without a window. */
class SubProjectStateComponent : public SubProjectPagedParameter<juce::String>
{
public:
    SubProjectStateComponent (SubProject& owner, const juce::String& name, const juce::String& label, int width, int height,
                              int x, int y, const juce::String& defaultState, const juce::String& style);

    juce::String getType() const override { return "stateComponent"; }
    juce::String getChecksumText (int page = -1) const override;
    bool hasLabel() const override;
    juce::String getValueText (int page = -1) const override { return getValue (page); }
    void setStoredValue (const juce::String* text, int page) override;

    void setValue (const juce::String& value, int page = -1, bool notify = true) { storeValue (value, page, notify); }
    juce::String getStyle() const override { return style; }

    virtual void refresh (int page) = 0;
    virtual void clicked() = 0;
    virtual void updateLook() = 0;

    struct Look
    {
        juce::String text;
        bool enabled = true;
        juce::Colour colour;
    };
    const Look& getLook() const noexcept { return look; }

protected:
    void actionListenerCallback (const juce::String& message) override;
    void setLook (const juce::String& text, bool enabled, juce::Colour colour);

private:
    juce::String style;
    Look look;
};
