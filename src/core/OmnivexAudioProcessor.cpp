#include "core/OmnivexAudioProcessor.h"

#include "base/TextUtilities.h"
#include "core/PluginWindow.h"
#include "core/ProcessorClock.h"
#include "generation/GeneratorModel.h"
#include "storage/StrictXml.h"

#include <cstdlib>
#include <cstring>

// On Linux the framework, when it first makes its desktop, runs gsettings to read the desktop's
// theme and scale and closes the descriptor of each one's output twice. A file that another thread
// opens between the two closes gets that number and is closed under it: a SoundFont half loaded,
// a file of the factory install half written, or the host's own. So the desktop is made here, on
// the message thread, before the model starts its threads, instead of with the first editor while
// they load and write. Made elsewhere, the processor leaves it to the editor.
OmnivexAudioProcessor::DesktopBeforeThreads::DesktopBeforeThreads()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        juce::Desktop::getInstance();
}

OmnivexAudioProcessor::OmnivexAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings ("language: English\n\n\"file:\" = \"File:\"\n", false));

    clock = std::make_unique<ProcessorClock> (&pluginModel.getSynthAudioSource());
    clock->setHostIsReaper (juce::PluginHostType().isReaper());

    auto& generator = pluginModel.getGeneratorModel();
    clock->addSubscriber (&generator);
    clock->addSubscriber (&generator.getDawSyncedMidiFilePlayer());

    pluginModel.addActionListener (this);
    loadDeveloperLoop();
}

OmnivexAudioProcessor::~OmnivexAudioProcessor()
{
    clock.reset();
    pluginModel.removeActionListener (this);
}

const juce::String OmnivexAudioProcessor::getName() const
{
    return "Corvalis";
}

void OmnivexAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    clock->prepare (sampleRate, maximumExpectedSamplesPerBlock);
    clock->resetPosition();
}

void OmnivexAudioProcessor::releaseResources()
{
    clock->release();
}

void OmnivexAudioProcessor::syncWithHostPlayhead()
{
    if (auto* playHead = getPlayHead())
        if (const auto info = playHead->getPosition())
            if (const auto transport = TransportPosition::fromHost (*info))
            {
                clock->setHostPosition (*transport);
                return;
            }

    clock->useDefaultTransport();
}

void OmnivexAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const auto n = buffer.getNumSamples();
    syncWithHostPlayhead();

    juce::ScopedNoDenormals noDenormals;
    for (auto channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, n);

    const auto& output = clock->processClockBlock (n, midiMessages, buffer);

    // The host receives exactly the clock's output; its buffer keeps its own storage.
    midiMessages.clear();
    midiMessages.addEvents (output, 0, -1, 0);
}

void OmnivexAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // The preview still sounds; the host gets no MIDI (the clock empties the buffer it reads).
    syncWithHostPlayhead();
    clock->processClockBlock (buffer.getNumSamples(), midiMessages, buffer);
}

juce::AudioProcessorEditor* OmnivexAudioProcessor::createEditor()
{
    return createPluginEditor (*this);
}

void OmnivexAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = pluginModel.getGeneratorModel().createStateXml())
        copyXmlToBinary (*xml, destData);
}

void OmnivexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // Anything but our own state is ignored: the instance keeps what it has. Names are compared
    // exactly (the framework's own comparison ignores case).
    if (const auto xml = readStateXml (data, sizeInBytes))
        if (xml->getTagName() == "Generator")
        {
            // The generation renders into the pages: a page under edit would take the restored
            // state's parts and "OK" would hand them on as the edit. The edit belongs to the state
            // being replaced, so it ends first, as "Cancel" ends it, and gives its page back.
            if (auto* window = pluginModel.getWindow())
                window->cancelPatternPageEdit();
            pluginModel.getGeneratorModel().setStateFromXml (*xml);
            pluginModel.refreshSubProject();
        }
}

std::unique_ptr<juce::XmlElement> OmnivexAudioProcessor::readStateXml (const void* data, int sizeInBytes)
{
    // The framework's binary XML: a magic number, the text's length, the text. The host's bytes
    // are not trusted: the text is checked as UTF-8 before it becomes a string, and read by the
    // strict reader (the framework's parser can loop on some documents).
    constexpr juce::uint32 magic = 0x21324356;
    constexpr int maxStateBytes = 16 * 1024 * 1024;
    if (sizeInBytes <= 8 || sizeInBytes > maxStateBytes || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};
    const auto length = (int)juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return {};
    const auto text = textFromUtf8Bytes (juce::addBytesToPointer (data, 8), (size_t)juce::jmin (sizeInBytes - 8, length));
    return parseStrictXml (text);
}

bool OmnivexAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void OmnivexAudioProcessor::actionListenerCallback (const juce::String&) {}

void OmnivexAudioProcessor::loadDeveloperLoop()
{
    // Developer hook for the headless host: CORVALIS_DEV_LOOP names a MIDI file that is
    // looped as if the generator had handed it over, CORVALIS_DEV_LOOP_HINT its length hint.
    // CORVALIS_DEV_SOUND_TYPE selects the preview sound type (0 off, 2 sine, 3 SoundFont);
    // CORVALIS_DEV_SOUND (a sound name) and CORVALIS_DEV_SOUND_GAIN hand the loop over the way
    // the generator does, with that preview sound, its high-pass and its gain.
    // Only in developer mode ("devMode.txt" in the settings folder): otherwise whatever
    // environment the host runs in could make the instance read any file.
    if (! pluginModel.isDevMode())
        return;

    auto& preview = pluginModel.getSynthAudioSource();
    const auto soundType = juce::SystemStats::getEnvironmentVariable ("CORVALIS_DEV_SOUND_TYPE", {});
    if (soundType.containsOnly ("0123456789") && soundType.isNotEmpty())
        preview.setSoundType (parseLenientInt (soundType));

    juce::MidiFile loop;
    loop.setTicksPerQuarterNote (96);

    const auto path = juce::SystemStats::getEnvironmentVariable ("CORVALIS_DEV_LOOP", {});
    if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
    {
        juce::FileInputStream stream{ juce::File (path) };
        juce::MidiFile file;
        if (stream.openedOk() && file.readFrom (stream))
        {
            // The player's ticks are 96 per quarter note.
            const auto format = file.getTimeFormat();
            for (int t = 0; t < file.getNumTracks(); ++t)
            {
                juce::MidiMessageSequence track (*file.getTrack (t));
                if (format > 0 && format != 96)
                    for (auto* holder : track)
                        holder->message.setTimeStamp (holder->message.getTimeStamp() * 96.0 / format);
                loop.addTrack (track);
            }
        }
    }

    const auto hint = parseLenientInt (juce::SystemStats::getEnvironmentVariable ("CORVALIS_DEV_LOOP_HINT", "-1"));
    auto& generator = pluginModel.getGeneratorModel();

    if (const char* sound = std::getenv ("CORVALIS_DEV_SOUND"))
    {
        const auto gain =
            (float)parseFiniteDouble (juce::SystemStats::getEnvironmentVariable ("CORVALIS_DEV_SOUND_GAIN", "1")).value_or (1.0);
        generator.setMidiFileForDawPlay ({ hint, textFromUtf8Bytes (sound, std::strlen (sound)), loop }, gain);
    }
    else if (loop.getNumTracks() > 0)
    {
        generator.getDawSyncedMidiFilePlayer().setLoopSequence (hint, loop);
    }
}
