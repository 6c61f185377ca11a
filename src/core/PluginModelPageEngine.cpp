// The page engine of the plug-in model: plays the patterns of the current page against the chord
// notes of an input buffer, tick by tick, and records the notes into the MIDI file recorder.

#include "core/MidiFileRecorder.h"
#include "core/PluginModel.h"
#include "generation/GeneratorModel.h"
#include "harmony/TimeSignature.h"
#include "patterns/PageModel.h"
#include "patterns/PatternModel.h"
#include "patterns/PatternPlayer.h"
#include "subprojects/SubProject.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Counts a note-on with velocity 0 as a note-off too, so together with isSoundingNoteOn each note
// message falls into exactly one of the two.
bool isNoteOff (const juce::MidiMessage& m)
{
    return m.isNoteOff (true);
}

// Only note-ons with a velocity above 0; a zero-velocity note-on is left to isNoteOff.
bool isSoundingNoteOn (const juce::MidiMessage& m)
{
    return m.isNoteOn (false);
}
} // namespace

// Anything non-finite or not above zero becomes 120 bpm, the rest is clamped to 1..999. E.g. 48000
// Hz at 120 bpm is 24000 samples per quarter, so 250 samples per tick at 96 ticks per quarter, and
// quartersPerSample is 1/24000.
void PluginModel::setTempo (double beatsPerMinute)
{
    const juce::ScopedLock sl (engineLock);
    bpm = std::isfinite (beatsPerMinute) && beatsPerMinute > 0.0 ? juce::jlimit (1.0, 999.0, beatsPerMinute) : 120.0;
    samplesPerTick = sampleRate * 60.0 / bpm / ticksPerQuarter;
    quartersPerSample = 1.0 / (sampleRate * 60.0 / bpm);
}

// detectJumps is ignored; without a generator the current bpm is applied again, which re-derives
// the per-tick rates from the present sample rate.
void PluginModel::updateTempo (bool detectJumps)
{
    juce::ignoreUnused (detectJumps);
    // Offline renders follow the generator's tempo once the generator exists.
    setTempo (generatorModel != nullptr ? generatorModel->getBpm() : bpm);
}

// Multiplies before truncating, so fractional tick lengths do not drift: at 250.5 samples per
// tick, tick 3 starts at sample 751.
int PluginModel::sampleOfTick (juce::int64 tick) const noexcept
{
    return (int)(samplesPerTick * (double)tick);
}

int PluginModel::samplesForTicks (int numTicks) const noexcept
{
    return (int)samplesPerTick * numTicks;
}

// From here on every new player's seed comes from seedSource, so the same seed gives the same
// player seeds in the same order.
void PluginModel::setRandomSeed (juce::int64 seed)
{
    const juce::ScopedLock sl (engineLock);
    seedSource.setSeed (seed);
    seeded = true;
}

// A metre that isValidMetre rejects becomes 4/4; the values go into the transport the recorder is
// given when a take starts.
void PluginModel::setRenderMetre (int numerator, int denominator)
{
    const juce::ScopedLock sl (engineLock);
    const bool valid = isValidMetre (numerator, denominator);
    pageTransport.timeSigNumerator = valid ? numerator : 4;
    pageTransport.timeSigDenominator = valid ? denominator : 4;
}

// Unseeded, each player gets its seed from a fresh juce::Random.
juce::int64 PluginModel::nextPlayerSeed()
{
    return seeded ? seedSource.nextInt64() : juce::Random().nextInt64();
}

int PluginModel::getNumPatternPlayers() const
{
    const juce::ScopedLock sl (engineLock);
    return (int)patternPlayers.size();
}

// Unknown pattern ids map to channel 1 and stored channels are clamped to 1..16, so note keys
// always carry a valid MIDI channel.
int PluginModel::channelOfPattern (int patternId) const
{
    if (auto* pattern = getPatternById (patternId))
        return juce::jlimit (1, 16, pattern->getChannel());
    return 1;
}

//==============================================================================
bool PluginModel::setCurrentPage (int index, bool force)
{
    // The sub-project follows the user's page selection; it lives on the message thread and
    // takes no part in a generation's page switches. It writes the pages a background pass
    // renders, so such a pass ends first (while it renders, the loading flag is its own).
    const bool byMessageThread = subProject != nullptr && juce::MessageManager::existsAndIsCurrentThread();
    // The background pass is stopped only when the selection would really happen: index in range
    // and either forced or different from the current page.
    if (byMessageThread && generatorModel != nullptr && generatorModel->isPassRunningInBackground()
        && juce::isPositiveAndBelow (index, numPages) && (force || index != currentPageIndex.load()))
        stopPageGeneration();
    const bool selected = selectPage (index, force);
    // While loading, the sub-project is not told of the page.
    if (selected && byMessageThread && ! isLoading())
        subProject->setPage (index, false);
    return selected;
}

bool PluginModel::selectPage (int index, bool force)
{
    // ScopedLock locks a juce::CriticalSection, which is re-entrant, so the nested locking calls
    // below on the same thread do not block.
    const juce::ScopedLock sl (engineLock);
    const int current = currentPageIndex.load();
    // The change number moves for any different index, even one then rejected as out of range or
    // refused while page selection is not allowed.
    if (index != current)
        bumpChangeNumber();
    if (! juce::isPositiveAndBelow (index, numPages))
        return false;
    if ((force || index != current) && pageSelectionAllowed.load())
    {
        // Held inputs lose their players and the old players are released, so on the next full
        // tick the new page starts fresh players for the same notes.
        restartHeldInputs();
        currentPageIndex = index;
        // A generation selects pages while the message thread may look at them: it says nothing.
        if (! isLoading())
            sendActionMessage ("pageChange");
        return true;
    }
    return false;
}

void PluginModel::releaseAllTriggeredPatterns()
{
    const juce::ScopedLock sl (engineLock);
    // Each held note is taken from each player; the player objects stay in the list until
    // removeFinishedPlayers finds them finished.
    for (auto& player : patternPlayers)
        for (const auto& [note, held] : heldInputs)
            player->removeInputNote (note);
    heldInputs.clear();
    numHeldInputNotes = 0;
    inputsWithoutPlayer = false;
}

void PluginModel::finishSequencePlayers()
{
    const juce::ScopedLock sl (engineLock);
    for (auto& player : patternPlayers)
        player->markFinished();
}

void PluginModel::resetPlaybackPosition()
{
    const juce::ScopedLock sl (engineLock);
    // A note that arrived within the last 5 ticks is restarted so it plays from the new position;
    // older held notes keep their players.
    if (ticksSinceInputNote != -1 && ticksSinceInputNote < 5)
        restartHeldInputs();
    sampleCounter = 0;
    // -1 so that the first tick reached after the reset is tick 0.
    currentTick = -1;
    ticksSinceInputNote = -1;
    nextTickSamplePos = 0.0;
    finishSequencePlayers();
}

void PluginModel::restartHeldInputs()
{
    // The copy is needed because releaseAllTriggeredPatterns clears heldInputs; each note comes
    // back with the same velocity but no player.
    const auto copy = heldInputs;
    releaseAllTriggeredPatterns();
    finishSequencePlayers();
    for (const auto& [note, held] : copy)
        heldInputs[note] = { nullptr, held.note, held.velocity };
    numHeldInputNotes = (int)heldInputs.size();
    // With every note unassigned, this raises inputsWithoutPlayer whenever any note is held.
    recomputeInputsWithoutPlayer();
}

void PluginModel::recomputeInputsWithoutPlayer()
{
    // True when at least one held note has no player; an empty map gives false.
    inputsWithoutPlayer = false;
    for (const auto& [note, held] : heldInputs)
        inputsWithoutPlayer = inputsWithoutPlayer || held.player == nullptr;
}

void PluginModel::resetPageEngine()
{
    const juce::ScopedLock sl (engineLock);
    releaseAllTriggeredPatterns();
    finishSequencePlayers();
    // runActive false makes the next renderPage call reset the recorder and start a new take from
    // tick -1.
    midiFileRecorder->finalise();
    runActive = false;
    ticksSinceInputNote = -1;
    // What the run still had sounding or due (a render stopped midway) belongs to it alone: the
    // next run neither ends those notes nor sends the note-ons that were to follow, and the
    // players it released end with it instead of flushing into the next run's first tick.
    scheduledNotes.clear();
    pendingNotes.clear();
    patternPlayers.clear();
    // The model's, every page's and every pattern's input transformer caches are emptied, so the
    // next run computes them anew.
    inputTransformer.clearCaches();
    for (auto& page : pages)
    {
        page->getInputTransformer()->clearCaches();
        for (auto* pattern : page->getAllPatterns())
            pattern->getInputTransformer()->clearCaches();
    }
}

//==============================================================================
juce::MidiBuffer PluginModel::renderPageBlock (int numSamples, juce::MidiBuffer& input, bool reselectPage)
{
    juce::MidiBuffer output;
    // When a stop is requested the input buffer is returned as it came and the output built so far
    // is discarded.
    if (! renderPage (numSamples, input, reselectPage, &output))
        return input;
    return output;
}

void PluginModel::renderPageTake (int numSamples, juce::MidiBuffer& input, bool reselectPage)
{
    // Without an output buffer nothing is sent; the notes only go into the recorder's take.
    renderPage (numSamples, input, reselectPage, nullptr);
}

bool PluginModel::renderPage (int numSamples, juce::MidiBuffer& input, bool reselectPage, juce::MidiBuffer* output)
{
    const juce::ScopedLock sl (engineLock);

    // Every message that is not a note passes straight through at its own position; notes are
    // consumed by the engine.
    if (output != nullptr)
        for (const auto metadata : input)
        {
            const auto m = metadata.getMessage();
            if (! isSoundingNoteOn (m) && ! isNoteOff (m))
                output->addEvent (m, metadata.samplePosition);
        }

    // The first block after resetPageEngine starts the take; later blocks continue it with the
    // running tick count.
    if (! runActive)
    {
        currentTick = -1;
        midiFileRecorder->reset();
        midiFileRecorder->startRecording (true, &pageTransport);
        runActive = true;
    }

    // One loop step per tick length, at least one sample; h / step below counts the ticks of this
    // block.
    const int step = juce::jmax (1, (int)samplesPerTick);
    std::vector<juce::MidiMessage> events;
    auto eventIt = input.cbegin();
    const auto eventEnd = input.cend();
    // Where the next input event lies: most steps have none, and skip the look at the buffer.
    auto positionOfNextEvent = [&eventIt, &eventEnd]
    { return eventIt != eventEnd ? (*eventIt).samplePosition : std::numeric_limits<int>::max(); };
    int nextEventPos = positionOfNextEvent();
    // Ticks before this one only count (known after a tick this call has run in full).
    juce::int64 busyFrom = -1;
    for (juce::int64 h = 0; h < numSamples; h += step)
    {
        // Positions use the exact tick length: at 250.5 samples per tick, step is 250 and h = 500
        // maps to sample 501.
        const int samplePos = (int)(samplesPerTick * (double)(h / step));

        // The input events at exactly this sample position (the buffer is sorted by position).
        events.clear();
        if (nextEventPos <= samplePos)
        {
            // Events lying between two step positions are passed over here and never reach the
            // engine.
            while (eventIt != eventEnd && (*eventIt).samplePosition < samplePos)
                ++eventIt;
            while (eventIt != eventEnd && (*eventIt).samplePosition == samplePos)
            {
                events.push_back ((*eventIt).getMessage());
                ++eventIt;
            }
            nextEventPos = positionOfNextEvent();
        }
        // A note switched on and off at the same position counts as neither: both of its messages
        // are ignored.
        auto ignored = [&events] (int note)
        {
            bool on = false, off = false;
            for (const auto& m : events)
            {
                if (m.getNoteNumber() != note)
                    continue;
                on = on || isSoundingNoteOn (m);
                off = off || isNoteOff (m);
            }
            return on && off;
        };

        // Note numbers 0..11 select the page with that index, before the tick is processed, so the
        // new page plays from this tick.
        for (const auto& m : events)
            if (isSoundingNoteOn (m) && m.getNoteNumber() < 12 && ! ignored (m.getNoteNumber()))
                setCurrentPage (m.getNoteNumber(), true);

        bool newTick = false;
        // At most one tick starts per step; the absolute sample position across blocks is compared
        // with the truncated start of the next tick.
        if ((double)(sampleCounter + samplePos) >= std::trunc (nextTickSamplePos))
        {
            ++currentTick;
            nextTickSamplePos += samplesPerTick;
            newTick = true;
        }

        for (const auto& m : events)
        {
            // Only note-offs of notes from 12 up release inputs; page-selecting notes are never
            // held.
            if (! isNoteOff (m) || m.getNoteNumber() < 12 || ignored (m.getNoteNumber()))
                continue;
            for (auto& player : patternPlayers)
                player->removeInputNote (m.getNoteNumber());
            heldInputs.erase (m.getNoteNumber());
            numHeldInputNotes = (int)heldInputs.size();
        }
        // Every other change of the held inputs keeps the flag up to date; only these removals
        // leave it to be worked out again.
        if (! events.empty())
            recomputeInputsWithoutPlayer();

        for (const auto& m : events)
        {
            if (isSoundingNoteOn (m) && m.getNoteNumber() >= 12 && ! ignored (m.getNoteNumber()))
            {
                // Velocity 0 never arrives here, and velocity 1 is not taken as an input note.
                if (m.getVelocity() < 2)
                    continue;
                // A repeated note-on for a held note keeps its first velocity and player but still
                // restarts ticksSinceInputNote.
                if (heldInputs.find (m.getNoteNumber()) == heldInputs.end())
                {
                    heldInputs[m.getNoteNumber()] = { nullptr, m.getNoteNumber(), (int)m.getVelocity() };
                    numHeldInputNotes = (int)heldInputs.size();
                }
                recomputeInputsWithoutPlayer();
                ticksSinceInputNote = 0;
            }
            else if (m.isController() && m.getControllerNumber() == 123)
            {
                releaseAllTriggeredPatterns();
            }
        }

        // A step that starts no tick only takes in its input events.
        if (! newTick)
            continue;
        const juce::int64 t = currentTick;
        if (stopRequested.load())
        {
            juce::Thread::yield();
            // The call ends early without clearing the input or advancing sampleCounter, and
            // renderPageBlock then returns the input unchanged.
            return false;
        }
        // Most ticks fall between the players' steps: with no input here and not the last tick
        // of the block, such a tick moves the clocks on and nothing else.
        if (t < busyFrom && events.empty() && h + step < numSamples)
        {
            if (ticksSinceInputNote != -1)
                ++ticksSinceInputNote;
            if (midiFileRecorder->isRecording())
                midiFileRecorder->setPosition (t, &pageTransport);
            continue;
        }
        // Forcing the current page again at tick 0 restarts the held inputs there.
        if (reselectPage && t == 0)
            setCurrentPage (currentPageIndex.load(), true);
        if (ticksSinceInputNote != -1)
            ++ticksSinceInputNote;

        auto* page = getCurrentPage();
        if (page != nullptr)
        {
            // The trigger type decides how held notes find players: 0 gives each note its own, 1
            // gathers them in one player, 2 feeds one sequence player.
            const int mode = page->getPatternTriggerType();
            auto findSequencePlayer = [this]() -> PatternPlayer*
            {
                for (auto& player : patternPlayers)
                    if (player->getMode() == 2 && ! player->isFinished())
                        return player.get();
                return nullptr;
            };
            // A sequence page starts a player at velocity 127 even while no note is held, unless
            // an unfinished one already runs.
            if (mode == 2 && t >= 0 && findSequencePlayer() == nullptr)
                patternPlayers.push_back (std::make_unique<PatternPlayer> (this, page, 2, t, 127, nextPlayerSeed()));

            if (inputsWithoutPlayer)
            {
                for (auto& [note, held] : heldInputs)
                {
                    if (held.player != nullptr)
                        continue;
                    // A note some player already holds is left alone, which also covers notes that
                    // joined a chord player without being given one.
                    bool taken = false;
                    for (auto& player : patternPlayers)
                        taken = taken || player->isInputNoteHeld (note);
                    if (taken)
                        continue;
                    if (mode == 0)
                    {
                        patternPlayers.push_back (
                            std::make_unique<PatternPlayer> (this, page, 0, t, held.velocity, nextPlayerSeed()));
                        // The note goes in at velocity 127; its own velocity was given to the
                        // player itself.
                        patternPlayers.back()->addInputNote (note, 127);
                        held.player = patternPlayers.back().get();
                    }
                    else if (mode == 1)
                    {
                        // The first mode-1 player still holding notes takes the new one; a note
                        // that joins it keeps a null player, so inputsWithoutPlayer stays raised.
                        PatternPlayer* chordPlayer = nullptr;
                        for (auto& player : patternPlayers)
                            if (chordPlayer == nullptr && player->getMode() == 1 && ! player->hasNoInputNotes())
                                chordPlayer = player.get();
                        if (chordPlayer != nullptr)
                        {
                            chordPlayer->addInputNote (note, 127);
                        }
                        else
                        {
                            patternPlayers.push_back (
                                std::make_unique<PatternPlayer> (this, page, 1, t, held.velocity, nextPlayerSeed()));
                            held.player = patternPlayers.back().get();
                            held.player->addInputNote (note, 127);
                        }
                    }
                    else if (mode == 2)
                    {
                        auto* sequencePlayer = findSequencePlayer();
                        if (sequencePlayer == nullptr)
                        {
                            patternPlayers.push_back (
                                std::make_unique<PatternPlayer> (this, page, 2, t, held.velocity, nextPlayerSeed()));
                            sequencePlayer = patternPlayers.back().get();
                        }
                        held.player = sequencePlayer;
                        // Unlike the other modes, the sequence player receives the note's own
                        // velocity.
                        sequencePlayer->addInputNote (note, held.velocity);
                    }
                }
                recomputeInputsWithoutPlayer();
            }
        }

        // On the block's last tick all inputs are released and sequence players marked finished,
        // so removeFinishedPlayers in the call below removes them and flushes their notes.
        if (h + step >= numSamples)
        {
            releaseAllTriggeredPatterns();
            finishSequencePlayers();
        }
        processPageEngineTick (t, output, samplePos);
        // Ticks before busyFrom may then be skipped when they carry no input and are not the
        // block's last.
        busyFrom = firstBusyTickFrom (t + 1);
    }

    sampleCounter += numSamples;
    input.clear();
    return true;
}

//==============================================================================
void PluginModel::removeFinishedPlayers (std::vector<PlayerOutput>& events)
{
    for (auto it = patternPlayers.begin(); it != patternPlayers.end();)
    {
        auto& player = *it;
        // Sequence players end once marked finished, the others once they hold no input notes.
        const bool finished = player->getMode() == 2 ? player->isFinished() : player->hasNoInputNotes();
        if (! finished)
        {
            ++it;
            continue;
        }
        // Flushed notes join this tick's events and are sorted with the rest in
        // processPageEngineTick.
        player->flushNotes (0.0, events);
        // Notes the player stopped tracking (a stop of the non-chord notes left them sounding) end with it.
        for (const auto& [key, scheduled] : scheduledNotes)
        {
            if (scheduled.player != player.get())
                continue;
            auto off = juce::MidiMessage::noteOff (key.first, key.second, (juce::uint8)0);
            off.setTimeStamp (-1.0);
            // The scheduledNotes entry stays until processPageEngineTick matches this off against
            // it.
            events.push_back ({ player.get(), scheduled.patternId, off });
        }
        for (auto& [note, held] : heldInputs)
        {
            if (held.player == player.get())
            {
                // The freed note gets a new player on the next full tick.
                held.player = nullptr;
                inputsWithoutPlayer = true;
            }
        }
        // The records pushed above keep this player's pointer, which processPageEngineTick only
        // compares with scheduledNotes entries.
        it = patternPlayers.erase (it);
    }
}

// Returns the first tick that needs full processing: nextTick means the very next one, the int64
// maximum means none until input arrives.
juce::int64 PluginModel::firstBusyTickFrom (juce::int64 nextTick) const
{
    // Unassigned inputs and held-back note-ons are only handled in a full tick.
    if (inputsWithoutPlayer || ! pendingNotes.empty())
        return nextTick;
    bool sequencePlayerLive = false;
    auto busyFrom = std::numeric_limits<juce::int64>::max();
    for (const auto& player : patternPlayers)
    {
        const bool ends = player->getMode() == 2 ? player->isFinished() : player->hasNoInputNotes();
        // A player that is due for removal must be removed on the next tick.
        if (ends)
            return nextTick;
        sequencePlayerLive = sequencePlayerLive || player->getMode() == 2;
        busyFrom = juce::jmin (busyFrom, player->firstBusyTickFrom (nextTick));
    }
    // A page that plays its patterns as one sequence starts a player on the first tick without one.
    if (! sequencePlayerLive)
        if (auto* page = getCurrentPage(); page != nullptr && page->getPatternTriggerType() == 2)
            return nextTick;
    // With no players, on a page of another trigger type, this stays the int64 maximum.
    return busyFrom;
}

void PluginModel::processPageEngineTick (juce::int64 tick, juce::MidiBuffer* output, int samplePos)
{
    if (midiFileRecorder->isRecording())
        midiFileRecorder->setPosition (tick, &pageTransport);
    // Note-ons held back on the last full tick go out first, at this tick's position.
    flushHeldNotes (output, samplePos);

    tickEvents.clear();
    // Removed players' final notes are collected before the live players tick, so their offs are
    // sorted together with this tick's new notes.
    removeFinishedPlayers (tickEvents);
    if (tick >= 0)
        for (auto& player : patternPlayers)
            player->tick (tick, tickEvents);
    if (tickEvents.empty())
        return;

    auto& offs = tickOffs;
    auto& ons = tickOns;
    auto& started = tickStarted;
    auto& startedAndStopped = tickStartedAndStopped;
    offs.clear();
    ons.clear();
    started.clear();
    startedAndStopped.clear();
    auto contains = [] (const std::vector<NoteKey>& keys, const NoteKey& key)
    { return std::find (keys.begin(), keys.end(), key) != keys.end(); };

    // Note-ons are handled first, keyed by channel and note number, so two patterns on one channel
    // share a key.
    for (const auto& record : tickEvents)
    {
        if (! isSoundingNoteOn (record.message))
            continue;
        const NoteKey key{ channelOfPattern (record.patternId), record.message.getNoteNumber() };
        if (! contains (started, key))
            started.push_back (key);
        // Retriggering a sounding note sends an off before the new on; that off carries the on's
        // timestamp.
        if (scheduledNotes.erase (key) > 0)
            offs.push_back ({ key, record.message });
        // The newest owner takes over the key, and only its note-off can end it later.
        scheduledNotes[key] = { record.player, record.patternId };
        // Only the last on per key in this tick is kept.
        ons.erase (std::remove_if (ons.begin(), ons.end(), [&] (const TickNote& s) { return s.key == key; }), ons.end());
        ons.push_back ({ key, record.message });
    }
    for (const auto& record : tickEvents)
    {
        if (! isNoteOff (record.message))
            continue;
        const NoteKey key{ channelOfPattern (record.patternId), record.message.getNoteNumber() };
        // A note started and stopped within this tick keeps sounding: its on goes out on the next
        // full tick, e.g. an on and off for channel 1 note 60 here leave 60 in pendingNotes.
        if (contains (started, key))
        {
            if (! contains (startedAndStopped, key))
                startedAndStopped.push_back (key);
            continue;
        }
        const auto it = scheduledNotes.find (key);
        // An off from any other player or pattern than the key's owner is dropped, so one pattern
        // cannot cut another's note.
        if (it == scheduledNotes.end() || it->second.player != record.player || it->second.patternId != record.patternId)
            continue;
        scheduledNotes.erase (it);
        ons.erase (std::remove_if (ons.begin(), ons.end(), [&] (const TickNote& s) { return s.key == key; }), ons.end());
        bool already = false;
        for (const auto& s : offs)
            already = already || s.key == key;
        if (! already)
            offs.push_back ({ key, record.message });
    }

    const bool recording = midiFileRecorder->isRecording();
    // All offs precede all ons at the same sample position, so a retriggered note is ended before
    // it restarts.
    for (const auto& s : offs)
    {
        if (output != nullptr)
            output->addEvent (juce::MidiMessage::noteOff (s.key.first, s.key.second, (juce::uint8)0), samplePos);
        if (recording)
            midiFileRecorder->recordNoteOff (s.key.first, s.key.second, s.message.getTimeStamp());
    }
    for (const auto& s : ons)
    {
        const int velocity = s.message.getVelocity();
        if (contains (startedAndStopped, s.key))
            pendingNotes[s.key] = velocity;
        else if (output != nullptr)
            output->addEvent (juce::MidiMessage::noteOn (s.key.first, s.key.second, (juce::uint8)velocity), samplePos);
        if (recording)
            midiFileRecorder->recordNoteOn (s.key.first, s.key.second, velocity, s.message.getTimeStamp());
    }
}

void PluginModel::flushHeldNotes (juce::MidiBuffer* output, int samplePos)
{
    if (pendingNotes.empty())
        return;
    if (output != nullptr)
        for (const auto& [key, velocity] : pendingNotes)
        {
            // The note-on is built byte by byte: channel 1..16 becomes status 0x90..0x9F, the note
            // is masked to 7 bits and the velocity capped at 127.
            const auto status = (juce::uint8) (0x90 | juce::jlimit (0, 15, key.first - 1));
            const auto data1 = (juce::uint8) (key.second & 0x7F);
            const auto data2 = (juce::uint8)juce::jmin (127, velocity & 0xFF);
            output->addEvent (juce::MidiMessage (status, data1, data2), samplePos);
        }
    // Cleared also without an output, so a take render drops them.
    pendingNotes.clear();
}

//==============================================================================
void PluginModel::setTakeName (const juce::String& name)
{
    midiFileRecorder->setExportName (name);
}

void PluginModel::addTakeEndMarkers (int endTick)
{
    midiFileRecorder->addEndMarkers (endTick);
}

std::shared_ptr<const juce::MidiFile> PluginModel::getTake() const
{
    // The recorder's shared file is handed out as it is; otherwise a copy of its MIDI file is
    // wrapped in a new shared object.
    if (auto take = midiFileRecorder->getSharedMidiFile())
        return take;
    return std::make_shared<const juce::MidiFile> (midiFileRecorder->getMidiFile());
}
