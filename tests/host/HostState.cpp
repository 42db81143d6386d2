/*
 * Splits and rebuilds the state block a VST3 instance reports to its host. hostState and
 * setHostState move the whole block, componentStateOf decodes the base64 text of its IComponent
 * element into bytes, and withComponentState puts new bytes there and re-encodes the XML. Inside a
 * component state, binaryXmlSize finds where the leading binary XML ends, so pluginXmlOf parses
 * only that part and componentStateWithXml can write new XML in front of the bytes that followed
 * it.
 */
#include "HostState.h"

namespace korvalin::host
{
namespace
{
// Compared with the first four little-endian bytes of a component state; any other value makes
// pluginXmlOf return nullptr.
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
}

juce::MemoryBlock hostState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block;
}

void setHostState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    instance.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

juce::MemoryBlock componentStateOf (const juce::MemoryBlock& hostBlock)
{
    juce::MemoryBlock result;

    // The result stays empty when the block is not binary XML or has no IComponent child.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), static_cast<int> (hostBlock.getSize())))
        if (auto* component = xml->getChildByName ("IComponent"))
            result.fromBase64Encoding (component->getAllSubText());

    return result;
}

juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostBlock, const juce::MemoryBlock& componentState)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), static_cast<int> (hostBlock.getSize()));

    if (xml == nullptr)
        return {};

    // Without an IComponent element the XML is re-encoded unchanged.
    if (auto* component = xml->getChildByName ("IComponent"))
    {
        component->deleteAllChildElements();
        component->addTextElement (componentState.toBase64Encoding());
    }

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

size_t binaryXmlSize (const juce::MemoryBlock& componentState)
{
    // Fewer than 9 bytes cannot hold the 8 header bytes and the terminating zero, so no XML part
    // is counted.
    if (componentState.getSize() < 9)
        return 0;

    const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (componentState.getData()) + 4);
    // The text length sits in bytes 4 to 7, and 9 more covers header and zero byte: a length of
    // 100 gives 109, capped at the block size so a bad length never points past the end.
    return std::min (componentState.getSize(), static_cast<size_t> (length) + 9);
}

std::unique_ptr<juce::XmlElement> pluginXmlOf (const juce::MemoryBlock& componentState)
{
    if (componentState.getSize() < 9
        || juce::ByteOrder::littleEndianInt (componentState.getData()) != binaryXmlMagic)
        return {};

    return juce::AudioProcessor::getXmlFromBinary (componentState.getData(), static_cast<int> (binaryXmlSize (componentState)));
}

juce::MemoryBlock componentStateWithXml (const juce::XmlElement& xml, const juce::MemoryBlock& original)
{
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (xml, result);

    const auto xmlPart = binaryXmlSize (original);
    // Everything past the old XML part is copied unchanged, so the trailer survives.
    result.append (static_cast<const char*> (original.getData()) + xmlPart, original.getSize() - xmlPart);
    return result;
}
} // namespace korvalin::host
