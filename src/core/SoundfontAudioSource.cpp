#include "core/SoundfontAudioSource.h"

#include <fluidsynth.h>

#include <algorithm>
#include <condition_variable>

namespace
{
// Everything is played on FluidSynth's second channel, whatever the message's own channel.
constexpr int fluidChannel = 1;
constexpr int scratchSamples = 4096;

/** FluidSynth queues changes (polyphony, sample rate, resets) and carries them out, some
    with allocations, at its next render. Rendering a little here, off the audio thread,
    gets them done before the audio thread sees the synthesiser. */
void applyQueuedChanges (fluid_synth_t* synth)
{
    float left[128], right[128];
    fluid_synth_write_float (synth, 128, left, 0, 1, right, 0, 1);
}

void setSynthSampleRate (fluid_synth_t* synth, double rate)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    fluid_synth_set_sample_rate (synth, static_cast<float> (rate));
#pragma GCC diagnostic pop
}
} // namespace

struct SoundfontAudioSource::Synth
{
    Synth()
        : settings (makeSettings()),
          synth (settings != nullptr ? new_fluid_synth (settings) : nullptr)
    {
    }

    static fluid_settings_t* makeSettings()
    {
        auto* s = new_fluid_settings();
        // FluidSynth renders its reverb and chorus inside an OpenMP parallel region, which
        // allocates and frees on the rendering thread at every block: the preview goes without them.
        if (s != nullptr)
        {
            fluid_settings_setint (s, "synth.reverb.active", 0);
            fluid_settings_setint (s, "synth.chorus.active", 0);
            // One thread at a time touches a synthesiser (see the class notes): FluidSynth's own
            // API lock would only cost the audio thread a mutex per event and per block.
            fluid_settings_setint (s, "synth.threadsafe-api", 0);
        }
        return s;
    }

    ~Synth()
    {
        if (synth != nullptr)
            delete_fluid_synth (synth);
        if (settings != nullptr)
            delete_fluid_settings (settings);
    }

    // Keeps the decoded samples this synthesiser plays; released after it.
    SharedSoundFonts::Holder shared;
    fluid_settings_t* settings;
    fluid_synth_t* synth;

    JUCE_DECLARE_NON_COPYABLE (Synth)
};

/** What a source and the background loads it asked for share. A load reaches into its source only
    with `reach` held and while `source` is set; the source clears it as it goes. */
struct SoundfontAudioSource::LoadLink
{
    std::mutex reach; // taken before the source's loaderLock, never after it
    SoundfontAudioSource* source = nullptr;

    std::mutex countLock; // taken with no other lock
    std::condition_variable ended;
    int unfinished = 0; // loads queued or running
};

SoundfontAudioSource::SoundfontAudioSource()
    : link (std::make_shared<LoadLink>())
{
    link->source = this;
    scratch.setSize (1, scratchSamples);
}

SoundfontAudioSource::~SoundfontAudioSource()
{
    // A load that is reading its file ends on its own and drops what it made.
    abandonBackgroundLoads();

    // Every synthesiser, current or pending, lives in the table.
    const std::lock_guard<std::mutex> guard (loaderLock);
    pending.store (nullptr);
    current = nullptr;
    synthsByPath.clear();
}

void SoundfontAudioSource::settleHandOver()
{
    // Take back a synthesiser the audio thread has not picked up yet. If it has picked it
    // up, the exchange below finds the slot empty and the audio thread renders `published`.
    if (pending.exchange (nullptr, std::memory_order_acq_rel) == nullptr && published != nullptr)
        heldByAudio = published;
    published = nullptr;
}

bool SoundfontAudioSource::loadSoundFont (const juce::String& path, juce::String* error)
{
    const std::lock_guard<std::mutex> guard (loaderLock);

    // The path a background load is reading counts as current already.
    if (path.isNotEmpty() && path == currentPath)
        return true;

    // Another path: a background load still reading loses, and what it replaced is current again.
    ++latestRequest;
    if (backgroundPath.isNotEmpty())
    {
        currentPath = pathBeforeLoad;
        backgroundPath.clear();
    }

    if (! SharedSoundFonts::isPresentFile (path, error))
        return false;

    Synth* target = nullptr;
    bool fresh = false;

    if (const auto found = synthsByPath.find (path); found != synthsByPath.end())
    {
        target = found->second.get();
    }
    else
    {
        juce::String reason;
        auto made = makeSynth (path, polyphony, {}, reason);
        if (made == nullptr)
        {
            if (error != nullptr)
                *error = reason;
            return false;
        }
        target = adopt (path, std::move (made));
        fresh = true;
    }

    makeCurrent (*target, fresh);
    currentPath = path;
    return true;
}

std::unique_ptr<SoundfontAudioSource::Synth> SoundfontAudioSource::makeSynth (const juce::String& path, int voices,
                                                                              SharedSoundFonts::Holder held, juce::String& error)
{
    // The process's SoundFont first: it decodes the samples once (here, when no one holds them yet).
    if (held == nullptr)
        held = SharedSoundFonts::hold (path, &error);
    if (held == nullptr)
        return {};

    auto made = std::make_unique<Synth>();
    if (made->synth == nullptr)
    {
        error = "The SoundFont synthesiser couldn't be created.";
        return {};
    }
    made->shared = std::move (held);

    fluid_synth_set_polyphony (made->synth, voices);
    if (SharedSoundFonts::loadInto (made->synth, path) == FLUID_FAILED)
    {
        error = SharedSoundFonts::describeLoadFailure (path);
        return {}; // `made` goes with its settings
    }
    fluid_synth_set_gain (made->synth, 1.0f);
    return made;
}

SoundfontAudioSource::Synth* SoundfontAudioSource::adopt (const juce::String& path, std::unique_ptr<Synth> made)
{
    if (sampleRate > 0.0)
        setSynthSampleRate (made->synth, sampleRate);
    applyQueuedChanges (made->synth);
    // try_emplace leaves `made` alone when the path is there already (it is dropped then).
    return synthsByPath.try_emplace (path, std::move (made)).first->second.get();
}

void SoundfontAudioSource::makeCurrent (Synth& target, bool fresh)
{
    settleHandOver();

    if (&target != heldByAudio)
    {
        // A synthesiser left earlier may still hold voices: it starts clean.
        if (! fresh)
        {
            fluid_synth_system_reset (target.synth);
            applyQueuedChanges (target.synth);
        }

        published = &target;
        pending.store (&target, std::memory_order_release);
    }
}

void SoundfontAudioSource::loadSoundFontInBackground (const juce::String& path, LoadFailure onFailure)
{
    const std::lock_guard<std::mutex> guard (loaderLock);
    if (path.isNotEmpty() && path == currentPath)
        return;

    // Another path: a background load still reading loses, and what it replaced is current again.
    const auto request = ++latestRequest;
    if (backgroundPath.isNotEmpty())
    {
        currentPath = pathBeforeLoad;
        backgroundPath.clear();
    }

    if (const auto found = synthsByPath.find (path); found != synthsByPath.end())
    {
        makeCurrent (*found->second, false);
        currentPath = path;
        return;
    }

    // A SoundFont the process holds loaded: this source's own load decodes nothing and is made
    // at once, without a thread.
    if (auto held = SharedSoundFonts::findLoaded (path))
    {
        juce::String error;
        auto made = makeSynth (path, polyphony, std::move (held), error);
        if (made == nullptr)
        {
            if (onFailure)
                onFailure (error);
            return;
        }
        makeCurrent (*adopt (path, std::move (made)), true);
        currentPath = path;
        return;
    }

    pathBeforeLoad = currentPath;
    backgroundPath = path;
    currentPath = path;
    {
        const std::lock_guard<std::mutex> count (link->countLock);
        ++link->unfinished;
    }
    SharedSoundFonts::queueLoad ([sharedLink = link, path, request, voices = polyphony, report = std::move (onFailure)]
                                 { runBackgroundLoad (*sharedLink, path, request, voices, report); });
}

void SoundfontAudioSource::runBackgroundLoad (LoadLink& link, const juce::String& path, juce::uint32 request, int voices,
                                              const LoadFailure& onFailure)
{
    std::unique_ptr<Synth> made;
    bool wanted = false;
    {
        const std::lock_guard<std::mutex> guard (link.reach);
        wanted = link.source != nullptr && link.source->isLatestRequest (request);
    }

    if (wanted)
    {
        // FluidSynth reads the file with no lock of the source's held.
        juce::String error;
        made = makeSynth (path, voices, {}, error);

        const std::lock_guard<std::mutex> guard (link.reach);
        if (link.source != nullptr)
            link.source->finishBackgroundRequest (path, request, made, error, onFailure);
    }

    // What nobody took goes here, off every lock, before the load counts as ended.
    made.reset();
    const std::lock_guard<std::mutex> count (link.countLock);
    --link.unfinished;
    link.ended.notify_all();
}

bool SoundfontAudioSource::isLatestRequest (juce::uint32 request) const
{
    const std::lock_guard<std::mutex> guard (loaderLock);
    return request == latestRequest;
}

void SoundfontAudioSource::finishBackgroundRequest (const juce::String& path, juce::uint32 request, std::unique_ptr<Synth>& made,
                                                    const juce::String& error, const LoadFailure& onFailure)
{
    const std::lock_guard<std::mutex> guard (loaderLock);
    if (request != latestRequest)
        return;
    backgroundPath.clear();

    if (made == nullptr)
    {
        currentPath = pathBeforeLoad;
        if (onFailure)
            onFailure (error);
        return;
    }

    const bool fresh = synthsByPath.find (path) == synthsByPath.end();
    makeCurrent (*adopt (path, std::move (made)), fresh);
}

bool SoundfontAudioSource::isLoadingInBackground() const
{
    const std::lock_guard<std::mutex> guard (loaderLock);
    return backgroundPath.isNotEmpty();
}

void SoundfontAudioSource::finishBackgroundLoad()
{
    std::unique_lock<std::mutex> count (link->countLock);
    link->ended.wait (count, [this] { return link->unfinished == 0; });
}

void SoundfontAudioSource::abandonBackgroundLoads()
{
    const std::lock_guard<std::mutex> guard (link->reach);
    link->source = nullptr;
}

void SoundfontAudioSource::setGain (float newGain)
{
    gain.store (std::isfinite (newGain) ? juce::jlimit (0.0f, 10.0f, newGain) : 1.0f, std::memory_order_relaxed);
}

juce::String SoundfontAudioSource::getCurrentPath() const
{
    const std::lock_guard<std::mutex> guard (loaderLock);
    return currentPath;
}

int SoundfontAudioSource::getNumLoadedSoundFonts() const
{
    const std::lock_guard<std::mutex> guard (loaderLock);
    return static_cast<int> (synthsByPath.size());
}

void SoundfontAudioSource::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    // A host prepares before it renders: a SoundFont still loading in the background is there
    // for the first block then, also in an offline render that starts right away.
    finishBackgroundLoad();

    const std::lock_guard<std::mutex> guard (loaderLock);

    // The host prepares while no block is rendered: the scratch buffer may grow here.
    scratch.setSize (1, std::max (scratchSamples, samplesPerBlockExpected), false, false, true);

    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate))
        return;

    sampleRate = newSampleRate;
    for (auto& [path, synth] : synthsByPath)
    {
        setSynthSampleRate (synth->synth, sampleRate);
        applyQueuedChanges (synth->synth);
    }
}

void SoundfontAudioSource::releaseResources()
{
    const std::lock_guard<std::mutex> guard (loaderLock);
    for (auto& [path, synth] : synthsByPath)
    {
        fluid_synth_system_reset (synth->synth);
        applyQueuedChanges (synth->synth);
    }
}

void SoundfontAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    info.clearActiveBufferRegion();
    renderNextBlock (*info.buffer, {}, info.startSample, info.numSamples);
}

void SoundfontAudioSource::pickUpPendingSynth() noexcept
{
    if (pending.load (std::memory_order_relaxed) != nullptr)
        if (auto* next = pending.exchange (nullptr, std::memory_order_acq_rel))
            current = next;
}

void SoundfontAudioSource::renderNextBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& events, int startSample,
                                            int numSamples)
{
    pickUpPendingSynth();
    if (current == nullptr)
        return;

    startSample = juce::jlimit (0, buffer.getNumSamples(), startSample);
    const auto end = startSample + juce::jlimit (0, buffer.getNumSamples() - startSample, numSamples);

    auto position = startSample;
    for (const auto meta : events)
    {
        const auto at = juce::jlimit (startSample, end, meta.samplePosition);
        if (at > position)
        {
            renderRange (*current, buffer, position, at - position);
            position = at;
        }
        handleMidiEvent (*current, meta.data, meta.numBytes);
    }

    if (end > position)
        renderRange (*current, buffer, position, end - position);

    const auto g = gain.load (std::memory_order_relaxed);
    if (g != 1.0f)
        for (int channel = 0; channel < std::min (2, buffer.getNumChannels()); ++channel)
            buffer.applyGain (channel, startSample, end - startSample, g);
}

void SoundfontAudioSource::silence() noexcept
{
    // The one that sounded; one still pending was made or reset clean by its loader.
    if (current != nullptr)
        fluid_synth_all_sounds_off (current->synth, -1);
}

void SoundfontAudioSource::renderRange (Synth& synth, juce::AudioBuffer<float>& buffer, int start, int length) noexcept
{
    const auto channels = buffer.getNumChannels();
    if (channels == 0 || length <= 0)
        return;

    if (channels >= 2)
    {
        fluid_synth_write_float (synth.synth, length, buffer.getWritePointer (0), start, 1, buffer.getWritePointer (1), start, 1);
        return;
    }

    // One channel: the right side goes to the scratch buffer, then the two are summed at half level.
    auto* left = buffer.getWritePointer (0);
    auto* right = scratch.getWritePointer (0);
    const auto chunk = scratch.getNumSamples();
    for (int done = 0; done < length;)
    {
        const auto n = std::min (chunk, length - done);
        fluid_synth_write_float (synth.synth, n, left, start + done, 1, right, 0, 1);
        for (int i = 0; i < n; ++i)
            left[start + done + i] = 0.5f * (left[start + done + i] + right[i]);
        done += n;
    }
}

void SoundfontAudioSource::handleMidiEvent (Synth& synth, const juce::uint8* data, int size) noexcept
{
    if (size < 2)
        return;

    const auto status = data[0];
    // System messages and anything on MIDI channel 16 are not played.
    if (status < 0x80 || status >= 0xF0 || (status & 0x0F) == 15)
        return;

    const int d1 = data[1] & 0x7F;
    const int d2 = size > 2 ? (data[2] & 0x7F) : 0;

    switch (status & 0xF0)
    {
        case 0x90:
            if (size < 3)
                break;
            if (d2 > 0)
                fluid_synth_noteon (synth.synth, fluidChannel, d1, d2);
            else
                fluid_synth_noteoff (synth.synth, fluidChannel, d1);
            break;
        case 0x80:
            fluid_synth_noteoff (synth.synth, fluidChannel, d1);
            break;
        case 0xB0:
            if (size >= 3)
                fluid_synth_cc (synth.synth, fluidChannel, d1, d2);
            break;
        case 0xE0:
            if (size >= 3)
                fluid_synth_pitch_bend (synth.synth, fluidChannel, d1 | (d2 << 7));
            break;
        case 0xD0:
            fluid_synth_channel_pressure (synth.synth, fluidChannel, d1);
            break;
        default:
            break;
    }
}
