/*
 * Turns each sub-project parameter into the JUCE widget that edits it and displays its value.
 * makeSubProjectParameterView picks the view by dynamic type. Int and double parameters get a
 * linear-bar slider, bound through setter and getter lambdas. String parameters get a combo box or
 * a toggle button, depending on their style. State components with the style "button" get a state
 * button, and anything else gets null. Every view also carries a ResetClickLabel. Views write to
 * the parameter from their widgets' callbacks and read it back in showValue(), which sets each
 * widget without notification so that no value loops back into the parameter.
 */
#include "ui/SubProjectParameterViews.h"

#include "ui/ComponentImages.h"

#include "base/EmbeddedResources.h"
#include "ui/sequencer/ComboBoxWithArrows.h"

namespace
{
constexpr juce::uint32 trackColour = 0xffffd800;
constexpr juce::uint32 textBoxTextColour = 0xff101010;
constexpr juce::uint32 toggledOnColour = 0xff4a7082;

/** The label every view carries; shown only when the parameter places it. */
class ViewWithLabel : public SubProjectParameterView
{
public:
    // Label and widget bounds both come from the parameter, so the views only copy positions and
    // never compute them.
    explicit ViewWithLabel (SubProjectParameter& p)
        : label (p)
    {
        label.setBounds (p.getLabelBounds());
        label.setJustificationType (p.getLabelJustification());
    }
    juce::Component* getLabel() override { return &label; }

protected:
    ResetClickLabel label;
};

class SliderView : public ViewWithLabel
{
public:
    SliderView (SubProjectParameter& p, double minimum, double maximum, double interval, int textBoxPosition,
                const juce::String& suffix, std::function<void (double)> onMove, std::function<double()> valueToShow)
        : ViewWithLabel (p),
          shownValue (std::move (valueToShow))
    {
        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setRange (minimum, maximum, interval);
        // The position arrives as a plain int and is clamped to 0..4, the range of
        // Slider::TextEntryBoxPosition from NoTextBox to TextBoxBelow, before the cast.
        const auto position = (juce::Slider::TextEntryBoxPosition)juce::jlimit (0, 4, textBoxPosition);
        // A range of 20 or less gets a read-only text box, so it is changed only by dragging; for
        // example, 0..16 is read-only while 0..100 is editable. With no text box, readOnly stays
        // false.
        const bool readOnly = position != juce::Slider::NoTextBox && maximum - minimum <= 20.0;
        slider.setTextBoxStyle (position, readOnly, 0, 0);
        slider.setColour (juce::Slider::trackColourId, juce::Colour (trackColour));
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (textBoxTextColour));
        if (suffix.isNotEmpty())
        {
            // A suffix also enables the value popup, which shows on drag and on hover with a 2000
            // ms hover timeout.
            slider.setPopupDisplayEnabled (true, true, nullptr, 2000);
            slider.setTextValueSuffix (suffix);
        }
        // The setter lambda is moved into the handler. It fires only for user changes, because
        // showValue sets the value without notification.
        slider.onValueChange = [this, move = std::move (onMove)] { move (slider.getValue()); };
        slider.setBounds (p.getWidgetBounds());
    }
    juce::Component* getWidget() override { return &slider; }
    void showValue() override { slider.setValue (shownValue(), juce::dontSendNotification); }

private:
    juce::Slider slider;
    std::function<double()> shownValue;
};

class ComboView : public ViewWithLabel
{
public:
    explicit ComboView (SubProjectParameterString& p)
        : ViewWithLabel (p),
          parameter (p)
    {
        // "comboboxWithArrows" wraps the list between two stepping arrows; the inner list is the
        // one filled and read, so both styles behave alike otherwise.
        if (p.getStyle() == "comboboxWithArrows")
            withArrows = std::make_unique<ComboBoxWithArrows>();
        else
            plain = std::make_unique<juce::ComboBox>();

        // Set up through getList(), so both styles get the same justification and change handler.
        auto& combo = getList();
        combo.setJustificationType (juce::Justification::centred);
        combo.onChange = [this]
        {
            auto& list = getList();
            // Id 0 means the text matches no item, so only real selections are written to the
            // parameter.
            if (list.getSelectedId() > 0)
                parameter.setValue (list.getText(), -1, true);
        };
        getWidget()->setBounds (p.getWidgetBounds());
    }
    juce::Component* getWidget() override
    {
        if (withArrows != nullptr)
            return withArrows.get();
        return plain.get();
    }
    void showValue() override
    {
        auto& combo = getList();
        const auto options = parameter.getOptions();
        // The list is rebuilt only when the option set changes; a refresh with the same options
        // only redoes the selection step.
        if (options != listed)
        {
            listed = options;
            combo.clear (juce::dontSendNotification);
            for (int i = 0; i < options.size(); ++i)
            {
                // Item ids are index + 1, and separators and empty options still count towards the
                // index, so an id always maps back to its position in listed. For example, the
                // options A, a separator, B give A id 1 and B id 3.
                if (SubProjectParameterString::isSeparator (options[i]))
                    combo.addSeparator();
                else if (options[i].isNotEmpty())
                    combo.addItem (options[i], i + 1);
            }
        }
        // A value that is not among the options is still shown, as plain text, with no item
        // selected.
        const int index = listed.indexOf (parameter.getValue());
        if (index >= 0)
            combo.setSelectedId (index + 1, juce::dontSendNotification);
        else
            combo.setText (parameter.getValue(), juce::dontSendNotification);
    }

private:
    // Exactly one of plain and withArrows is set, and the constructor chooses which.
    juce::ComboBox& getList() { return withArrows != nullptr ? withArrows->getList() : *plain; }

    SubProjectParameterString& parameter;
    std::unique_ptr<juce::ComboBox> plain;
    std::unique_ptr<ComboBoxWithArrows> withArrows;
    juce::StringArray listed;
};

class ToggleView : public ViewWithLabel
{
public:
    explicit ToggleView (SubProjectParameterString& p)
        : ViewWithLabel (p),
          parameter (p)
    {
        button.setName (p.getDisplayLabel());
        button.setButtonText (p.getDisplayLabel());
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (toggledOnColour));
        // The button does not flip its own state: the parameter toggles, and the state that is
        // shown comes back through showValue from isButtonOn.
        button.onClick = [this] { parameter.toggle(); };
        button.setBounds (p.getWidgetBounds());
    }
    juce::Component* getWidget() override { return &button; }
    void showValue() override { button.setToggleState (parameter.isButtonOn(), juce::dontSendNotification); }

private:
    SubProjectParameterString& parameter;
    juce::TextButton button;
};

class StateButtonView : public ViewWithLabel
{
public:
    explicit StateButtonView (SubProjectStateComponent& p)
        : ViewWithLabel (p),
          parameter (p)
    {
        button.setName (p.getDisplayLabel());
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (toggledOnColour));
        button.onClick = [this] { parameter.clicked(); };
        button.setBounds (p.getWidgetBounds());
    }
    juce::Component* getWidget() override { return &button; }
    void showValue() override
    {
        // Text, enabled state and colour are all taken from the parameter's look on each refresh;
        // a transparent colour leaves the button's previous colour in place.
        const auto& look = parameter.getLook();
        button.setButtonText (look.text);
        button.setEnabled (look.enabled);
        if (! look.colour.isTransparent())
            button.setColour (juce::TextButton::buttonColourId, look.colour);
    }

private:
    SubProjectStateComponent& parameter;
    juce::TextButton button;
};
} // namespace

// Starts centred with the parameter's display label as its text; ViewWithLabel then applies the
// parameter's own justification.
ResetClickLabel::ResetClickLabel (SubProjectParameter& parameterToReset)
    : juce::Label ("displayLabel", parameterToReset.getDisplayLabel()),
      parameter (parameterToReset)
{
    setJustificationType (juce::Justification::centred);
}

// Any mouse press calls resetFromLabel; the label keeps no state of its own.
void ResetClickLabel::mouseDown (const juce::MouseEvent&)
{
    parameter.resetFromLabel();
}

std::unique_ptr<SubProjectParameterView> makeSubProjectParameterView (SubProjectParameter& parameter)
{
    // Int sliders step by 1 and cast the slider's double to int on the way in; double sliders step
    // by 0.01.
    if (auto* integer = dynamic_cast<SubProjectParameterInt*> (&parameter))
        return std::make_unique<SliderView> (
            parameter, integer->getMinimum(), integer->getMaximum(), 1.0, integer->getTextBoxPosition(),
            integer->getValueSuffix(), [integer] (double v) { integer->setValue ((int)v, -1, true); },
            [integer] { return (double)integer->getValue(); });

    if (auto* real = dynamic_cast<SubProjectParameterDouble*> (&parameter))
        return std::make_unique<SliderView> (
            parameter, real->getMinimum(), real->getMaximum(), 0.01, real->getTextBoxPosition(), real->getValueSuffix(),
            [real] (double v) { real->setValue (v, -1, true); }, [real] { return real->getValue(); });

    // A string parameter that is neither combo nor button style returns null here, without
    // reaching the state check.
    if (auto* text = dynamic_cast<SubProjectParameterString*> (&parameter))
    {
        if (text->isComboBoxStyle())
            return std::make_unique<ComboView> (*text);
        if (text->isButtonStyle())
            return std::make_unique<ToggleView> (*text);
        return nullptr;
    }

    // State components get a view only with the style "button"; any other style, and any unknown
    // parameter kind, gets null, so the caller must allow for no widget.
    if (auto* state = dynamic_cast<SubProjectStateComponent*> (&parameter); state != nullptr && state->getStyle() == "button")
        return std::make_unique<StateButtonView> (*state);

    return nullptr;
}

void paintSubProjectBackground (juce::Graphics& g, juce::Component& editor)
{
    // The window colour is filled first, so when neither image is valid the background is plain.
    g.fillAll (editor.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));

    // A background of the product's own when one is embedded under its name, else the one the
    // engines share.
    for (const auto* name : { "backgroundSubProjectCorvalis_png", "backgroundSubProject_png" })
    {
        // The first valid image is drawn at the origin and ends the search.
        if (const auto image = componentImage (editor, name); image.isValid())
        {
            g.drawImageAt (image, 0, 0);
            return;
        }
    }
}
