/*
 * Draws the chord progression as a piano roll and turns right clicks into chord edits. updateRange
 * copies the metre, the bar count and the pitch range from the ChordProgressionModel into fields,
 * and paint reads those fields, so it must run again after each change to the progression. Ticks
 * map to x through getTimelineTicks (numBars × barTicks), and pitches map to rows placed by
 * layoutRows. A timer passes the DAW-synced player's snapshot to followPlayer, which moves the
 * cursor. The chord menu's item ids are indices into the static chordMenuTexts, and the callback
 * maps an id back to its text for applyChordMenuText before calling onEdited.
 */
#include "ui/ChordProgressionDisplayComponent.h"

#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/ChordProgressionModel.h"
#include "harmony/ScaleModel.h"
#include "storage/LoadSave.h"
#include "ui/PluginLookAndFeel.h"

#include <cmath>
#include <limits>

namespace
{
// Height of the bar-number strip at the top; the pitch rows and every vertical line start below
// it.
constexpr int headerHeight = 25;
/** The band below the rows: at least this high, else as high as its text with this padding. */
constexpr int minimumFootHeight = 25;
// Added above and below the laid-out foot text. footMargin is kept free left and right, and no
// text is laid out at a width of 2 × footMargin or less.
constexpr int footPadding = 4;
constexpr int footMargin = 8;
constexpr float footFontHeight = 15.0f;
/** Text on the band's grey (0xFF5E5E5E): the importer's notes and the hint, both above 4.5:1. */
constexpr juce::uint32 footInfoColour = 0xFFEEEEEE;
// Used when there are no importer notes, that is, for the hint on the chord menu.
constexpr juce::uint32 footHintColour = 0xFFDCDCDC;
/** Note names are drawn at the row height, but no smaller than this (11 px in the embedded face,
    its capitals 7.9 px tall), in rows at least minimumNameRow high (three octaves on the page),
    whose note bars hold such capitals; in lower rows they are left out. */
constexpr float legibleNameHeight = 15.0f;
// Compared with layoutRows' rowHeight in paint: with 9 px rows, no block shows a name.
constexpr int minimumNameRow = 10;
// Upper limit of countBars, so a huge end time cannot make paint's per-bar loops run without
// bound.
constexpr int maxBars = 100000;
/** Bar numbers: their text height, their distance from their bar line and the room they keep
    free before the next bar mark across the header. Unnumbered bars get a tick this high. */
constexpr float barNumberFontHeight = 13.0f;
constexpr int barNumberInset = 5;
constexpr int barNumberGap = 4;
constexpr int barTickHeight = 5;
/** A note name needs this much room beside its text in a chord block. */
constexpr float nameMargin = 6.0f;
/** Metre parts beyond this are no metre: such a bar counts as 4/4. */
constexpr int maxMetrePart = 1024;

// Indexed by pitch % 12, so MIDI 60 and 72 both name "C", and 61 names "C#".
const char* const rootNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
// Menu chord texts are a root, a space and one of these types, such as "C# m7". They are matched
// exactly against the scale's fitting chords, so spelling changes affect which entries are ticked.
const char* const triadTypes[] = { "+5", "5", "9+5", "dim", "m+5", "m", "m9+5", "major", "sus2", "sus4" };
const char* const fourNoteTypes[] = { "6", "7+5", "7", "7-5", "7sus2", "7sus4", "m6", "m7+5", "m7", "m7-5", "maj7" };
const char* const fiveNoteTypes[] = { "6*9", "7+5-9", "7-9", "7-10", "9", "9sus4", "m6*9", "m7+5-9", "m7-9", "m9", "maj9" };
// Each text here is passed as it stands to applyChordEdit with the clicked position.
const char* const chordEdits[] = { "Invert up", "Invert down", "Chord one octave up", "Chord one octave down" };
const char* const bassEdits[] = { "Bass note one octave up", "Bass note one octave down" };
// Both texts contain "all notes", which is how applyChordMenuText sends them to
// applyTransposeAction.
const char* const transposeEdits[] = { "Transpose all notes one semitone up", "Transpose all notes one semitone down" };

// The element count comes from the array's type, so adding a name to a list above needs no other
// change here.
template <size_t size> juce::StringArray listOf (const char* const (&texts)[size])
{
    return juce::StringArray (texts, (int)size);
}

/** A vertical shade of the colour from alpha at y to transparent size pixels further (upwards for a negative size). */
void fillGradientBox (juce::Graphics& g, int width, int y, int size, float alpha, juce::Colour colour)
{
    // A size of 0 draws nothing. A positive size fills downwards from y, fully tinted at y.
    if (size >= 1)
    {
        g.setGradientFill (
            juce::ColourGradient::vertical (colour.withAlpha (alpha), (float)y, colour.withAlpha (0.0f), (float)(y + size)));
        g.fillRect (0, y, width, size);
    }
    else if (size < 0)
    {
        // A negative size fills the box that ends at y, still fully tinted at y and fading
        // upwards.
        g.setGradientFill (
            juce::ColourGradient::vertical (colour.withAlpha (0.0f), (float)(y + size), colour.withAlpha (alpha), (float)y));
        g.fillRect (0, y + size, width, -size);
    }
}
} // namespace

//==============================================================================
ChordProgressionDisplayComponent::ChordProgressionDisplayComponent (PluginModel& model, ChordProgressionModel& progression)
    : pluginModel (model),
      generatorModel (model.getGeneratorModel()),
      chordProgression (progression)
{
    // paint starts with fillAll, so JUCE need not draw what lies behind.
    setOpaque (true);
    // Until this runs, the fields hold their 4/4, one-bar, 0 … 127 defaults.
    updateRange();
}

ChordProgressionDisplayComponent::~ChordProgressionDisplayComponent()
{
    stopTimer();
}

UserDialogs* ChordProgressionDisplayComponent::getDialogs() const
{
    // May be null; getDialogs' callers return without a menu then.
    return pluginModel.getLoadSave().getUserDialogs();
}

//==============================================================================
double ChordProgressionDisplayComponent::barLengthInTicks (int numerator, int denominator)
{
    // 96 ticks a quarter: a bar of n/d is n × 384 / d ticks, whatever d is (8, 16, or a value a
    // broken file gave).
    if (numerator < 1 || denominator < 1 || numerator > maxMetrePart || denominator > maxMetrePart)
        return 384.0;
    // Example: 6/8 gives 6 × 384 / 8 = 288 and 7/16 gives 168.
    const double ticks = numerator * 384.0 / denominator;
    return std::isfinite (ticks) && ticks > 0.0 ? ticks : 384.0;
}

int ChordProgressionDisplayComponent::countBars (double lastTimestamp, double barTicks)
{
    if (! std::isfinite (lastTimestamp) || ! std::isfinite (barTicks) || barTicks <= 0.0)
        return 1;
    // One tick is taken off so an end exactly on a bar line adds no empty bar. An end at 768 in
    // 4/4 gives floor(767 / 384) + 1 = 2 bars, and 769 gives 3. An end of 0 gives 1 bar.
    const double last = juce::jmax (0.0, lastTimestamp - 1.0);
    const double bars = std::floor (last / barTicks) + 1.0;
    return (int)juce::jlimit (1.0, (double)maxBars, bars);
}

double ChordProgressionDisplayComponent::fractionOfX (double x, int width)
{
    if (width <= 0 || ! std::isfinite (x))
        return 0.0;
    // Example: x 150 on a width of 600 gives 0.25. A click left of the component gives 0.
    return juce::jlimit (0.0, 1.0, x / (double)width);
}

double ChordProgressionDisplayComponent::cursorOf (const DawSyncedMidiFilePlayer::PlayState& state, double timelineTicks)
{
    // The negated comparison also turns a NaN time line into "no cursor".
    if (! state.isPlaying || state.loopLength <= 0 || ! (timelineTicks > 0.0))
        return -1.0;
    // Example: position 384 on four bars of 4/4 (1536 ticks) gives 0.25.
    return juce::jlimit (0.0, 1.0, state.position / timelineTicks);
}

//==============================================================================
void ChordProgressionDisplayComponent::updateRange()
{
    numerator = chordProgression.getTimeSignatureNumerator();
    denominator = chordProgression.getTimeSignatureDenominator();
    // Both parts fall back together, so paint's beat lines use the same metre as barTicks.
    if (numerator < 1 || denominator < 1 || numerator > maxMetrePart || denominator > maxMetrePart)
        numerator = denominator = 4;
    barTicks = barLengthInTicks (numerator, denominator);

    const auto& notes = chordProgression.getCurrentNotes();
    // An empty progression counts as ending at 0, which gives one bar.
    numBars = countBars (notes.getNumEvents() > 0 ? notes.getEndTime() : 0.0, barTicks);

    // lo starts above every MIDI note and hi below every one, so hi < 0 afterwards means no
    // note-on was found.
    int lo = 128, hi = -1;
    for (const auto* holder : notes)
    {
        const auto& m = holder->message;
        if (m.isNoteOn())
        {
            lo = juce::jmin (lo, m.getNoteNumber());
            hi = juce::jmax (hi, m.getNoteNumber());
        }
    }
    // Without notes the range is 36 … 60.
    const int low = hi < 0 ? 36 : juce::jmax (0, lo);
    const int high = hi < 0 ? 60 : juce::jmin (127, hi);
    // The range widens to whole octaves: notes 50 … 67 give rows 48 … 72 (25 rows, both ends
    // included).
    lowestPitch = low - low % 12;
    highestPitch = (high + 11) / 12 * 12;
    // This happens when all notes lie on one C: lo = hi = 60 gives 60 … 60, which becomes 60 … 72.
    if (highestPitch <= lowestPitch)
        highestPitch = lowestPitch + 12;
    repaint();
}

void ChordProgressionDisplayComponent::setPlayCursor (double fraction)
{
    // Any negative, NaN or infinite fraction means no cursor (-1); values above 1 stop at the
    // right edge.
    const double cursor = std::isfinite (fraction) && fraction >= 0.0 ? juce::jmin (1.0, fraction) : -1.0;
    // The timer calls this every 75 ms, so an unchanged cursor costs no repaint.
    if (cursor == playCursor)
        return;
    playCursor = cursor;
    repaint();
}

void ChordProgressionDisplayComponent::startFollowingPlayer()
{
    // Calling this again while the timer runs leaves its schedule alone.
    if (! isTimerRunning())
        startTimer (timerIntervalMs);
}

void ChordProgressionDisplayComponent::stopFollowingPlayer()
{
    stopTimer();
    // The grace state is cleared so a later start does not treat old playing as recent.
    wasPlaying = false;
    stoppedSinceMs = -1.0;
}

void ChordProgressionDisplayComponent::followPlayer (const DawSyncedMidiFilePlayer::PlayState& state, double nowMs)
{
    if (state.isPlaying)
    {
        // Each playing step clears the stop time, so the grace period counts from the first
        // stopped step after playing.
        wasPlaying = true;
        stoppedSinceMs = -1.0;
        setPlayCursor (cursorOf (state, getTimelineTicks()));
        return;
    }
    // Without recent playing there is nothing to clear: a cursor set by a click stays while the
    // host is stopped.
    if (! wasPlaying)
        return;

    // The host may only be jumping: the cursor goes once the transport has stayed stopped a while.
    if (stoppedSinceMs < 0.0)
        stoppedSinceMs = nowMs;
    else if (nowMs - stoppedSinceMs >= stopGraceMs)
    {
        // Example: stopped steps at 1000, 1075 and 1150 ms. The first records 1000, the second is
        // 75 ms later and keeps the cursor, and the third (150 ≥ 100) removes it.
        setPlayCursor (-1.0);
        wasPlaying = false;
        stoppedSinceMs = -1.0;
    }
}

void ChordProgressionDisplayComponent::timerCallback()
{
    followPlayer (generatorModel.getDawSyncedMidiFilePlayer().getPlayState(), juce::Time::getMillisecondCounterHiRes());
}

//==============================================================================
const juce::StringArray& ChordProgressionDisplayComponent::chordMenuTexts()
{
    // Built once, on the first call; a menu id is an index here. Order: "Nothing" 0, chord edits
    // 1–4, 12 roots × 32 chords at 5–388 ("C +5" is 5), bass edits 389–390, bare roots 391–402,
    // transposes 403–404.
    static const juce::StringArray texts = []
    {
        // Index 0 is "Nothing", so an id of 0 applies no edit.
        juce::StringArray list ("Nothing");
        list.addArray (listOf (chordEdits));
        for (const auto* root : rootNames)
            for (const auto& types : { listOf (triadTypes), listOf (fourNoteTypes), listOf (fiveNoteTypes) })
                for (const auto& type : types)
                    list.add (juce::String (root) + " " + type);
        list.addArray (listOf (bassEdits));
        list.addArray (listOf (rootNames));
        list.addArray (listOf (transposeEdits));
        return list;
    }();
    return texts;
}

juce::Array<UserDialogs::MenuEntry> ChordProgressionDisplayComponent::buildChordMenu (const juce::StringArray& fittingChords)
{
    using Entry = UserDialogs::MenuEntry;
    const auto& texts = chordMenuTexts();
    // The id comes from indexOf in the same static list the callback reads, so each item maps back
    // to its own text. The item is ticked when its exact text is in fittingChords.
    auto item = [&] (const juce::String& text)
    { return Entry::item (texts.indexOf (text), text, true, fittingChords.contains (text)); };

    juce::Array<Entry> menu;
    menu.add (Entry::sectionHeader ("Modify chord"));
    for (const auto* text : chordEdits)
        menu.add (item (text));

    juce::Array<Entry> roots;
    for (const auto* root : rootNames)
    {
        juce::Array<Entry> chords;
        bool anyFits = false;
        // Each root gets its own three groups of 10, 11 and 11 chords.
        const std::pair<const char*, juce::StringArray> groups[] = { { "Triads", listOf (triadTypes) },
                                                                     { "Four note chords", listOf (fourNoteTypes) },
                                                                     { "Five note chords", listOf (fiveNoteTypes) } };
        for (const auto& [header, types] : groups)
        {
            // A separator goes before every group but the first.
            if (! chords.isEmpty())
                chords.add (Entry::separator());
            chords.add (Entry::sectionHeader (header));
            for (const auto& type : types)
            {
                chords.add (item (juce::String (root) + " " + type));
                // This reads the tick of the item just added; one fitting chord is enough to tick
                // the root.
                anyFits = anyFits || chords.getLast().ticked;
            }
        }
        // A root with chords of the scale is ticked, so the way to them is marked.
        roots.add (Entry::subMenu (root, chords, true, anyFits));
    }
    menu.add (Entry::subMenu ("Change chord (including bass)", roots));

    menu.add (Entry::separator());
    menu.add (Entry::sectionHeader ("Modify bass note"));
    for (const auto* text : bassEdits)
        menu.add (item (text));
    juce::Array<Entry> bassNotes;
    for (const auto* root : rootNames)
        bassNotes.add (Entry::item (texts.indexOf (root), root));
    menu.add (Entry::subMenu ("Change bass note", bassNotes));

    menu.add (Entry::separator());
    menu.add (Entry::sectionHeader ("Modify chord progression"));
    for (const auto* text : transposeEdits)
        menu.add (item (text));
    return menu;
}

void ChordProgressionDisplayComponent::applyChordMenuText (ChordProgressionModel& progression, const juce::String& text,
                                                           double modelPosition)
{
    // An empty text and "Nothing" both leave the progression untouched.
    if (text.isEmpty() || text == "Nothing")
        return;
    // Of all the menu texts, only the two transpose edits contain "all notes". Every other text,
    // including bare roots and bass edits, goes to applyChordEdit.
    if (text.contains ("all notes"))
        progression.applyTransposeAction (text);
    else
        progression.applyChordEdit (text, modelPosition);
}

double ChordProgressionDisplayComponent::modelPositionOf (double fraction) const
{
    const auto& notes = chordProgression.getCurrentNotes();
    // The model's length is the end time less one tick, the same end countBars uses.
    const double length = notes.getNumEvents() > 0 ? notes.getEndTime() : 0.0;
    if (! (length > 1.0) || ! std::isfinite (fraction))
        return 0.0;
    // Example: a progression ending at 769 ticks is shown as three 4/4 bars (1152 ticks). A click
    // at 0.5 gives 576 / 768 = 0.75. Clicks in the empty rest of the last bar stop at 1.
    return juce::jlimit (0.0, 1.0, fraction * getTimelineTicks() / (length - 1.0));
}

void ChordProgressionDisplayComponent::showChordMenu (double fraction)
{
    auto* dialogs = getDialogs();
    if (dialogs == nullptr)
        return;
    // The position is taken when the menu opens, so the edit lands where the user clicked.
    const double position = modelPositionOf (fraction);
    dialogs->showMenu (buildChordMenu (generatorModel.getScaleModel().getNoteNamesText()),
                       [display = juce::Component::SafePointer<ChordProgressionDisplayComponent> (this), position] (int id)
                       {
                           const auto& texts = chordMenuTexts();
                           // Ids outside the text list, including 0, are ignored.
                           if (display == nullptr || id <= 0 || id >= texts.size())
                               return;
                           applyChordMenuText (display->chordProgression, texts[id], position);
                           // The display is checked again because the edit runs model code between
                           // the two checks.
                           if (display != nullptr && display->onEdited)
                               display->onEdited();
                       });
}

void ChordProgressionDisplayComponent::mouseDown (const juce::MouseEvent& e)
{
    // Any click moves the cursor to the click, where it stays while the host is not playing.
    const double fraction = fractionOfX (e.position.x, getWidth());
    setPlayCursor (fraction);
    // Dismissing open menus first means a second right click replaces the first menu instead of
    // stacking.
    juce::PopupMenu::dismissAllActiveMenus();
    if (e.mods.isRightButtonDown() || e.mods.isPopupMenu())
        showChordMenu (fraction);
}

//==============================================================================
void ChordProgressionDisplayComponent::setNotesClearOf (juce::Rectangle<int> area)
{
    // resized passes the same area each time, so an unchanged area costs no repaint.
    if (area == notesClearOf)
        return;
    notesClearOf = area;
    repaint();
}

juce::String ChordProgressionDisplayComponent::getFootText() const
{
    const auto& info = chordProgression.getInfoTexts();
    // Importer notes take precedence over the hint.
    if (! info.isEmpty())
        return "The MIDI importer adjusted your chords: " + info.joinIntoString (" ")
               + " Right-click the chords for more options.";
    if (chordProgression.getCurrentNotes().getNumEvents() > 0)
        return "Right-click a chord to change it, its bass note or the whole progression.";
    // Without events the text is empty, so the band keeps its minimum height.
    return {};
}

juce::TextLayout ChordProgressionDisplayComponent::layoutFootText (int width) const
{
    juce::TextLayout layout;
    const auto text = getFootText();
    // An empty layout has height 0, which layoutRows turns into the minimum band.
    if (text.isEmpty() || width <= 2 * footMargin)
        return layout;
    juce::AttributedString string;
    string.setJustification (juce::Justification::centred);
    string.append (text, juce::Font (footFontHeight),
                   chordProgression.getInfoTexts().isEmpty() ? juce::Colour (footHintColour) : juce::Colour (footInfoColour));
    // The text wraps to the width inside the margins, so its height grows with the lines it needs.
    layout.createLayout (string, (float)(width - 2 * footMargin));
    return layout;
}

ChordProgressionDisplayComponent::RowLayout ChordProgressionDisplayComponent::layoutRows() const
{
    // The band below the rows takes the whole text (at least its usual height); the rows take the rest.
    const int w = getWidth();
    // Example: a 40 px text layout gives a 48 px band, while any layout under 17 px keeps the 25
    // px minimum.
    const int band = juce::jmax (minimumFootHeight, (int)std::ceil (layoutFootText (w).getHeight()) + 2 * footPadding);
    const int available = getHeight() - headerHeight - band;
    const int pitchRows = highestPitch - lowestPitch + 1;

    RowLayout layout;
    // Integer division: for a 422 px display with a 25 px band, 372 / 25 rows gives 14 px rows,
    // and the pixels left over end up in paint's band.
    layout.rowHeight = juce::jmax (1, available / pitchRows);

    // The highest note under what lies over the display: empty rows above the highest pitch move
    // it below that.
    int covered = -1;
    // covered becomes the highest pitch of any block whose x span overlaps the area.
    if (! notesClearOf.isEmpty() && numBars > 0)
    {
        const double timeline = getTimelineTicks();
        for (const auto* holder : chordProgression.getCurrentNotes())
        {
            const auto& on = holder->message;
            if (! on.isNoteOn() || holder->noteOffObject == nullptr || on.getNoteNumber() < lowestPitch
                || on.getNoteNumber() > highestPitch)
                continue;
            // The same mapping as paint, so the test uses the drawn positions.
            const int x1 = (int)(on.getTimeStamp() / timeline * w);
            const int x2 = (int)(holder->noteOffObject->message.getTimeStamp() / timeline * w);
            if (x1 < notesClearOf.getRight() && x2 > notesClearOf.getX())
                covered = juce::jmax (covered, on.getNoteNumber());
        }
    }
    // The top y of the covered pitch's row, equal to paint's rowTop once emptyRows rows sit above
    // the highest pitch.
    const auto noteTop = [&] { return headerHeight + (highestPitch + layout.emptyRows - covered) * layout.rowHeight; };
    // Each added row shrinks all rows, so the test is repeated after each one. Example, with an
    // area bottom at 80, 14 px rows and covered at the highest pitch: the tops go 25, 39, 51, 64
    // and 73, then 85 ends the loop with 5 empty rows. The loop stops at 128 rows.
    while (covered >= 0 && layout.emptyRows < 128 && noteTop() < notesClearOf.getBottom())
    {
        ++layout.emptyRows;
        layout.rowHeight = juce::jmax (1, available / (pitchRows + layout.emptyRows));
    }
    layout.noteArea = (pitchRows + layout.emptyRows) * layout.rowHeight;
    return layout;
}

int ChordProgressionDisplayComponent::barLabelStep (const juce::Font& font, double barWidth, int bars)
{
    // Digits are equally wide: the widest number has as many digits as the last bar's.
    const auto widest = font.getStringWidthFloat (juce::String::repeatedString ("0", juce::String (bars).length()));
    const double needed = barNumberInset + widest + barNumberGap;
    int step = 1;
    // Example: 20 px bars needing 30 px give a step of 2. The step never passes the bar count.
    while (step < bars && step * barWidth < needed)
        step *= 2;
    return step;
}

bool ChordProgressionDisplayComponent::namesFitEveryChord (const juce::Font& font, int width) const
{
    // One decision for the whole roll: blocks of one length look alike wherever they are and
    // whatever their pitch. The widest name in the roll has to fit the narrowest block.
    const double timeline = getTimelineTicks();
    float widest = 0.0f;
    // Without drawable blocks, narrowest stays at the int maximum, so names count as fitting.
    int narrowest = std::numeric_limits<int>::max();
    for (const auto* holder : chordProgression.getCurrentNotes())
    {
        const auto& on = holder->message;
        const int pitch = on.getNoteNumber();
        if (! on.isNoteOn() || holder->noteOffObject == nullptr || pitch < lowestPitch || pitch > highestPitch)
            continue;
        const int x1 = (int)(on.getTimeStamp() / timeline * width);
        const int x2 = (int)(holder->noteOffObject->message.getTimeStamp() / timeline * width);
        // Blocks are drawn one pixel narrower than their span, as in paint, and zero-width ones
        // are skipped.
        if (x2 - x1 - 1 <= 0)
            continue;
        narrowest = juce::jmin (narrowest, x2 - x1 - 1);
        widest = juce::jmax (widest, font.getStringWidthFloat (rootNames[pitch % 12]));
    }
    return widest + nameMargin <= (float)narrowest;
}

void ChordProgressionDisplayComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // numBars is at least 1, so this never divides by zero.
    const double barWidth = (double)w / numBars;
    const auto rowLayout = layoutRows();
    const int rowHeight = rowLayout.rowHeight;
    const int noteArea = rowLayout.noteArea;
    // The band below the rows: the foot band plus the pixels layoutRows' integer rows left over.
    const int below = h - noteArea - headerHeight;
    const int noteHeight = juce::jmax (1, rowHeight - 1);
    // lowestPitch takes the bottom row and each semitone is one row higher. Pitches above
    // highestPitch give the empty rows nearer the header.
    auto rowTop = [&] (int pitch) { return noteArea + headerHeight - (pitch - lowestPitch + 1) * rowHeight; };

    g.fillAll (juce::Colour (0xFF3A3A3A));
    g.setColour (juce::Colour (0xFF5E5E5E));
    g.fillRect (0, 0, w, headerHeight);
    g.setColour (juce::Colour (0xFF202020));
    // A divider between the header and the rows; it is drawn again at the end over anything
    // painted since.
    g.fillRect (0, headerHeight, w, 1);

    // Bar numbers where they fit: every bar, else every 2nd, 4th, 8th ... bar, so that the widest
    // number ends before the next numbered bar begins.
    const juce::Font barFont (barNumberFontHeight);
    const int labelEvery = barLabelStep (barFont, barWidth, numBars);
    g.setFont (barFont);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8)204));
    // Bars 1, 1 + step, 1 + 2·step …; each number's box spans its step of bars and clips with an
    // ellipsis.
    for (int bar = 1; bar <= numBars; bar += labelEvery)
        g.drawText (juce::String (bar), (int)((bar - 1) * barWidth + barNumberInset), 0,
                    (int)(barWidth * labelEvery) - barNumberInset, headerHeight, juce::Justification::centredLeft, true);

    // The empty rows above the highest pitch are shaded like the others.
    for (int pitch = lowestPitch; pitch <= highestPitch + rowLayout.emptyRows; ++pitch)
    {
        g.setColour (juce::Colour (isBlackKey (pitch) ? 0xFF3E3E3E : 0xFF464646));
        g.fillRect (0, rowTop (pitch), w, noteHeight);
    }

    // Bar marks in the header (across it at numbered bars, a tick below the numbers at the
    // others), beat lines (when there is room for them) and bar lines below.
    const double beatWidth = barWidth / juce::jmax (1, numerator);
    for (int bar = 0; bar < numBars; ++bar)
    {
        const double barX = bar * barWidth;
        // Bar index 0 is bar 1, so the full-height marks sit at exactly the numbered bars.
        const int markHeight = bar % labelEvery == 0 ? headerHeight : barTickHeight;
        g.setColour (juce::Colour (0xFF3A3A3A));
        // Lines sit one pixel left of the bar start; bar 0's falls at x = -1, off the component.
        g.fillRect ((int)(barX - 1), headerHeight - markHeight, 1, markHeight);
        if (noteArea <= 0)
            continue;
        // Beat lines need 4 px between them and share the header marks' colour set just above.
        if (beatWidth >= 4.0)
            for (int beat = 1; beat < numerator; ++beat)
                g.fillRect ((int)(beat * beatWidth + barX - 1), headerHeight, 1, noteArea);
        g.setColour (juce::Colour (0xFF2C2C2C));
        g.fillRect ((int)(barX - 1), headerHeight, 1, noteArea);
    }

    // The chords: green while the cursor is inside them. Their names only where they are legible.
    const double timeline = getTimelineTicks();
    // -1 means no cursor, which no block's x range contains.
    const int cursorX = playCursor >= 0.0 ? (int)(playCursor * w) : -1;
    const auto& notes = chordProgression.getCurrentNotes();
    // The row height sets the font size, but never below legibleNameHeight.
    const auto nameFont = PluginLookAndFeel::getUiFont (juce::jmax (legibleNameHeight, (float)rowHeight));
    const bool withNames = rowHeight >= minimumNameRow && namesFitEveryChord (nameFont, w);
    g.setFont (nameFont);
    for (const auto* holder : notes)
    {
        const auto& on = holder->message;
        if (! on.isNoteOn() || holder->noteOffObject == nullptr)
            continue;
        const int pitch = on.getNoteNumber();
        if (pitch < lowestPitch || pitch > highestPitch)
            continue;
        const int x1 = (int)(on.getTimeStamp() / timeline * w);
        const int x2 = (int)(holder->noteOffObject->message.getTimeStamp() / timeline * w);
        const int y = rowTop (pitch);
        // A block counts as sounding only within its drawn width.
        const bool sounding = x1 <= cursorX && cursorX < x2 - 1;
        if (x2 - x1 - 1 > 0)
        {
            g.setColour (juce::Colour (sounding ? 0xFF00A65B : 0xFFC89F0E));
            g.fillRect (x1, y, x2 - x1 - 1, noteHeight);
        }
        if (withNames && x2 - x1 - 1 > 0)
        {
            g.setColour (juce::Colour (0xFF202020));
            // Names start 4 px inside the block and are clipped to it without an ellipsis.
            g.drawText (rootNames[pitch % 12], x1 + 4, y, x2 - x1 - 5, noteHeight, juce::Justification::centredLeft, false);
        }
    }

    // The play position across the rows.
    if (cursorX >= 0 && noteArea > 0)
    {
        g.setColour (juce::Colours::white.withAlpha (0.45f));
        // A cursor at 1.0 would fall on x = w, so it is held on the last pixel.
        g.fillRect (juce::jmin (cursorX, w - 1), headerHeight, 1, noteArea);
    }

    if (below > 0)
    {
        g.setColour (juce::Colour (0xFF5E5E5E));
        g.fillRect (0, noteArea + headerHeight, w, below);
        g.setColour (juce::Colour (0xFF202020));
        // The line at the bottom of the rows, with a 4 px shadow fading upwards into them.
        g.fillRect (0, noteArea + headerHeight - 1, w, 1);
        fillGradientBox (g, w, noteArea + headerHeight, -4, 0.25f, juce::Colours::black);

        const auto text = layoutFootText (w);
        // The text is centred in the band, which may be taller than the text.
        const float textTop = (float)(noteArea + headerHeight) + ((float)below - text.getHeight()) / 2.0f;
        text.draw (g, { (float)footMargin, textTop, (float)(w - 2 * footMargin), text.getHeight() });
    }

    g.setColour (juce::Colour (0xFF202020));
    g.fillRect (0, headerHeight, w, 1);
    // A 4 px shadow below the header; the outline is drawn last so nothing covers it.
    fillGradientBox (g, w, headerHeight + 1, 4, 0.25f, juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);
}
