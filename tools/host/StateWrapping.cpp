/*
 * Moves a plug-in's XML state into and out of the binary state a host keeps, using a fresh state
 * block from the plug-in as the template. A block that starts with "CcnK" and is at least
 * header-sized gets its chunk replaced. An XML block with an IComponent child gets that child's
 * text replaced by the new state in base64. Unwrapping strips either layer, or reads the block
 * itself as XML.
 */
#include "StateWrapping.h"

#include <cstring>

namespace
{
constexpr size_t bankHeaderSize = 160;

bool isBank (const juce::MemoryBlock& block)
{
    return block.getSize() >= bankHeaderSize && std::memcmp (block.getData(), "CcnK", 4) == 0;
}

juce::MemoryBlock bankChunk (const juce::MemoryBlock& bank)
{
    const auto* bytes = static_cast<const juce::uint8*> (bank.getData());
    // The chunk length is clamped to the bytes after the header: a header claiming 1000 bytes in a
    // 200-byte block gives 40.
    const auto size = (size_t)juce::ByteOrder::bigEndianInt (bytes + 156);
    return { bytes + bankHeaderSize, std::min (size, bank.getSize() - bankHeaderSize) };
}

juce::MemoryBlock withBankChunk (const juce::MemoryBlock& bank, const juce::MemoryBlock& chunk)
{
    juce::MemoryBlock result (bank.getData(), bankHeaderSize);
    auto* bytes = static_cast<juce::uint8*> (result.getData());
    const auto putBigEndian = [bytes] (size_t offset, juce::uint32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + (size_t)i] = (juce::uint8) (value >> (24 - 8 * i));
    };
    // Byte 4 holds the length of everything after the first eight bytes: for a 100-byte chunk, 160
    // - 8 + 100 = 252.
    putBigEndian (4, (juce::uint32) (bankHeaderSize - 8 + chunk.getSize()));
    putBigEndian (156, (juce::uint32)chunk.getSize());
    result.append (chunk.getData(), chunk.getSize());
    return result;
}
} // namespace

juce::MemoryBlock wrapPluginStateXml (const juce::MemoryBlock& freshState, const juce::XmlElement& pluginState)
{
    juce::MemoryBlock inner;
    juce::AudioProcessor::copyXmlToBinary (pluginState, inner);

    if (isBank (freshState))
        return withBankChunk (freshState, inner);

    auto outer = juce::AudioProcessor::getXmlFromBinary (freshState.getData(), (int)freshState.getSize());
    auto* component = outer != nullptr ? outer->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return inner; // a module whose hosting takes the block as it is
    component->deleteAllTextElements();
    component->addTextElement (inner.toBase64Encoding());
    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (*outer, wrapped);
    return wrapped;
}

std::unique_ptr<juce::XmlElement> unwrapPluginStateXml (const juce::MemoryBlock& hostState)
{
    const auto block = isBank (hostState) ? bankChunk (hostState) : hostState;
    auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int)block.getSize());
    if (state == nullptr)
        return {};
    // Only a VST3PluginState root with an IComponent child is unwrapped a further level; any other
    // XML is returned as the plug-in's state.
    if (const auto* component = state->getChildByName ("IComponent");
        component != nullptr && state->hasTagName ("VST3PluginState"))
    {
        juce::MemoryBlock inner;
        // A failed base64 decode gives null rather than the outer XML.
        if (! inner.fromBase64Encoding (component->getAllSubText()))
            return {};
        return juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int)inner.getSize());
    }
    return state;
}
