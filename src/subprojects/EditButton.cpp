/*
 * Implements the "Edit" button of a chord-transform row. refresh compares the row's current
 * pattern name with the name saved in the button's per-page value, which has the form
 * "name|editable" or "name|noneditable". Only when the name has changed does it load that name's
 * single preset file into a private page model and count the active patterns. clicked empties the
 * host's current page, loads the same preset into it and opens the editor with the row's settings.
 * The editor hands the edited pattern back through receiveValue into the own-pattern parameter,
 * and updateLook draws from that parameter together with the saved state.
 */
#include "subprojects/EditButton.h"

#include "patterns/PageHost.h"
#include "patterns/PageModel.h"
#include "subprojects/PresetVariants.h"
#include "subprojects/SubProjectHost.h"
#include "subprojects/SubProjectLyrandel.h"

namespace
{
// Page index of the private page model that refresh loads presets into when it counts their
// patterns.
constexpr int presetPageIndex = 42;
} // namespace

EditButton::EditButton (SubProjectLyrandel& engineToUse, SubProjectParameterString& patternParameterToUse,
                        SubProjectParameterString& ownPatternParameterToUse, const juce::String& name, const juce::String& label,
                        int width, int height, int x, int y)
    : SubProjectStateComponent (engineToUse, name, label, width, height, x, y, {}, "button"),
      presetPage (std::make_unique<PageModel> (engineToUse.getHost().getPageHost(), presetPageIndex)),
      patternParameter (patternParameterToUse),
      ownPatternParameter (ownPatternParameterToUse),
      engine (engineToUse)
{
    // Keeps the button's computed state out of the engine's parameter checksum, so a refresh does
    // not make the page look changed.
    excludedFromChecksum = true;
    setLook ("Edit", false, {});
}

EditButton::~EditButton()
{
    presetPage.reset();
}

juce::String EditButton::getRowName() const
{
    // The first prefix that matches wins, so a name such as "bottomEdit" gives "bottom". A name
    // with none of the three prefixes gives "extra".
    for (const char* row : { "chords", "bottom", "top" })
        if (getName().startsWith (row))
            return row;
    return "extra";
}

juce::File EditButton::rowFolder() const
{
    // Only the chords row reads from the chords preset folder; "bottom", "top" and "extra" all use
    // the merged folder.
    return getRowName() == "chords" ? engine.getChordsPresetFolder() : engine.getMergedPresetFolder();
}

void EditButton::refresh (int page)
{
    juce::StringArray parts;
    parts.addTokens (getValue (page), "|", "");
    // A value without "|" yields an empty stored name, and the size test below then forces the
    // state to be worked out again.
    const auto storedName = (parts.size() >= 2 ? parts[0] : juce::String()).trim();
    const auto currentName = patternParameter.getValue().trim();

    // If the stored value is "Arp|editable" and the pattern is still "Arp", the preset is not
    // loaded again and only the look is redrawn.
    if (storedName != currentName || parts.size() < 2)
    {
        bool editable = false;
        // uniqueOnly returns a file that does not exist when the name has several variants, so
        // such names always end up "noneditable".
        const auto file = pickPresetVariant (rowFolder(), currentName, PresetVariantChoice::uniqueOnly);
        if (file.existsAsFile() && engine.getHost().loadPageFile (*presetPage, file, true, true))
            editable = presetPage->countActivePatterns() == 1;

        // A new pattern name throws away the edit made for the previous one.
        ownPatternParameter.setValue ({}, -1, true);
        setValue (currentName + "|" + (editable ? "editable" : "noneditable"), page, false);
    }
    updateLook();
}

void EditButton::updateLook()
{
    juce::StringArray parts;
    parts.addTokens (getValue(), "|", "");
    // StringArray returns an empty string for a missing index, so a value without "|" is drawn as
    // a disabled, non-editable button.
    if (parts[1] != "editable")
    {
        setLook ("Edit", false, {});
        return;
    }
    const bool edited = ownPatternParameter.getValue().isNotEmpty();
    setLook (edited ? "* Edit *" : "Edit", true, juce::Colour (editedColour));
}

void EditButton::clicked()
{
    auto& host = engine.getHost();
    // Without an editor to take the edit, emptying the page would lose it.
    if (! host.keepStateBeforeRowEdit())
        return;

    auto& pages = host.getPageHost();
    // Triggered patterns are released and sequence players finished before the current page is
    // reset and overwritten by the preset.
    pages.releaseAllTriggeredPatterns();
    pages.finishSequencePlayers();

    auto* page = host.getCurrentPage();
    if (page == nullptr)
        return;
    page->reset (false, false);

    const auto row = getRowName();
    // Uses the same uniqueOnly choice as refresh, so the editor opens on the very file the
    // "editable" state was worked out from.
    const auto file = pickPresetVariant (rowFolder(), patternParameter.getValue().trim(), PresetVariantChoice::uniqueOnly);
    if (file.existsAsFile() && host.loadPageFile (*page, file, false, true))
    {
        SubProjectHost::RowEditRequest request;
        request.ownPattern = ownPatternParameter.getValue();
        request.channel = engine.getRowChannel (row);
        request.octave = engine.getRowOctave (row);
        request.speed = engine.getRowSpeed (row);
        request.repeatOn = engine.isRowRepeatOn (row);
        request.velocity = engine.getRowVelocity (row);
        // Trigger type 1 for "Restart on chord change", 2 for every other mode;
        // InputTransformButton treats type 2 as full-chord.
        request.triggerType = engine.operationMode.getValue() == "Restart on chord change" ? 1 : 2;
        request.inputTransform = engine.getRowInputTransformData (row);
        host.showPatternPageEditor (&request, this);
        return;
    }
    // When no single preset exists or it fails to load, the editor opens without a request, on the
    // page that was just reset.
    host.showPatternPageEditor (nullptr, this);
}

void EditButton::receiveValue (const juce::String& text)
{
    // Any non-empty text from the editor turns the label into "* Edit *"; an empty text returns it
    // to "Edit".
    ownPatternParameter.setValue (text, -1, true);
    updateLook();
}

void EditButton::valueChanged (const juce::String& text)
{
    juce::ignoreUnused (text);
    sendActionMessage ("valueChangeWithoutNewRndGenerate");
}
