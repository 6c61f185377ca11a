#include "core/SynthAudioSource.h"

#include "base/RegularFile.h"
#include "base/TextUtilities.h"
#include "base/UserFolders.h"
#include "core/SineWaveVoice.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

namespace
{
constexpr double filterThreshold = 20.0;

juce::File soundsFolderIn (bool commonDocuments)
{
    return userDataFolder ("Corvalis", commonDocuments).getChildFile ("data").getChildFile ("sounds");
}

} // namespace

SynthAudioSource::SynthAudioSource()
    : SynthAudioSource (soundsFolderIn (false), soundsFolderIn (true))
{
}

SynthAudioSource::SynthAudioSource (const juce::File& userFolder, const juce::File& commonFolder)
    : userSoundsFolder (userFolder),
      commonSoundsFolder (commonFolder)
{
    queue.ensureSize (queueCapacityBytes);
    soundNames = scanSoundNames (userSoundsFolder, commonSoundsFolder);
    switchSoundOff();
}

SynthAudioSource::~SynthAudioSource()
{
    // A background load reports a failure into this object: from here on it reports nothing (and
    // it is not waited for).
    soundFontSource.abandonBackgroundLoads();
}

juce::StringArray SynthAudioSource::scanSoundNames (const juce::File& firstFolder, const juce::File& secondFolder)
{
    juce::StringArray names;
    for (const auto& folder : { firstFolder, secondFolder })
    {
        if (! folder.isDirectory())
            continue;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*.sf2;*.sf3", juce::File::findFiles))
        {
            auto name = entry.getFile().getFileNameWithoutExtension();
            if (name.endsWithChar ('_'))
                name = name.dropLastCharacters (1);
            names.addIfNotAlreadyThere (name);
        }
    }
    names.sort (false);
    return names;
}

juce::StringArray SynthAudioSource::getSoundNames() const
{
    const juce::ScopedLock sl (controlLock);
    return soundNames.isEmpty() ? scanSoundNames (userSoundsFolder, commonSoundsFolder) : soundNames;
}

void SynthAudioSource::rescanSoundNames (bool loadInBackground)
{
    const juce::ScopedLock sl (controlLock);
    soundNames = scanSoundNames (userSoundsFolder, commonSoundsFolder);

    if (wantsSoundFont && getSoundType() != soundFontSound && ! soundNames.isEmpty())
        findPreviewSoundFontLocked (loadInBackground);
}

void SynthAudioSource::setSoundType (int type)
{
    const juce::ScopedLock sl (controlLock);
    if (type == 1)
        type = soundFontSound;

    switch (type)
    {
        case soundOff:
            wantsSoundFont = false;
            switchSoundOff();
            break;
        case sineSound:
            wantsSoundFont = false;
            useSineSoundLocked();
            break;
        case soundFontSound:
            wantsSoundFont = true;
            if (soundNames.isEmpty())
                useSineSoundLocked();
            else
                findPreviewSoundFontLocked();
            break;
        default:
            break;
    }
}

void SynthAudioSource::setSoundName (const juce::String& name)
{
    const juce::ScopedLock sl (controlLock);
    soundName = name;
    soundGain.store (1.0f, std::memory_order_relaxed);

    // Also while the sine stands in for a SoundFont that was missing or broken.
    if (getSoundType() == soundFontSound || wantsSoundFont)
        findPreviewSoundFontLocked();
}

juce::String SynthAudioSource::getSoundName() const
{
    const juce::ScopedLock sl (controlLock);
    return soundName;
}

void SynthAudioSource::selectSoundFontInBackground()
{
    const juce::ScopedLock sl (controlLock);
    wantsSoundFont = true;
    if (soundNames.isEmpty())
        useSineSoundLocked();
    else
        findPreviewSoundFontLocked (true);
}

void SynthAudioSource::selectSoundFontAfterRescan()
{
    const juce::ScopedLock sl (controlLock);
    wantsSoundFont = true;
    useSineSoundLocked();
}

juce::String SynthAudioSource::getLastError() const
{
    const juce::ScopedLock sl (errorLock);
    return lastError;
}

void SynthAudioSource::setLastError (const juce::String& error)
{
    const juce::ScopedLock sl (errorLock);
    lastError = error;
}

juce::File SynthAudioSource::findSoundFontFile (const juce::String& name) const
{
    for (const auto& folder : { commonSoundsFolder, userSoundsFolder })
        for (const auto* suffix : { ".sf2", "_.sf2", ".sf3", "_.sf3" })
        {
            const auto candidate = folder.getChildFile (name + suffix);
            if (isRegularFile (candidate))
                return candidate;
        }
    return {};
}

bool SynthAudioSource::findPreviewSoundFont()
{
    const juce::ScopedLock sl (controlLock);
    return findPreviewSoundFontLocked();
}

bool SynthAudioSource::findPreviewSoundFontLocked (bool inBackground)
{
    // A name that is empty or leads out of the sound folder finds nothing.
    auto file = soundName.isNotEmpty() && ! soundName.containsAnyOf ("/\\") ? findSoundFontFile (soundName) : juce::File();

    if (file == juce::File())
    {
        for (const auto* suffix : { ".sf2", "_.sf2", ".sf3", "_.sf3" })
        {
            const auto candidate = userSoundsFolder.getChildFile (juce::String (defaultSoundName) + suffix);
            if (isRegularFile (candidate))
            {
                file = candidate;
                soundName = defaultSoundName;
                break;
            }
        }
    }

    if (file == juce::File())
    {
        useSineSoundLocked();
        return false;
    }

    if (! inBackground)
    {
        juce::String error;
        if (! soundFontSource.loadSoundFont (file.getFullPathName(), &error))
        {
            setLastError (error);
            useSineSoundLocked();
            return false;
        }
    }
    setLastError ({});

    soundFontSource.setGain (static_cast<float> (readGainFile (gainFileFor (file), 1.0)));

    soundType.store (soundFontSound, std::memory_order_release);
    updateGainTarget();
    muted.store (false, std::memory_order_release);
    sendActionMessage ("synthChange");

    if (inBackground)
    {
        // Selected before the load starts, so that a failure finds it selected. The report runs on
        // the loading thread under the SoundFont source's lock: atomics and the error only. A
        // choice made meanwhile (another sound, sine, off) is left as it is.
        soundFontSource.loadSoundFontInBackground (file.getFullPathName(),
                                                   [this] (const juce::String& error)
                                                   {
                                                       setLastError (error);
                                                       auto expected = static_cast<int> (soundFontSound);
                                                       if (! soundType.compare_exchange_strong (expected, sineSound))
                                                           return;
                                                       sineNotesToStop.store (true, std::memory_order_release);
                                                       muted.store (false, std::memory_order_release);
                                                       sendActionMessage ("synthChange");
                                                   });
    }
    return true;
}

juce::File SynthAudioSource::gainFileFor (const juce::File& soundFont)
{
    const auto name = soundFont.getFileName().replace (".sf2", "gain.txt").replace (".sf3", "gain.txt");
    return soundFont.getSiblingFile (name);
}

double SynthAudioSource::readGainFile (const juce::File& file, double defaultValue)
{
    // A number needs only a few bytes: whatever size the file has, its start is enough. Only a
    // regular file is opened (a FIFO of that name would wait for a writer).
    const auto bytes = readRegularFileStart (file, maxGainFileBytes);
    if (! bytes)
        return defaultValue;
    return parseGainText (bytes->getData(), bytes->getSize(), defaultValue);
}

double SynthAudioSource::parseGainText (const void* data, size_t size, double defaultValue)
{
    size = std::min (size, static_cast<size_t> (maxGainFileBytes));

    // Checked as UTF-8 before a text is made of the bytes; a byte-order mark is no part of it.
    const auto* bytes = static_cast<const char*> (data);
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }
    return parseGainText (textFromUtf8Bytes (bytes, size), defaultValue);
}

double SynthAudioSource::parseGainText (const juce::String& fileText, double defaultValue)
{
    const auto text = fileText.removeCharacters ("\n").trim();

    // The leading decimal number, copied out with at most three exponent digits, so that no
    // text makes the conversion overflow.
    juce::String number;
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        number << *p++;
    bool digits = false;
    for (; p.isDigit(); ++p, digits = true)
        number << *p;
    if (*p == '.')
        for (number << *p++; p.isDigit(); ++p, digits = true)
            number << *p;
    if (! digits)
        return defaultValue;

    if (*p == 'e' || *p == 'E')
    {
        auto q = p + 1;
        juce::String sign;
        if (*q == '+' || *q == '-')
            sign << *q++;
        juce::String exponent;
        bool exponentDigits = false;
        for (; q.isDigit(); ++q, exponentDigits = true)
            if (*q != '0' || exponent.isNotEmpty())
                exponent << *q;
        if (exponentDigits)
            number << "e" << sign
                   << (exponent.length() > 3 ? juce::String ("999")
                       : exponent.isEmpty()  ? juce::String ("0")
                                             : exponent);
    }

    const auto value = number.getDoubleValue();
    return std::isfinite (value) ? value : defaultValue;
}

void SynthAudioSource::useSineSound()
{
    const juce::ScopedLock sl (controlLock);
    useSineSoundLocked();
}

void SynthAudioSource::useSineSoundLocked()
{
    // The audio thread stops every sine note, without tail-off, before it renders the next block.
    sineNotesToStop.store (true, std::memory_order_release);
    soundType.store (sineSound, std::memory_order_release);
    muted.store (false, std::memory_order_release);
    sendActionMessage ("synthChange");
}

void SynthAudioSource::switchSoundOff()
{
    soundType.store (soundOff, std::memory_order_release);
    muted.store (true, std::memory_order_release);
    sendActionMessage ("synthChange");
}

void SynthAudioSource::setOutputGain (float gain)
{
    outputGain.store (gain, std::memory_order_relaxed);
    updateGainTarget();
}

void SynthAudioSource::setSoundGain (float gain)
{
    soundGain.store (gain, std::memory_order_relaxed);
    updateGainTarget();
}

void SynthAudioSource::updateGainTarget()
{
    const auto target = outputGain.load (std::memory_order_relaxed) * soundGain.load (std::memory_order_relaxed);
    gainTarget.store (std::isfinite (target) ? target : 0.0f, std::memory_order_relaxed);
}

void SynthAudioSource::setHighPass (double frequency, double q)
{
    highPassFrequency.store (frequency, std::memory_order_relaxed);
    highPassQ.store (q, std::memory_order_relaxed);
}

void SynthAudioSource::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    queue.clear();
    filterState = {};

    if (newSampleRate > 0.0 && std::isfinite (newSampleRate) && newSampleRate != sampleRate)
    {
        // Notes started at another rate would sound at other pitches.
        sampleRate = newSampleRate;
        for (auto& voice : sineVoices)
        {
            voice.stopNote (false);
            voice.setSampleRate (sampleRate);
        }
    }
    updateFilter();

    soundFontSource.prepareToPlay (samplesPerBlockExpected, newSampleRate);
}

void SynthAudioSource::releaseResources()
{
    soundFontSource.releaseResources();
}

void SynthAudioSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    if (info.buffer != nullptr)
        renderBlock (*info.buffer, info.startSample, info.numSamples);
}

void SynthAudioSource::addMessageToQueue (const juce::MidiMessage& message, int samplePosition)
{
    const auto size = message.getRawDataSize();
    // Each event costs its bytes plus a sample position and a length.
    if (queue.data.size() + size + static_cast<int> (sizeof (juce::int32) + sizeof (juce::uint16)) > queueCapacityBytes)
        return;
    queue.addEvent (message, std::max (0, samplePosition));
}

void SynthAudioSource::renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    startSample = juce::jlimit (0, buffer.getNumSamples(), startSample);
    numSamples = juce::jlimit (0, buffer.getNumSamples() - startSample, numSamples);
    buffer.clear (startSample, numSamples);

    if (sineNotesToStop.exchange (false, std::memory_order_acq_rel))
        stopSineNotes (0, -1, false);

    const auto muteNow = muted.load (std::memory_order_acquire);
    const auto type = muteNow ? static_cast<int> (soundOff) : soundType.load (std::memory_order_acquire);

    // A sound left behind is silenced: the note-offs of its notes go elsewhere from now on. The
    // filter starts afresh too, or what it held of the old sound would click in the new one.
    if (type != renderedSound)
    {
        if (renderedSound == soundFontSound)
            soundFontSource.silence();
        else if (renderedSound == sineSound)
            stopSineNotes (0, -1, false);
        renderedSound = type;
        filterState = {};
    }

    if (type == soundOff || numSamples == 0)
    {
        queue.clear();
        return;
    }

    if (type == soundFontSound)
        soundFontSource.renderNextBlock (buffer, queue, startSample, numSamples);
    else if (type == sineSound)
        renderSine (buffer, startSample, numSamples);
    queue.clear();

    updateFilter();
    if (filterActive)
        applyFilter (buffer, startSample, numSamples);

    const auto gain = gainTarget.load (std::memory_order_relaxed);
    if (gain != 1.0f)
        buffer.applyGain (startSample, numSamples, gain);
}

void SynthAudioSource::renderSine (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    // Every message takes effect at its own sample; those outside the range at its edges.
    const auto end = startSample + numSamples;
    auto position = startSample;
    for (const auto meta : queue)
    {
        const auto at = juce::jlimit (startSample, end, meta.samplePosition);
        if (at > position)
        {
            for (auto& voice : sineVoices)
                voice.renderNextBlock (buffer, position, at - position);
            position = at;
        }
        handleSineEvent (meta.data, meta.numBytes);
    }
    if (end > position)
        for (auto& voice : sineVoices)
            voice.renderNextBlock (buffer, position, end - position);
}

void SynthAudioSource::handleSineEvent (const juce::uint8* data, int size) noexcept
{
    if (size < 3 || data[0] < 0x80 || data[0] >= 0xF0)
        return;

    const auto channel = (data[0] & 0x0F) + 1;
    const auto type = data[0] & 0xF0;
    const auto note = data[1] & 0x7F;
    const auto value = data[2] & 0x7F;

    if (type == 0x90 && value > 0)
        startSineNote (channel, note, static_cast<float> (value) / 127.0f);
    else if (type == 0x80 || type == 0x90)
        stopSineNotes (channel, note, true);
    else if (type == 0xB0 && (note == 120 || note == 123)) // all sound off, all notes off
        stopSineNotes (channel, -1, true);
}

void SynthAudioSource::startSineNote (int channel, int note, float velocity) noexcept
{
    // The same note again: the sounding one fades out, a new voice starts.
    stopSineNotes (channel, note, true);

    // A silent voice; else the oldest released one; else the oldest that is neither the lowest
    // nor the highest note held, so that a melody's outer voices keep sounding.
    SineWaveVoice* chosen = nullptr;
    auto older = [] (const SineWaveVoice* a, const SineWaveVoice& b) { return a == nullptr || b.getOrder() < a->getOrder(); };
    for (auto& voice : sineVoices)
        if (! voice.isActive())
        {
            chosen = &voice;
            break;
        }
    if (chosen == nullptr)
        for (auto& voice : sineVoices)
            if (! voice.isHeld() && older (chosen, voice))
                chosen = &voice;
    if (chosen == nullptr)
    {
        int lowest = 128, highest = -1;
        for (const auto& voice : sineVoices)
        {
            lowest = std::min (lowest, voice.getNote());
            highest = std::max (highest, voice.getNote());
        }
        for (auto& voice : sineVoices)
            if (voice.getNote() != lowest && voice.getNote() != highest && older (chosen, voice))
                chosen = &voice;
        for (auto& voice : sineVoices)
            if (chosen == nullptr && voice.getNote() == highest)
                chosen = &voice;
    }

    chosen->stopNote (false);
    chosen->startNote (channel, note, velocity, ++sineNotesStarted);
}

void SynthAudioSource::stopSineNotes (int channel, int note, bool allowTailOff) noexcept
{
    // Channel 0 stands for every channel, note -1 for every note.
    for (auto& voice : sineVoices)
        if (voice.isActive() && (note < 0 || voice.getNote() == note) && (channel == 0 || voice.getChannel() == channel))
            voice.stopNote (allowTailOff);
}

void SynthAudioSource::updateFilter() noexcept
{
    const auto frequency = highPassFrequency.load (std::memory_order_relaxed);
    const auto q = highPassQ.load (std::memory_order_relaxed);
    if (frequency == filterFrequency && q == filterQ && sampleRate == filterSampleRate)
        return;

    filterFrequency = frequency;
    filterQ = q;
    filterSampleRate = sampleRate;

    // Nothing to compute before the sample rate is known, nor for a cut-off the filter skips.
    filterActive = sampleRate > 0.0 && frequency > filterThreshold && frequency < sampleRate * 0.5 && q > 0.0;
    if (! filterActive)
        return;

    const auto c = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (sampleRate, static_cast<float> (frequency),
                                                                           static_cast<float> (q));
    const auto a0 = c[3];
    coefficients = { c[0] / a0, c[1] / a0, c[2] / a0, c[4] / a0, c[5] / a0 };
}

void SynthAudioSource::applyFilter (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto b0 = coefficients[0], b1 = coefficients[1], b2 = coefficients[2];
    const auto a1 = coefficients[3], a2 = coefficients[4];
    const auto flush = [] (float v) { return std::abs (v) < 1.0e-8f ? 0.0f : v; };
    // The two state values only together: one set to zero alone leaves the other without its
    // counterweight, and the filter rings up instead of dying away (at every block end, which
    // with one-sample blocks is every sample).
    const auto settle = [] (float a, float b) {
        return std::abs (a) < 1.0e-8f && std::abs (b) < 1.0e-8f ? std::array<float, 2>{} : std::array<float, 2>{ a, b };
    };

    const auto runOne = [&] (float* samples, std::array<float, 2>& state)
    {
        auto [s1, s2] = state;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            const auto y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            samples[i] = flush (y);
        }
        state = settle (s1, s2);
    };

    if (buffer.getNumChannels() == 1)
    {
        runOne (buffer.getWritePointer (0, startSample), filterState[0]);
        return;
    }
    if (buffer.getNumChannels() < 2)
        return;

    // Both channels in one pass: two independent recurrences keep the processor busy.
    auto* left = buffer.getWritePointer (0, startSample);
    auto* right = buffer.getWritePointer (1, startSample);
    auto [l1, l2] = filterState[0];
    auto [r1, r2] = filterState[1];
    for (int i = 0; i < numSamples; ++i)
    {
        const auto xl = left[i], xr = right[i];
        const auto yl = b0 * xl + l1;
        const auto yr = b0 * xr + r1;
        l1 = b1 * xl - a1 * yl + l2;
        r1 = b1 * xr - a1 * yr + r2;
        l2 = b2 * xl - a2 * yl;
        r2 = b2 * xr - a2 * yr;
        left[i] = flush (yl);
        right[i] = flush (yr);
    }
    // Keep denormals out of the state.
    filterState[0] = settle (l1, l2);
    filterState[1] = settle (r1, r2);
}
