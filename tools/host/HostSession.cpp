/*
 * Runs a plug-in through a scripted transport and records what it produces. prepare() reads the
 * MIDI and WAV inputs, turns a note list into a temporary loop file, passes developer hooks
 * through environment variables, loads the first plug-in type found at the path, restores any
 * saved state and sizes the buffers. Each processNextBlock() applies the transport events that are
 * due, fills the play head, feeds in the due MIDI and input audio, runs the plug-in, then appends
 * its MIDI to the sent-event log and its audio to the recording. finish() trims the recording,
 * fails if the log dropped messages and writes the requested files. The calls must come in that
 * order, and run() makes them in that order offline.
 */
#include "HostSession.h"
#include "StateWrapping.h"
#include "Vst2Record.h"
#include "Vst3Record.h"

#include <algorithm>
#include <iostream>

namespace
{
juce::MemoryBlock bytesOf (const juce::uint8* data, int size)
{
    // The block gets its own copy of the message bytes, so the event stays valid after the
    // MidiFile it came from is gone.
    return { data, static_cast<size_t> (size) };
}

// Each comma-separated item is NOTE:START:END[:CHANNEL], with times in ticks at 96 a quarter.
// Notes and channels are clamped: "130:0:96:20" becomes note 127 on channel 16 from tick 0 to tick
// 96. Any item with fewer than three or more than four fields fails the whole list.
bool writeLoopFromNotes (const juce::String& list, const juce::File& target, juce::String& error)
{
    juce::MidiMessageSequence track;
    for (const auto& item : juce::StringArray::fromTokens (list, ",", ""))
    {
        const auto fields = juce::StringArray::fromTokens (item.trim(), ":", "");
        if (fields.size() < 3 || fields.size() > 4)
        {
            error = "bad loop note: " + item;
            return false;
        }
        const auto note = juce::jlimit (0, 127, fields[0].getIntValue());
        const auto channel = fields.size() == 4 ? juce::jlimit (1, 16, fields[3].getIntValue()) : 1;
        // Velocity is always 100. The tick numbers are used as given as timestamps, and the file's
        // 96 ticks a quarter gives them their length.
        track.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8)100), fields[1].getDoubleValue());
        track.addEvent (juce::MidiMessage::noteOff (channel, note), fields[2].getDoubleValue());
    }
    track.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    juce::FileOutputStream out (target);
    if (! out.openedOk() || ! file.writeTo (out))
    {
        error = "cannot write " + target.getFullPathName();
        return false;
    }
    return true;
}
} // namespace

HostSession::HostSession (HostOptions o)
    : options (std::move (o))
{
}

std::unique_ptr<juce::AudioPluginInstance> HostSession::loadPlugin (juce::String& error)
{
    // The temporary file lives as long as the session, and its path replaces any --loop file, so
    // the rest of the code treats both options alike.
    if (options.loopNotes.isNotEmpty())
    {
        loopFromNotes = std::make_unique<juce::TemporaryFile> (".mid");
        if (! writeLoopFromNotes (options.loopNotes, loopFromNotes->getFile(), error))
            return nullptr;
        options.loopFile = loopFromNotes->getFile().getFullPathName();
    }

    // The plug-in reads these developer hooks only in its developer mode.
    const bool developerOptions = options.loopFile.isNotEmpty() || options.soundName || options.soundType.isNotEmpty();
    const auto developerFlag = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                   .getChildFile ("Brightmoss/Corvalis/settings/devMode.txt");
    // Fails before the plug-in loads, because without the flag file the plug-in would read none of
    // the hooks.
    if (developerOptions && ! developerFlag.existsAsFile())
    {
        error = "--loop, --loop-notes, --sound and --sound-type need the plug-in's developer mode: create "
                + developerFlag.getFullPathName();
        return nullptr;
    }

    if (options.loopFile.isNotEmpty())
    {
        // The hooks reach the plug-in through environment variables, so they must be set before it
        // is created below. The loop path is made absolute against the working directory. The hint
        // is always passed with it, -1 by default.
        setenv ("CORVALIS_DEV_LOOP",
                juce::File::getCurrentWorkingDirectory().getChildFile (options.loopFile).getFullPathName().toRawUTF8(), 1);
        setenv ("CORVALIS_DEV_LOOP_HINT", juce::String (options.loopHint).toRawUTF8(), 1);
    }

    // An empty but present sound name still sets the variable. The gain is passed as the text it
    // was given.
    if (options.soundName)
    {
        setenv ("CORVALIS_DEV_SOUND", options.soundName->toRawUTF8(), 1);
        setenv ("CORVALIS_DEV_SOUND_GAIN", options.soundGain.toRawUTF8(), 1);
    }
    if (options.soundType.isNotEmpty())
        setenv ("CORVALIS_DEV_SOUND_TYPE", options.soundType.toRawUTF8(), 1);

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    // Each default format that might hold the file lists its types. Only the first type found is
    // instantiated.
    const auto path = juce::File::getCurrentWorkingDirectory().getChildFile (options.pluginPath).getFullPathName();
    juce::OwnedArray<juce::PluginDescription> types;
    for (auto* format : formats.getFormats())
        if (format->fileMightContainThisPluginType (path))
            format->findAllTypesForFile (types, path);

    if (types.isEmpty())
    {
        error = "no plug-in found in " + path;
        return nullptr;
    }

    // On failure this returns null and fills error, and prepare() treats that as failure.
    auto instance = formats.createPluginInstance (*types[0], options.sampleRate, options.blockSize, error);
    return instance;
}

bool HostSession::loadMidiInput (juce::String& error)
{
    if (options.midiIn.isEmpty())
        return true;

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.midiIn);
    if (! file.existsAsFile())
    {
        error = "cannot read " + file.getFullPathName();
        return false;
    }

    // Files ending in .mid or .midi are parsed as MIDI files. Anything else is read as text, one
    // "SAMPLE BYTE BYTE ..." message a line.
    if (file.hasFileExtension ("mid;midi"))
    {
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        if (! in.openedOk() || ! midi.readFrom (in))
        {
            error = "not a MIDI file: " + file.getFullPathName();
            return false;
        }
        // Ticks become seconds through the file's tempo map, and seconds times the sample rate
        // become a truncated sample position: 0.5 s at 48000 Hz gives 24000. All tracks are
        // merged, and meta events are dropped.
        midi.convertTimestampTicksToSeconds();
        for (int t = 0; t < midi.getNumTracks(); ++t)
            for (const auto* holder : *midi.getTrack (t))
                if (! holder->message.isMetaEvent())
                    midiInput.push_back ({ static_cast<juce::int64> (holder->message.getTimeStamp() * options.sampleRate),
                                           bytesOf (holder->message.getRawData(), holder->message.getRawDataSize()) });
    }
    else
    {
        for (const auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
        {
            const auto fields = juce::StringArray::fromTokens (line.trim(), " \t", "");
            // Blank lines, one-field lines and lines starting with # are skipped. "24000 144 60
            // 100" becomes a three-byte message at sample 24000.
            if (fields.size() < 2 || line.trim().startsWithChar ('#'))
                continue;
            juce::MemoryBlock bytes;
            for (int i = 1; i < fields.size(); ++i)
            {
                const auto b = static_cast<juce::uint8> (fields[i].getIntValue());
                bytes.append (&b, 1);
            }
            midiInput.push_back ({ fields[0].getLargeIntValue(), bytes });
        }
    }

    // processNextBlock() walks this list in order. The stable sort keeps file order among events
    // at the same sample, so a note-off written before a note-on there stays first.
    std::stable_sort (midiInput.begin(), midiInput.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });
    return true;
}

bool HostSession::loadAudioInput (juce::String& error)
{
    if (options.audioIn.isEmpty())
        return true;

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.audioIn);
    // A missing file leads to a null reader and gets the same error as an unreadable one. The
    // reader takes ownership of the released stream.
    auto stream = file.existsAsFile() ? file.createInputStream() : nullptr;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (stream != nullptr ? wav.createReaderFor (stream.release(), true) : nullptr);
    // The limit is 2^26 = 67,108,864 samples, about 23 minutes at 48 kHz. Files without channels
    // are rejected too.
    constexpr juce::int64 maxSamples = 1 << 26;
    if (reader == nullptr || reader->lengthInSamples > maxSamples || reader->numChannels == 0)
    {
        error = "not a readable WAV file: " + file.getFullPathName();
        return false;
    }

    inputAudio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    if (! reader->read (&inputAudio, 0, inputAudio.getNumSamples(), 0, true, true))
    {
        error = "cannot read " + file.getFullPathName();
        return false;
    }
    return true;
}

int HostSession::run()
{
    juce::String error;
    if (! prepare (error))
    {
        std::cerr << "corvalis-host: " << error << std::endl;
        return 1;
    }

    // Runs until the position reaches the run's length.
    while (processNextBlock())
    {
    }

    if (! finish (error))
    {
        std::cerr << "corvalis-host: " << error << std::endl;
        return 1;
    }
    return 0;
}

bool HostSession::prepare (juce::String& error)
{
    // The inputs are read first, so a bad input file fails before any plug-in is loaded.
    if (! loadMidiInput (error) || ! loadAudioInput (error))
        return false;

    plugin = loadPlugin (error);
    if (plugin == nullptr)
        return false;

    // Printed before the state is restored, so it describes the freshly loaded plug-in.
    if (options.printInfo)
        printInfo();

    if (! restoreState (error))
        return false;

    // With no play head the plug-in sees no transport, but blocks are still cut at transport
    // events.
    if (! options.noPlayHead)
        plugin->setPlayHead (&playHead);

    // One buffer serves as both input and output in processBlock, so it gets the wider of the two
    // channel counts.
    const auto channels = std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels());
    // For example, 4 s at 48000 Hz gives 192000 samples. The recording holds the whole run in at
    // least one channel.
    totalSamples = static_cast<juce::int64> (options.seconds * options.sampleRate);
    recordedAudio.setSize (std::max (1, plugin->getTotalNumOutputChannels()), static_cast<int> (totalSamples));
    recordedAudio.clear();

    plugin->prepareToPlay (options.sampleRate, options.blockSize);

    buffer.setSize (std::max (1, channels), options.blockSize);
    // Room reserved up front so that adding events during the blocks normally does not allocate.
    midi.ensureSize (64 * 1024);

    // Every run starts at sample 0 with the transport stopped until a play event.
    ppq = options.startPpq;
    bpm = options.bpm;
    playing = false;
    nextTransport = 0;
    nextInput = 0;
    position = 0;
    return true;
}

void HostSession::reserveForRealTime()
{
    // Far more than a part sends: one message every eight samples, four bytes each on average.
    const auto messages = static_cast<size_t> (std::max<juce::int64> (4096, totalSamples / 8));
    // At 4 s and 48000 Hz this gives 24000 messages and 96000 bytes. Short runs get the floor of
    // 4096. Messages that do not fit are counted as dropped and make finish() fail.
    sentEvents.reserveFixed (messages, messages * 4);
}

bool HostSession::processNextBlock()
{
    // Read once, because other threads may read position through getPosition() while this block
    // runs.
    const auto pos = position.load();
    if (pos >= totalSamples)
        return false;

    // Every event at or before this block's start is applied in script order, so for two events of
    // the same kind at one sample the later one wins. A bpm change affects the ppq advance from
    // this block on.
    while (nextTransport < options.transport.size() && options.transport[nextTransport].sample <= pos)
    {
        const auto& e = options.transport[nextTransport++];
        switch (e.kind)
        {
            case TransportEvent::Kind::play:
                playing = true;
                break;
            case TransportEvent::Kind::stop:
                playing = false;
                break;
            case TransportEvent::Kind::jump:
                ppq = e.value;
                break;
            case TransportEvent::Kind::bpm:
                bpm = e.value;
                break;
        }
    }

    // Blocks end where the transport changes, as hosts split blocks at loop points.
    auto n = std::min<juce::int64> (options.blockSize, totalSamples - pos);
    // With blockSize 512, pos 1000 and the next event at 1200, n becomes 200, so the next block
    // starts exactly where that event applies. The last block is cut to the samples left.
    if (nextTransport < options.transport.size())
        n = std::min (n, options.transport[nextTransport].sample - pos);

    // The play head's info is rewritten before every block, and the plug-in reads a copy of it
    // through getPosition().
    auto& info = playHead.info;
    info.setBpm (bpm);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature{ options.timeSigNumerator, options.timeSigDenominator });
    info.setPpqPosition (ppq);
    info.setTimeInSamples (pos);
    info.setTimeInSeconds (static_cast<double> (pos) / options.sampleRate);
    info.setIsPlaying (playing);

    midi.clear();
    // Events with a sample in [pos, pos + n) are placed at their offset in this block. A negative
    // sample is placed at offset 0.
    while (nextInput < midiInput.size() && midiInput[nextInput].sample < pos + n)
    {
        const auto& e = midiInput[nextInput++];
        midi.addEvent (e.bytes.getData(), static_cast<int> (e.bytes.getSize()),
                       static_cast<int> (std::max<juce::int64> (0, e.sample - pos)));
    }

    // Capacity stays at blockSize, so shrinking to n does not reallocate. The clear means input
    // channels without audio stay silent.
    buffer.setSize (buffer.getNumChannels(), static_cast<int> (n), false, false, true);
    buffer.clear();
    // Input channel c takes the file's channel c, or its last one when the file has fewer.
    if (inputAudio.getNumChannels() > 0 && pos < inputAudio.getNumSamples())
        for (int c = 0; c < plugin->getTotalNumInputChannels() && c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, inputAudio, std::min (c, inputAudio.getNumChannels() - 1), static_cast<int> (pos),
                             static_cast<int> (std::min<juce::int64> (n, inputAudio.getNumSamples() - pos)));
    if (options.bypass)
        plugin->processBlockBypassed (buffer, midi);
    else
        plugin->processBlock (buffer, midi);

    // After processing, midi holds what the plug-in sent, logged at absolute sample positions.
    for (const auto meta : midi)
        sentEvents.add (pos + meta.samplePosition, meta.data, meta.numBytes);

    // The recording has one channel per output, taken from the buffer's first channels.
    for (int c = 0; c < recordedAudio.getNumChannels() && c < buffer.getNumChannels(); ++c)
        recordedAudio.copyFrom (c, static_cast<int> (pos), buffer, c, 0, static_cast<int> (n));

    // The ppq moves only while playing, by n samples times bpm / 60 / rate: 512 samples at 120 bpm
    // and 48000 Hz add 0.0213 quarters.
    if (playing)
        ppq += static_cast<double> (n) * bpm / 60.0 / options.sampleRate;
    // Stored last, so a reader of getPosition() only sees blocks that are finished.
    position = pos + n;
    return true;
}

bool HostSession::finish (juce::String& error)
{
    plugin->releaseResources();

    // A run that ended early (its window closed) keeps the audio it made.
    recordedAudio.setSize (recordedAudio.getNumChannels(), static_cast<int> (position.load()), true);

    // If any messages were dropped, the run fails and no outputs are written.
    if (sentEvents.getNumDropped() > 0)
    {
        error = juce::String (sentEvents.getNumDropped()) + " MIDI messages the plug-in sent did not fit the host's log";
        return false;
    }
    return writeOutputs (error);
}

// Writes "key: value" lines. The maker, version, category and instrument lines appear only when
// the description names a manufacturer.
void HostSession::printInfo()
{
    std::cout << "name: " << plugin->getName() << "\n"
              << "inputs: " << plugin->getTotalNumInputChannels() << "\n"
              << "outputs: " << plugin->getTotalNumOutputChannels() << "\n"
              << "outputBus: " << (plugin->getBusCount (false) > 0 ? plugin->getBus (false, 0)->getName() : juce::String())
              << "\n"
              << "acceptsMidi: " << (int)plugin->acceptsMidi() << "\n"
              << "producesMidi: " << (int)plugin->producesMidi() << "\n"
              << "hasEditor: " << (int)plugin->hasEditor() << "\n"
              << "parameters: " << plugin->getParameters().size() << "\n"
              << "programs: " << plugin->getNumPrograms() << "\n";
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        std::cout << "programName." << i << ": " << plugin->getProgramName (i) << "\n";
    if (const auto desc = plugin->getPluginDescription(); desc.manufacturerName.isNotEmpty())
        std::cout << "maker: " << desc.manufacturerName << "\n"
                  << "version: " << desc.version << "\n"
                  << "category: " << desc.category << "\n"
                  << "isInstrument: " << (int)desc.isInstrument << "\n";
    std::cout << describeVst2Record (*plugin) << describeVst3Record (*plugin);
}

bool HostSession::restoreState (juce::String& error)
{
    // Binary state is loaded first. An XML state given as well is then combined with the state
    // read back from the plug-in, which already includes that binary state.
    if (options.stateIn.isNotEmpty())
    {
        juce::MemoryBlock state;
        if (! juce::File::getCurrentWorkingDirectory().getChildFile (options.stateIn).loadFileAsData (state))
        {
            error = "cannot read " + options.stateIn;
            return false;
        }
        plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    if (options.stateXmlIn.isNotEmpty())
    {
        const auto xml = juce::parseXML (juce::File::getCurrentWorkingDirectory().getChildFile (options.stateXmlIn));
        if (xml == nullptr)
        {
            error = options.stateXmlIn + " is not an XML file";
            return false;
        }
        juce::MemoryBlock fresh;
        plugin->getStateInformation (fresh);
        const auto state = wrapPluginStateXml (fresh, *xml);
        plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }
    return true;
}

bool HostSession::writeOutputs (juce::String& error)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    // One line per logged message: the absolute sample, then decimal bytes. loadMidiInput() reads
    // the same format back as text input.
    if (options.eventsOut.isNotEmpty())
    {
        juce::String text;
        sentEvents.forEach (
            [&text] (juce::int64 sample, const juce::uint8* data, int size)
            {
                text << juce::String (sample);
                for (int i = 0; i < size; ++i)
                    text << " " << static_cast<int> (data[i]);
                text << "\n";
            });
        if (! cwd.getChildFile (options.eventsOut).replaceWithText (text))
        {
            error = "cannot write " + options.eventsOut;
            return false;
        }
    }

    if (options.midiOut.isNotEmpty())
    {
        // Only the starting bpm is used, and bpm events do not change it. At 48000 Hz and 120 bpm
        // this is 250 samples a tick, so sample 24000 lands on tick 96. The tempo meta event is
        // 500000 µs a quarter.
        const auto samplesPerTick = options.sampleRate * 60.0 / options.bpm / 96.0;
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (static_cast<int> (60000000.0 / options.bpm)), 0.0);
        sentEvents.forEach ([&] (juce::int64 sample, const juce::uint8* data, int size)
                            { track.addEvent (juce::MidiMessage (data, size), static_cast<double> (sample) / samplesPerTick); });
        track.updateMatchedPairs();

        juce::MidiFile file;
        file.setTicksPerQuarterNote (96);
        file.addTrack (track);
        auto target = cwd.getChildFile (options.midiOut);
        // Deleted first because a FileOutputStream writes after any content already in the file.
        target.deleteFile();
        juce::FileOutputStream out (target);
        if (! out.openedOk() || ! file.writeTo (out))
        {
            error = "cannot write " + options.midiOut;
            return false;
        }
    }

    if (options.audioOut.isNotEmpty())
    {
        auto target = cwd.getChildFile (options.audioOut);
        target.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (target);
        if (! stream->openedOk())
        {
            error = "cannot write " + options.audioOut;
            return false;
        }
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            stream.get(), options.sampleRate, static_cast<unsigned int> (recordedAudio.getNumChannels()), 24, {}, 0));
        if (writer == nullptr)
        {
            error = "cannot write " + options.audioOut;
            return false;
        }
        // The writer owns the stream only once it was created. Before that the unique_ptr still
        // deletes the stream on failure.
        stream.release();
        writer->writeFromAudioSampleBuffer (recordedAudio, 0, recordedAudio.getNumSamples());
    }

    if (options.stateOut.isNotEmpty())
    {
        juce::MemoryBlock state;
        // Read after releaseResources(), so this is the plug-in's state at the end of the run.
        plugin->getStateInformation (state);
        if (! cwd.getChildFile (options.stateOut).replaceWithData (state.getData(), state.getSize()))
        {
            error = "cannot write " + options.stateOut;
            return false;
        }
    }

    if (options.stateXmlOut.isNotEmpty())
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        const auto xml = unwrapPluginStateXml (state);
        // Fails when unwrapPluginStateXml returns null or the file cannot be written.
        if (xml == nullptr || ! xml->writeTo (cwd.getChildFile (options.stateXmlOut)))
        {
            error = "cannot write " + options.stateXmlOut;
            return false;
        }
    }
    return true;
}
