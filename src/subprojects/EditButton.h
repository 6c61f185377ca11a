#pragma once

#include "subprojects/CallBackReceiver.h"
#include "subprojects/SubProjectParameter.h"

class PageModel;
class SubProjectLyrandel;

/**
    "Edit" of a chord-transform row: opens the pattern page editor on the row's preset, whose
    edited pattern comes back through receiveValue into the row's "OwnPattern".

    State (per page): the row's pattern name the state was computed for, "|", and "editable" (the
    name has exactly one preset file, which loads and has one active pattern) or "noneditable".
    A changed pattern name clears the row's edited pattern.
*/
class EditButton : public SubProjectStateComponent, public CallBackReceiver
{
public:
    static constexpr juce::uint32 editedColour = 0xff43506d;

    EditButton (SubProjectLyrandel& engine, SubProjectParameterString& patternParameter,
                SubProjectParameterString& ownPatternParameter, const juce::String& name, const juce::String& label, int width,
                int height, int x, int y);
    ~EditButton() override;

    void refresh (int page) override;
    void clicked() override;
    void updateLook() override;

    void receiveValue (const juce::String& text) override;
    void valueChanged (const juce::String& text) override;

    /** "chords", "top", "bottom" or "extra", from the button's name. */
    juce::String getRowName() const;

private:
    juce::File rowFolder() const;

    std::unique_ptr<PageModel> presetPage;
    SubProjectParameterString& patternParameter;
    SubProjectParameterString& ownPatternParameter;
    SubProjectLyrandel& engine;
};
