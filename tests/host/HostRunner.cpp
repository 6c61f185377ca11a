#include "host/HostRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace
{
// A VST2 host keeps a chunk-saving plug-in's state as a bank: a 160-byte big-endian header
// ("CcnK" ... "FBCh", then the chunk size at offset 156) followed by the plug-in's own block.
constexpr size_t bankHeaderSize = 160;

bool isBank (const juce::MemoryBlock& block)
{
    return block.getSize() >= bankHeaderSize && std::memcmp (block.getData(), "CcnK", 4) == 0;
}

juce::MemoryBlock bankChunk (const juce::MemoryBlock& bank)
{
    const auto* bytes = static_cast<const juce::uint8*> (bank.getData());
    const auto size = juce::ByteOrder::bigEndianInt (bytes + 156);
    return { bytes + bankHeaderSize, std::min<size_t> (size, bank.getSize() - bankHeaderSize) };
}

juce::MemoryBlock withBankChunk (const juce::MemoryBlock& bank, const juce::MemoryBlock& chunk)
{
    juce::MemoryBlock result (bank.getData(), bankHeaderSize);
    auto* bytes = static_cast<juce::uint8*> (result.getData());
    const auto putBigEndian = [bytes] (size_t offset, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + (size_t)i] = (juce::uint8)(value >> (24 - 8 * i));
    };
    putBigEndian (4, (juce::uint32)(bankHeaderSize - 8 + chunk.getSize()));
    putBigEndian (156, (juce::uint32)chunk.getSize());
    result.append (chunk.getData(), chunk.getSize());
    return result;
}
} // namespace

std::vector<std::string> HostRunner::pluginPaths()
{
    std::vector<std::string> paths { CORVALIS_VST3_PATH };
#ifdef CORVALIS_VST2_PATH
    paths.push_back (CORVALIS_VST2_PATH);
#endif
    return paths;
}

HostRunner::HostRunner (const juce::String& pluginPath)
    : plugin (pluginPath),
      folder (juce::File::createTempFile ("corvalis-host-run"))
{
    folder.createDirectory();
}

HostRunner::~HostRunner()
{
    folder.deleteRecursively();
}

int HostRunner::run (const juce::StringArray& options)
{
    const auto eventsFile = file ("events.txt");
    eventsFile.deleteFile();

    juce::StringArray command { CORVALIS_HOST_PATH, "--plugin", plugin, "--events-out", eventsFile.getFullPathName() };
    command.addArray (options);

    // The host runs in the scratch folder so relative paths land there.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    folder.setAsCurrentWorkingDirectory();
    juce::ChildProcess process;
    const auto started = process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    previous.setAsCurrentWorkingDirectory();
    if (! started)
        return -1;

    processOutput = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    const auto exitCode = static_cast<int> (process.getExitCode());

    sent.clear();
    for (const auto& line : juce::StringArray::fromLines (eventsFile.loadFileAsString()))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");
        if (fields.size() < 2)
            continue;
        SentEvent e { fields[0].getLargeIntValue(), {} };
        for (int i = 1; i < fields.size(); ++i)
            e.bytes.push_back (fields[i].getIntValue());
        sent.push_back (e);
    }
    return exitCode;
}

std::vector<SentEvent> HostRunner::noteOns() const
{
    std::vector<SentEvent> result;
    for (const auto& e : sent)
        if (e.isNoteOn())
            result.push_back (e);
    return result;
}

bool HostRunner::writeGeneratorState (const juce::String& name, const juce::XmlElement& generator)
{
    // The host keeps a VST3 module's state as the framework's binary XML "VST3PluginState", whose
    // "IComponent" text is the module's own state block in base64; a VST2 module's is its block.
    if (run ({ "--seconds", "0", "--state-out", "fresh.state" }) != 0)
        return false;
    juce::MemoryBlock fresh;
    if (! file ("fresh.state").loadFileAsData (fresh))
        return false;
    const auto bank = isBank (fresh);
    const auto block = bank ? bankChunk (fresh) : fresh;
    auto outer = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    if (outer == nullptr)
        return false;

    juce::MemoryBlock inner;
    juce::AudioProcessor::copyXmlToBinary (generator, inner);

    auto* component = outer->getChildByName ("IComponent");
    if (component == nullptr)
    {
        if (! bank || ! outer->hasTagName ("Generator"))
            return false;
        const auto state = withBankChunk (fresh, inner);
        return file (name).replaceWithData (state.getData(), state.getSize());
    }
    component->deleteAllTextElements();
    component->addTextElement (inner.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (*outer, wrapped);
    return file (name).replaceWithData (wrapped.getData(), wrapped.getSize());
}

std::unique_ptr<juce::XmlElement> HostRunner::readGeneratorState (const juce::String& name) const
{
    juce::MemoryBlock block;
    if (! file (name).loadFileAsData (block))
        return {};
    if (isBank (block))
        block = bankChunk (block);
    auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    if (state != nullptr && ! state->hasTagName ("Generator"))
    {
        const auto* component = state->getChildByName ("IComponent");
        juce::MemoryBlock inner;
        if (component == nullptr || ! inner.fromBase64Encoding (component->getAllSubText()))
            return {};
        state = juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int)inner.getSize());
    }
    return state != nullptr && state->hasTagName ("Generator") ? std::move (state) : nullptr;
}
