/*
 * Builds sorted note tables within 0 … 127 from a set of notes, each with a current index that
 * noteAt offsets and clamps, and caches them by key in one process-wide map behind a mutex. The
 * up-down build repeats the notes by a period of 12, or the next multiple of 12 above their span;
 * the block-order build repeats the sorted notes by octaves. Once a key is cached, the notes and
 * start note given with it are ignored.
 */
#include "patterns/ScaleNoteTable.h"

#include <deque>
#include <mutex>
#include <unordered_map>

// A position replaces the best when its distance minus bias is below the best distance, so with
// bias 0 the lower of two equally near notes wins and with bias 1 the later one does. stopEarly
// ends the scan once distances stop falling, which relies on sorted notes; an empty table gives
// index 0.
void ScaleNoteTable::findNearest (int note, bool stopEarly, int bias)
{
    juce::int64 best = 1000;
    int position = 0;
    for (int i = 0; i < notes.size(); ++i)
    {
        const auto distance = std::abs ((juce::int64)notes.getUnchecked (i) - note);
        if (distance - bias >= best && stopEarly)
            break;
        if (distance - bias < best)
        {
            best = distance;
            position = i;
        }
    }
    index = position;
}

int ScaleNoteTable::noteAt (int offset) const
{
    if (notes.isEmpty())
        return 0;
    // Example: index 2 with offset -5 reads entry 0; an offset past the end reads the last entry.
    const auto position = juce::jlimit ((juce::int64)0, (juce::int64)notes.size() - 1, (juce::int64)index + offset);
    return notes.getUnchecked ((int)position);
}

ScaleNoteTable makeScaleNoteTableUpDown (const juce::Array<int>& notes, int startNote)
{
    ScaleNoteTable table;
    const int d = notes.size();
    if (d == 0)
        return table;

    const juce::int64 first = notes.getFirst();
    const juce::int64 last = notes.getLast();
    juce::int64 period = 12;
    // Example: {60, 64, 67} spans 7, so the period is 12; {60, 75} spans 15, giving 12 * (15 / 12
    // + 1) = 24, more than the span.
    if (d >= 2 && last >= first + period)
        period = 12 * ((last - first) / 12 + 1);

    // Values outside 0 … 127 are no notes: the walks skip them (upward) or end at them (downward).
    for (int i = 0; i <= 127; ++i)
    {
        const auto value = notes.getUnchecked (i % d) + period * (i / d);
        if (value > 127)
            break;
        // The contains check drops values reached twice, such as a note given twice.
        if (value >= 0 && ! table.notes.contains ((int)value))
            table.notes.add ((int)value);
    }
    // Starting at j = d makes the first downward value the first note minus one period, e.g. 48
    // for {60, 64, 67}.
    for (int j = d; j <= 127; ++j)
    {
        const auto value = notes.getUnchecked (j % d) - period * (j / d);
        if (value < 0)
            break;
        if (value <= 127 && ! table.notes.contains ((int)value))
            table.notes.add ((int)value);
    }
    table.notes.sort();
    // The index starts on the first given note; a startNote of 0 or above moves it to the nearest
    // entry.
    table.index = table.notes.indexOf (notes.getFirst());
    if (startNote >= 0)
        table.findNearest (startNote, true, 0);
    return table;
}

ScaleNoteTable makeScaleNoteTableBlockOrder (const juce::Array<int>& notes, int startNote)
{
    ScaleNoteTable table;
    auto block = notes;
    block.sort();
    const int d = block.size();
    if (d == 0)
        return table;

    constexpr int maxValuesEachWay = 128;
    for (int count = 0; count < maxValuesEachWay; ++count)
    {
        // Example: {60, 64, 67} gives 60, 64, 67, 72, 76, 79, … up to 127, with no duplicate
        // check.
        const auto value = (juce::int64)block.getUnchecked (count % d) + 12 * (juce::int64) (count / d);
        if (value > 127)
            break;
        if (value >= 0)
            table.notes.add ((int)value);
    }

    juce::Array<int> below;
    for (int count = 0; count < maxValuesEachWay; ++count)
    {
        // Walks the block from its highest note down, one octave lower each pass (55, 52, 48, 43,
        // … for {60, 64, 67}); inserting each at the front keeps the table ascending.
        const int k = d - 1 - count % d;
        const auto value = (juce::int64)block.getUnchecked (k) - 12 * (juce::int64) (1 + count / d);
        if (value < 0)
            break;
        if (value <= 127)
            below.add ((int)value);
    }
    for (auto value : below)
        table.notes.insert (0, value);

    // The lower entries come first, so this is the position of the lowest block note when it is in
    // range; the full scan with bias 1 sends ties to the higher note.
    table.index = below.size();
    if (startNote >= 0 && startNote != block.getFirst())
        table.findNearest (startNote, false, 1);
    return table;
}

//==============================================================================
namespace
{
// insertionOrder holds each stored key once, oldest first, and decides eviction.
class NoteTableCache
{
public:
    bool contains (const juce::String& key) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return tables.count (key) > 0;
    }

    ScaleNoteTable lookup (const juce::String& key) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        const auto it = tables.find (key);
        return it == tables.end() ? ScaleNoteTable() : it->second;
    }

    void store (const juce::String& key, const ScaleNoteTable& table)
    {
        const std::lock_guard<std::mutex> guard (mutex);
        storeLocked (key, table);
    }

    /** Builds and stores the table unless the key is cached; returns the cached table. */
    template <typename Builder> ScaleNoteTable getOrBuild (const juce::String& key, Builder&& build)
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            const auto it = tables.find (key);
            if (it != tables.end())
                return it->second;
        }
        // Built outside the lock: two threads may build the same key, the first store wins.
        auto table = build();
        const std::lock_guard<std::mutex> guard (mutex);
        const auto it = tables.find (key);
        if (it != tables.end())
            return it->second;
        storeLocked (key, table);
        return table;
    }

    int size() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return (int)tables.size();
    }

private:
    void storeLocked (const juce::String& key, const ScaleNoteTable& table)
    {
        const auto it = tables.find (key);
        if (it != tables.end())
        {
            it->second = table;
            return;
        }
        // Eviction follows insertion, not use: replacing an existing key above keeps its old place
        // in insertionOrder.
        while ((int)tables.size() >= maxCachedScaleNoteTables && ! insertionOrder.empty())
        {
            tables.erase (insertionOrder.front());
            insertionOrder.pop_front();
        }
        tables.emplace (key, table);
        insertionOrder.push_back (key);
    }

    mutable std::mutex mutex;
    std::unordered_map<juce::String, ScaleNoteTable> tables;
    std::deque<juce::String> insertionOrder;
};

NoteTableCache& noteTableCache()
{
    // A function-local static is built once, thread-safely, on first use and shared by every
    // caller.
    static NoteTableCache instance;
    return instance;
}
} // namespace

void buildScaleNoteTableUpDown (const juce::String& key, const juce::Array<int>& notes, int startNote)
{
    // Empty notes build nothing, so the key stays uncached.
    if (! notes.isEmpty())
        noteTableCache().getOrBuild (key, [&] { return makeScaleNoteTableUpDown (notes, startNote); });
}

void buildScaleNoteTableBlockOrder (const juce::String& key, const juce::Array<int>& notes, int startNote)
{
    if (! notes.isEmpty())
        noteTableCache().getOrBuild (key, [&] { return makeScaleNoteTableBlockOrder (notes, startNote); });
}

ScaleNoteTable getScaleNoteTable (bool blockOrder, int startNote, const juce::String& key, const juce::Array<int>& notes)
{
    // Without notes nothing can be built, so only a cached table, or a default one, is returned; a
    // cached key returns its stored table whatever blockOrder and startNote are.
    if (notes.isEmpty())
        return noteTableCache().lookup (key);
    if (blockOrder)
        return noteTableCache().getOrBuild (key, [&] { return makeScaleNoteTableBlockOrder (notes, startNote); });
    return noteTableCache().getOrBuild (key, [&] { return makeScaleNoteTableUpDown (notes, startNote); });
}

void storeScaleNoteTable (const juce::String& key, const ScaleNoteTable& table)
{
    noteTableCache().store (key, table);
}

bool hasScaleNoteTable (const juce::String& key)
{
    return noteTableCache().contains (key);
}

ScaleNoteTable lookupScaleNoteTable (const juce::String& key)
{
    return noteTableCache().lookup (key);
}

int countScaleNoteTables()
{
    return noteTableCache().size();
}
