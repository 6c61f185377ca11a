/*
 * Reads and writes one section of a chord-progression text and turns note events read from outside
 * into clean pairs. writeChordProgressionText emits semicolon-separated key:value fields, with
 * events as "N note,velocity:tick|" and "n note:tick|". readChordProgressionText first resets the
 * record to its defaults, then drops every non-ASCII byte and parses each field leniently,
 * skipping what it cannot use. Tempo goes through storableTempo both when written and when read,
 * so a stored value reads back as itself. pairedNotes is a separate pass that matches the raw
 * events into on/off pairs of positive length.
 */
#include "harmony/ChordProgressionFileData.h"

#include "base/TextUtilities.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

juce::String cleanChordProgressionText (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    std::string ascii;
    ascii.reserve (std::min (size, (size_t)ChordProgressionFileData::maxTextLength));
    // Every byte of 0x80 or above belongs to a multi-byte UTF-8 sequence, so skipping those bytes
    // drops whole non-ASCII characters; the length cap counts kept bytes only.
    for (size_t i = 0; i < size && ascii.size() < (size_t)ChordProgressionFileData::maxTextLength; ++i)
        if ((unsigned char)raw[i] < 0x80)
            ascii.push_back (raw[i]);
    return juce::String::fromUTF8 (ascii.data(), (int)ascii.size());
}

namespace
{
/** The tempo as a text keeps it: 0 (none) for anything not finite or not above 0, else held to
    the range of tempos a host runs at. */
double storableTempo (double bpm)
{
    if (! std::isfinite (bpm) || ! (bpm > 0.0))
        return 0.0;
    return juce::jlimit (ChordProgressionFileData::minTempo, ChordProgressionFileData::maxTempo, bpm);
}
} // namespace

juce::String formatTempo (double bpm)
{
    std::ostringstream out;
    // The classic locale keeps the decimal point a dot in any user locale; setprecision without
    // fixed gives general notation, so 120 writes "120" and 128.5 writes "128.5".
    out.imbue (std::locale::classic());
    out << std::setprecision (6) << bpm;
    return out.str();
}

juce::String writeChordProgressionText (const ChordProgressionFileData& data)
{
    juce::String text;
    text << "bpm:" << formatTempo (storableTempo (data.bpm)) << ";"
         << "mt:" << data.numerator << ";"
         << "mb:" << data.denominator << ";"
         << "tpq:" << data.ticksPerQuarter << ";"
         << "sRoot:" << data.scale.getRootNote() << ";"
         << "sScale:" << data.scale.getScaleNumber() << ";";

    // A stream grows geometrically; appending to a text would copy it for every event.
    juce::MemoryOutputStream out;
    out << text << "data:";
    for (const auto* holder : data.sequence)
    {
        const auto& m = holder->message;
        // Timestamps are truncated to whole ticks, and events other than note-on and note-off are
        // not written at all.
        const auto tick = (juce::int64)m.getTimeStamp();
        if (m.isNoteOn())
            out << "N" << m.getNoteNumber() << "," << (int)m.getVelocity() << ":" << tick << "|";
        else if (m.isNoteOff())
            out << "n" << m.getNoteNumber() << ":" << tick << "|";
    }
    out << ";";
    return out.toString();
}

namespace
{
void readEvents (ChordProgressionFileData& data, const juce::String& value)
{
    auto items = juce::StringArray::fromTokens (value, "|", "");
    for (auto item : items)
    {
        // The cap counts events already in the sequence, so a second "data" field only adds events
        // until the total reaches maxEvents.
        if (data.sequence.getNumEvents() >= ChordProgressionFileData::maxEvents)
            return;

        item = item.trim();
        const bool on = item.startsWithChar ('N');
        if (! (on || item.startsWithChar ('n')) || ! item.containsChar (':'))
            continue;

        const auto left = item.upToFirstOccurrenceOf (":", false, false).trim();
        const auto tick = parseLenientInt (item.fromFirstOccurrenceOf (":", false, false).trim());
        if (tick < 0 || tick > ChordProgressionFileData::maxTick)
            continue;

        juce::MidiMessage message;
        if (on)
        {
            const auto parts = splitNoteAndVelocity (left.substring (1), ',');
            // The mask wraps an out-of-range note into 0 … 127, so 130 becomes 2; the velocity is
            // masked to a byte and then capped, so 300 becomes 44 and 200 becomes 127.
            const int note = parseLenientInt (parts.first) & 0x7f;
            const int velocity = juce::jmin (127, parseLenientInt (parts.second) & 0xff);
            message = juce::MidiMessage::noteOn (1, note, (juce::uint8)velocity);
        }
        else
        {
            message = juce::MidiMessage::noteOff (1, parseLenientInt (left.substring (1)) & 0x7f, (juce::uint8)0);
        }

        // Inserted after every event at the same time or earlier: equal times keep the text order.
        data.sequence.addEvent (message, (double)tick);
    }
}
} // namespace

void readChordProgressionText (ChordProgressionFileData& data, const juce::String& text)
{
    // Every field is reset first, so a key the text lacks takes the default and never a value left
    // by an earlier read.
    data.bpm = 0.0;
    data.numerator = 4;
    data.denominator = 4;
    data.ticksPerQuarter = 96;
    data.sequence.clear();
    data.scale.setRootNote (0);
    data.scale.setScaleNumber (ScaleModel::chromaticScale);
    data.scale.updateText();
    data.scaleIsKnown = true;

    const auto fields = juce::StringArray::fromTokens (cleanChordProgressionText (text), ";", "");
    for (auto field : fields)
    {
        // Newlines anywhere in a field are removed before the split, so a key or value broken
        // across lines still reads as one.
        field = field.removeCharacters ("\n");
        const auto colon = field.indexOfChar (':');
        if (colon < 0)
            continue;

        const auto key = field.substring (0, colon).trim();
        const auto value = field.substring (colon + 1).trim();

        if (key == "bpm")
        {
            // Locale-independent; a tempo read is one that writes and reads back as itself.
            data.bpm = storableTempo (parseFiniteDouble (value).value_or (0.0));
        }
        else if (key == "mt")
            data.numerator = parseLenientInt (value);
        else if (key == "mb")
            data.denominator = parseLenientInt (value);
        else if (key == "tpq")
            data.ticksPerQuarter = parseLenientInt (value);
        else if (key == "sRoot")
            data.scale.setRootNote (((parseLenientInt (value) % 12) + 12) % 12);
        else if (key == "sScale")
        {
            const auto number = parseLenientInt (value);
            // The flag follows the last "sScale" field, so a later valid number sets it back to
            // true.
            data.scaleIsKnown = juce::isPositiveAndBelow (number, (int)ScaleModel::getScales().size());
            if (data.scaleIsKnown)
                data.scale.setScaleNumber (number);
        }
        else if (key == "data")
            readEvents (data, value);
    }
}

juce::MidiMessageSequence pairedNotes (const juce::MidiMessageSequence& sequence)
{
    struct Note
    {
        juce::MidiMessage message;
        bool kept = true;
    };
    std::vector<Note> notes;
    // Indexed by (channel - 1) * 128 + note; each slot holds the position in notes of that key's
    // open note-on, or -1 when the key is silent.
    std::array<int, 16 * 128> sounding;
    sounding.fill (-1); // index into notes of the key's sounding note-on

    for (const auto* holder : sequence)
    {
        const auto& m = holder->message;
        if (! m.isNoteOnOrOff())
            continue;
        const auto channel = m.getChannel();
        const auto note = m.getNoteNumber();
        const auto time = m.getTimeStamp();
        auto& on = sounding[(size_t)((channel - 1) * 128 + note)];

        if (m.isNoteOn())
        {
            if (on >= 0)
            {
                // A strike at a later tick closes the sounding note with a note-off at that tick;
                // a strike at the same tick drops the earlier note-on, so no note of zero length
                // remains.
                if (time > notes[(size_t)on].message.getTimeStamp())
                    notes.push_back ({ juce::MidiMessage::noteOff (channel, note).withTimeStamp (time) });
                else
                    notes[(size_t)on].kept = false;
            }
            on = (int)notes.size();
            notes.push_back ({ m });
        }
        else if (on >= 0 && time > notes[(size_t)on].message.getTimeStamp())
        {
            notes.push_back ({ juce::MidiMessage::noteOff (channel, note).withTimeStamp (time) });
            on = -1;
        }
    }
    // Keys still sounding after the last event have no end, so their note-ons are dropped.
    for (const auto on : sounding)
        if (on >= 0)
            notes[(size_t)on].kept = false;

    // The events stay in their order: equal times keep the order they came in.
    juce::MidiMessageSequence result;
    // The vector already holds the events in input order, note-offs placed where their closing
    // event came.
    for (const auto& n : notes)
        if (n.kept)
            result.addEvent (n.message);
    result.updateMatchedPairs();
    return result;
}
