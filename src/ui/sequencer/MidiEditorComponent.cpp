/*
 * Shows the converter model's notes as a piano roll: bars from the time signature, one row per
 * pitch, coloured group notes with their step text, controller curves, start and end markers and
 * the file name. While there are no notes, it shows a dashed drop area instead. paintRoll stores
 * what the mouse handlers need: totalTicks, the pixel span of the ticks, both marker boxes and
 * each drawn note's rectangle. The mouse handlers work from the geometry of the last paint. Clicks
 * and drags put notes into the current group or move the markers, a double click takes a note out
 * of the groups, Cmd+C and Cmd+V copy and paste a note's settings, and a right click opens the
 * note's step menu.
 */
#include "ui/sequencer/MidiEditorComponent.h"

#include "base/UserDialogs.h"
#include "core/PluginModel.h"
#include "harmony/ScaleModel.h"
#include "patterns/MidiConverterModel.h"
#include "storage/LoadSave.h"

#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace
{
// The rows start under the ruler and its 1 px line, so the rows get h - 26 pixels.
constexpr int rulerHeight = 25;
constexpr juce::uint32 lineColour = 0xff202020;
const juce::String dropHint ("Drop a MIDI file here to import data.");

// Maps a tick proportionally onto the width; every caller checks first that totalTicks > 0.
// Example: tick 192 of 1536 on 800 px gives x = 100.
int xOfTick (juce::int64 tick, juce::int64 totalTicks, int width)
{
    return (int)((double)tick / (double)totalTicks * width);
}
} // namespace

MidiEditorComponent::MidiEditorComponent (PluginModel& plugin, MidiConverterModel& model)
    : pluginModel (plugin),
      converter (model)
{
    // Keyboard focus is needed for the Cmd+C and Cmd+V handling in keyPressed.
    setWantsKeyboardFocus (true);
    takeDisplayValuesFromModel();
}

MidiEditorComponent::~MidiEditorComponent() = default;

// The clamps keep highestPitch at or above lowestPitch, so there is always at least one row.
// Example: lowest 200 becomes 127, and a highest of 20 then becomes 127 too.
void MidiEditorComponent::setDisplayValues (int newNumerator, int newDenominator, int lowest, int highest, int bars)
{
    numerator = newNumerator;
    denominator = newDenominator;
    lowestPitch = juce::jlimit (0, 127, lowest);
    highestPitch = juce::jlimit (lowestPitch, 139, highest);
    numberOfBars = bars;
}

void MidiEditorComponent::takeDisplayValuesFromModel()
{
    setDisplayValues (converter.getTimeSigNumerator(), converter.getTimeSigDenominator(), converter.getLowestNote(),
                      converter.getHighestNote(), converter.getNumberOfBars());
}

// 384 ticks per quarter note give numerator * 384 / denominator per bar: 4/4 is 384 and 6/8 is
// 288. The int64 product cannot overflow before the clamp. A zero or negative part gives 0, which
// leaves totalTicks at 0 and turns off notes, curves and markers.
int MidiEditorComponent::getTicksPerBar() const
{
    if (numerator <= 0 || denominator <= 0)
        return 0;
    return (int)juce::jmin ((juce::int64)numerator * 384 / denominator, (juce::int64)std::numeric_limits<int>::max());
}

//==============================================================================
void MidiEditorComponent::paint (juce::Graphics& g)
{
    if (converter.getNotes().isEmpty())
        paintEmpty (g);
    else
        paintRoll (g);
}

void MidiEditorComponent::paintEmpty (juce::Graphics& g)
{
    const auto w = (float)getWidth(), h = (float)getHeight();
    // During a file drag hover, the drop area turns lighter.
    g.setColour (fileDragHover ? juce::Colours::white.withAlpha (0.1f) : juce::Colours::black.withAlpha (0.2f));
    g.fillRoundedRectangle (4.2f, 4.2f, w - 8.4f, h - 8.4f, 3.5f);

    const auto textColour = juce::Colours::white.withAlpha (0.8f);
    g.setColour (textColour);
    g.setFont (14.0f);
    g.drawMultiLineText (dropHint, 0, getHeight() / 2, getWidth(), juce::Justification::horizontallyCentred);

    juce::Path outline;
    outline.addRoundedRectangle (2.8f, 2.8f, w - 5.6f, h - 5.6f, 3.5f);
    juce::Path dashed;
    const float dashes[] = { 2.0f, 2.0f };
    // The outline is dashed 2 px on and 2 px off.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.fillPath (dashed);
}

void MidiEditorComponent::paintRoll (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.fillAll (juce::Colour (0xff808080));
    g.setColour (juce::Colour (0xff6c6f7c));
    g.fillRect (0, 0, w, rulerHeight);
    g.setColour (juce::Colour (lineColour));
    g.fillRect (0, rulerHeight, w, 1);

    // Bars; their numbers and lines only while a bar is at least a pixel wide.
    const int bars = juce::jmax (0, numberOfBars);
    // Example: 4 bars on 800 px give barWidth 200, and each bar's number is drawn 5 px in from its
    // left edge.
    const double barWidth = bars > 0 ? (double)w / bars : 0.0;
    const bool drawBars = barWidth >= 1.0;
    if (drawBars)
    {
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        g.setFont (14.0f);
        for (int i = 1; i <= bars; ++i)
            g.drawFittedText (juce::String (i), (int)((i - 1) * barWidth + 5), 0, (int)barWidth, rulerHeight,
                              juce::Justification::centredLeft, 1);
    }

    // Rows, lowest pitch at the bottom.
    const int numRows = highestPitch - lowestPitch + 1;
    // Rows are at least 1 px high. Example: h = 326 with 12 rows gives rowHeight 25, areaHeight
    // 300 and bottom 325; the 1 px left over becomes the strip below. Too many rows for the height
    // run past the bottom.
    const int rowHeight = juce::jmax (1, (h - 26) / numRows);
    const int areaHeight = numRows * rowHeight;
    const int bottom = areaHeight + rulerHeight;
    // Gives the top of a pitch's row; lowestPitch gets bottom - rowHeight.
    const auto rowY = [&] (int pitch) { return bottom - (pitch - lowestPitch + 1) * rowHeight; };
    for (int pitch = lowestPitch; pitch <= highestPitch; ++pitch)
    {
        const auto base = juce::Colour (isBlackKey (pitch) ? 0xff909098 : 0xffa0a0a8);
        // Black keys are darker, and every second octave is slightly more saturated; rows leave a
        // 1 px gap between them.
        g.setColour (base.withSaturation ((pitch / 12) % 2 == 1 ? 0.08f : 0.02f));
        g.fillRect (0, rowY (pitch), w, juce::jmax (1, rowHeight - 1));
    }

    if (drawBars)
    {
        g.setColour (juce::Colour (lineColour).withAlpha ((juce::uint8)204));
        for (int j = 0; j < bars; ++j)
            g.fillRect ((int)(j * barWidth), 0, 1, bottom);
        // Beat lines are drawn only when a beat is at least a pixel wide; each line sits 1 px left
        // of its beat.
        const double beatWidth = numerator > 0 ? barWidth / numerator : 0.0;
        if (beatWidth >= 1.0)
        {
            g.setColour (juce::Colour (lineColour).withAlpha ((juce::uint8)26));
            for (int j = 0; j < bars; ++j)
                for (int k = 1; k < numerator; ++k)
                    g.fillRect ((int)(k * beatWidth + j * barWidth - 1), rulerHeight, 1, areaHeight);
        }
    }

    // These are kept for tickAtX, the inverse mapping used when a marker is dragged; the tick span
    // covers the whole width.
    totalTicks = (juce::int64)bars * getTicksPerBar();
    firstTickX = 0;
    lastTickX = w;
    const bool hasTicks = totalTicks > 0 && w > 0;

    // Notes: each remembers where it was drawn, for the mouse.
    const auto noteHeight = juce::jmax (1, rowHeight - 1);
    const auto* selected = converter.getSelectedNote();
    for (auto* note : converter.getNotes())
    {
        // The rectangle is cleared first, so a note skipped in this paint keeps no rectangle from
        // an earlier paint.
        note->clearScreenRectangle();
        const int pitch = note->getNoteNumber();
        if (! hasTicks || pitch < lowestPitch || pitch > highestPitch)
            continue;
        const int x = xOfTick (note->getStartTick(), totalTicks, w);
        // The 1 px shortening leaves a gap between adjacent notes. Example: ticks 0 to 384 of 1536
        // on 800 px give x = 0 and width 199.
        const int width = xOfTick (note->getEndTick(), totalTicks, w) - x - 1;
        const int y = rowY (pitch);
        g.setColour (juce::Colour (MidiConverterModel::groupColour (note->getGroupId())));
        g.fillRect (x, y, width, noteHeight);
        if (note == selected)
        {
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.drawRect (x, y, width, noteHeight, 2);
        }
        // Notes in group -1 get no step text.
        if (note->getGroupId() != -1)
        {
            g.setColour (juce::Colours::white);
            g.setFont (juce::jmin (12.0f, 0.7f * noteHeight));
            g.drawFittedText (note->toStepText (true, converter.getMaxVelocity()), x + 2, y, juce::jmax (1, width - 4),
                              noteHeight, juce::Justification::centredLeft, 1);
        }
        note->setScreenRectangle (x, y, x + width, y + noteHeight);
    }

    // Controller curves: the sustain pedal as a filled step outline, the others as lines.
    if (hasTicks)
    {
        // Events are grouped by controller number, and the curves are drawn in the order of
        // getUsedControllers; a used controller without events is skipped.
        std::map<int, std::vector<const MidiConverterCcAndPitchModel*>> byController;
        for (const auto* event : converter.getCcEvents())
            byController[event->getController()].push_back (event);
        for (const auto controller : converter.getUsedControllers())
        {
            const auto found = byController.find (controller);
            if (found == byController.end() || found->second.empty())
                continue;
            const auto& events = found->second;
            const auto colour = juce::Colour (events.front()->getColour());
            juce::Path curve;
            std::vector<juce::Point<float>> points;
            for (const auto* event : events)
            {
                const auto x = (float)xOfTick (event->getPositionTicks(), totalTicks, w);
                // Maps the value from bottom (0) up to the ruler (max). Example: value 64 of 127
                // with bottom 325 gives y = 173.
                const auto y = (float)(int)(bottom - (bottom - rulerHeight) * (double)event->getValue() / event->getMaxValue());
                points.push_back ({ x, y });
            }
            if (controller == MidiConverterCcAndPitchModel::sustainPedal)
            {
                // The sustain pedal is drawn as a step outline: each point holds until the next x,
                // then jumps, and the shape is closed down to the bottom.
                curve.startNewSubPath (points.front().x, (float)bottom);
                curve.lineTo (points.front());
                for (size_t i = 1; i < points.size(); ++i)
                {
                    curve.lineTo (points[i].x, points[i - 1].y);
                    curve.lineTo (points[i]);
                }
                curve.lineTo (points.back().x, (float)bottom);
                curve.closeSubPath();
                g.setColour (colour.withAlpha (0.2f));
                g.fillPath (curve);
            }
            else
            {
                curve.startNewSubPath (points.front());
                for (size_t i = 1; i < points.size(); ++i)
                    curve.lineTo (points[i]);
                g.setColour (colour.withAlpha (0.6f));
                g.strokePath (curve, juce::PathStrokeType (2.0f));
            }
            g.setColour (colour.withAlpha (0.7f));
            for (const auto& point : points)
                g.fillRect (point.x - 2.0f, point.y - 2.0f, 4.0f, 4.0f);
        }
    }

    // The range markers.
    startMarkerBox = endMarkerBox = {};
    if (hasTicks)
    {
        const int sx = xOfTick (converter.getStartPositionInTicks(), totalTicks, w);
        const int ex = xOfTick (converter.getEndPositionInTicks(), totalTicks, w);
        // The start box lies right of the start line and the end box left of the end line. Without
        // ticks both stay empty, so clicks cannot hit them.
        startMarkerBox = { sx, 0, 20, 22 };
        endMarkerBox = { ex - 20, 0, 20, 22 };
        for (const auto& box : { startMarkerBox, endMarkerBox })
        {
            g.setColour (juce::Colours::white.withAlpha (0.6f));
            g.fillRect (box);
            g.setColour (juce::Colours::black);
            g.drawRect (box, 1);
        }
        g.fillRect (sx - 1, 0, 2, rulerHeight);
        g.fillRect (ex - 1, 0, 2, rulerHeight);
    }

    // Any height left under the rows becomes a dark strip.
    const int stripHeight = h - areaHeight - rulerHeight;
    if (stripHeight > 0)
    {
        g.setColour (juce::Colour (0xff434343));
        g.fillRect (0, bottom, w, stripHeight);
        g.setColour (juce::Colour (lineColour));
        g.fillRect (0, bottom - 1, w, 1);
    }

    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.setFont (12.0f);
    // The file name goes into the strip when it is at least 21 px high, otherwise just above the
    // bottom of the roll. It starts 10 px right of the end marker box, or at x = 10 when there are
    // no markers.
    const bool roomBelow = stripHeight >= 21;
    g.drawFittedText (converter.getFileName(), endMarkerBox.getX() + 10, roomBelow ? bottom : bottom - 25, 300,
                      roomBelow ? stripHeight : 20, juce::Justification::centredLeft, 1);

    g.setColour (juce::Colour (lineColour));
    g.drawRect (getLocalBounds(), 1);
}

//==============================================================================
std::optional<int> MidiEditorComponent::tickAtX (int x) const
{
    // Before the first paint with ticks, span or totalTicks is 0 and there is no tick. The result
    // is clamped to ±2^30 so the int cast cannot overflow.
    const int span = lastTickX - firstTickX;
    if (span <= 0 || totalTicks <= 0)
        return std::nullopt;
    const double tick = (double)(x - firstTickX) / span * (double)totalTicks;
    constexpr double limit = 1 << 30;
    return (int)juce::jlimit (-limit, limit, tick);
}

void MidiEditorComponent::putNoteAtIntoCurrentGroup (juce::Point<int> position)
{
    if (auto* note = converter.findNoteAt (position.x, position.y))
    {
        converter.setCurrentlySelectedNote (note);
        note->setGroupId (converter.getCurrentGroupId());
    }
}

void MidiEditorComponent::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    // The marker boxes take precedence over the notes. grabOffset keeps the grabbed point fixed to
    // the marker: grabbing the start box at x 105 when it starts at 100 gives an offset of 5, and
    // a drag to x 305 then puts the start at the tick for x 300.
    dragMode = DragMode::notes;
    if (startMarkerBox.contains (position))
    {
        dragMode = DragMode::startMarker;
        grabOffset = position.x - startMarkerBox.getX();
        return;
    }
    if (endMarkerBox.contains (position))
    {
        dragMode = DragMode::endMarker;
        // The end marker's offset is measured from the box's right edge, which is the end line at
        // ex.
        grabOffset = position.x - endMarkerBox.getRight();
        return;
    }

    auto* note = converter.findNoteAt (position.x, position.y);
    if (note == nullptr)
        return;
    converter.setCurrentlySelectedNote (note);
    note->setGroupId (converter.getCurrentGroupId());
    juce::PopupMenu::dismissAllActiveMenus();
    if (event.mods.isRightButtonDown())
        showNoteMenu (*note);
}

void MidiEditorComponent::mouseDrag (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();
    // Dragging from anything other than a marker sweeps notes: each note under the pointer becomes
    // selected and joins the current group.
    if (dragMode == DragMode::notes)
    {
        putNoteAtIntoCurrentGroup (position);
        return;
    }

    const auto tick = tickAtX (position.x - grabOffset);
    if (! tick.has_value())
        return;
    if (dragMode == DragMode::startMarker)
        converter.setStartPositionInTicks (*tick);
    else
        converter.setEndPositionInTicks (*tick);
    repaint();
}

void MidiEditorComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (auto* note = converter.findNoteAt (event.x, event.y))
    {
        converter.setCurrentlySelectedNote (note);
        // Group -1 takes the note out of every group; paintRoll then draws it without step text.
        note->setGroupId (-1);
    }
}

bool MidiEditorComponent::keyPressed (const juce::KeyPress& key)
{
    auto* note = converter.getSelectedNote();
    // Shortcuts need a selected note and the command modifier; any other key is left to other
    // handlers.
    if (note == nullptr || ! key.getModifiers().isCommandDown())
        return false;
    const auto letter = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar)key.getKeyCode());
    if (letter == 'c')
    {
        converter.copySelectedNoteSettings (*note);
        return true;
    }
    if (letter == 'v')
    {
        converter.pasteNoteSettings (*note);
        return true;
    }
    return false;
}

//==============================================================================
bool MidiEditorComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only a single absolute path matching *.mid or *.midi is accepted.
    return files.size() == 1 && juce::File::isAbsolutePath (files[0])
           && juce::WildcardFileFilter ("*.mid;*.midi", {}, "MIDI files").isFileSuitable (juce::File (files[0]));
}

void MidiEditorComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    fileDragHover = true;
    repaint();
}

void MidiEditorComponent::fileDragExit (const juce::StringArray&)
{
    fileDragHover = false;
    repaint();
}

void MidiEditorComponent::filesDropped (const juce::StringArray& files, int, int)
{
    fileDragHover = false;
    repaint();
    // The drop checks again that the one path exists as a file before the model loads it.
    if (files.size() != 1 || ! juce::File::isAbsolutePath (files[0]) || ! juce::File (files[0]).existsAsFile())
        return;
    converter.loadMidiFile (files[0]);
}

//==============================================================================
void MidiEditorComponent::showNoteMenu (MidiConverterNoteModel& note)
{
    auto* dialogs = pluginModel.getLoadSave().getUserDialogs();
    if (dialogs == nullptr)
        return;

    using Entry = UserDialogs::MenuEntry;
    using Action = std::function<void (MidiConverterNoteModel&)>;
    // The action's index is the menu id, so slot 0 stays empty and the first item gets id 1.
    std::vector<Action> actions{ {} }; // ids count from 1
    const auto item = [&actions] (const juce::String& text, bool ticked, Action action)
    {
        actions.push_back (std::move (action));
        return Entry::item ((int)actions.size() - 1, text, true, ticked);
    };
    // Example: 3 gives "+ 3" and -3 gives "- 3"; the callers give 0 its own text.
    const auto signedText = [] (int value) { return value > 0 ? "+ " + juce::String (value) : "- " + juce::String (-value); };
    auto* model = &converter;

    juce::Array<Entry> entries;
    entries.add (item ("Reset", false,
                       [] (MidiConverterNoteModel& n)
                       {
                           n.setTriggerValue (0);
                           n.setOctave (0);
                           n.setStrum (0);
                           n.setResumePlayingNotes (false);
                           n.setAddExtraNotes (0);
                       }));
    entries.add (Entry::separator());
    entries.add (item ("Copy", false, [model] (MidiConverterNoteModel& n) { model->copySelectedNoteSettings (n); }));
    entries.add (item ("Paste", false, [model] (MidiConverterNoteModel& n) { model->pasteNoteSettings (n); }));
    entries.add (Entry::separator());
    entries.add (item ("Resume playing notes", note.getResumePlayingNotes(),
                       [] (MidiConverterNoteModel& n) { n.setResumePlayingNotes (! n.getResumePlayingNotes()); }));

    // Extra notes: + n is n + 1, - n is 20 + n, + n an octave up 40 + n (40 the octave alone),
    // - n an octave up 60 + n.
    juce::Array<Entry> extra;
    // An item is ticked when its code equals the note's current extra-note code.
    const auto extraItem = [&] (const juce::String& text, int code) {
        extra.add (
            item (text, note.getAddExtraNotes() == code, [code] (MidiConverterNoteModel& n) { n.setAddExtraNotes (code); }));
    };
    for (int n = 5; n >= 1; --n)
        extraItem ("Add extra note: + " + juce::String (n), n + 1);
    extra.add (Entry::separator());
    extraItem ("Add no extra note", 0);
    extra.add (Entry::separator());
    for (int n = 1; n <= 5; ++n)
        extraItem ("Add extra note: - " + juce::String (n), 20 + n);
    extra.add (Entry::separator());
    for (int n = 5; n >= 1; --n)
        extraItem ("Add extra note: + " + juce::String (n) + " (+ Oct)", 40 + n);
    extra.add (Entry::separator());
    extraItem ("Add extra note: + Octave", 40);
    extra.add (Entry::separator());
    for (int n = 1; n <= 5; ++n)
        extraItem ("Add extra note: - " + juce::String (n) + " (+ Oct)", 60 + n);
    entries.add (Entry::subMenu ("Add extra note", extra));
    entries.add (Entry::separator());

    juce::Array<Entry> strum;
    // The strum choices skip ±1 and ±2.
    for (const int value : { 8, 7, 6, 5, 4, 3, 0, -3, -4, -5, -6, -7, -8 })
        strum.add (item (value == 0 ? juce::String ("Strum 0") : "Strum " + signedText (value), note.getStrum() == value,
                         [value] (MidiConverterNoteModel& n) { n.setStrum (value); }));
    entries.add (Entry::subMenu ("Strum", strum));

    juce::Array<Entry> octave;
    for (const int value : { 2, 1, 0, -1, -2 })
        octave.add (item (value == 0 ? juce::String ("Octave 0") : "Octave " + signedText (value), note.getOctave() == value,
                          [value] (MidiConverterNoteModel& n) { n.setOctave (value == 1 && n.getOctave() == 1 ? 0 : value); }));
    entries.add (Entry::subMenu ("Octave", octave));
    entries.add (Entry::separator());

    const auto triggerItem = [&] (int value)
    {
        return item (value == 0 ? juce::String ("0") : signedText (value), note.getTriggerValue() == value,
                     [value] (MidiConverterNoteModel& n) { n.setTriggerValue (value); });
    };
    // Trigger values from +5 to -5 are items of the menu itself; ±6 to ±10 are under "More".
    for (int value = 5; value >= -5; --value)
        entries.add (triggerItem (value));
    juce::Array<Entry> more;
    for (const int value : { 10, 9, 8, 7, 6, -6, -7, -8, -9, -10 })
        more.add (triggerItem (value));
    entries.add (Entry::subMenu ("More", more));
    entries.add (Entry::separator());

    // The note may be gone when the answer comes (a file dropped meanwhile): it is held weakly.
    dialogs->showMenu (entries,
                       [target = juce::WeakReference<juce::ActionBroadcaster> (&note), actions] (int chosen)
                       {
                           // The action list is copied into the callback, so it outlives this
                           // function. Ids at or below 0 and ids past the list run no action.
                           auto* chosenNote = static_cast<MidiConverterNoteModel*> (target.get());
                           if (chosenNote != nullptr && chosen > 0 && chosen < (int)actions.size())
                               actions[(size_t)chosen](*chosenNote);
                       });
}
