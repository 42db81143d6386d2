#pragma once

// Builders for host state blocks: JUCE's binary XML wrapper around a document.

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/PresetJson.h"

#include <initializer_list>
#include <utility>

namespace korvalin::test
{
/** Magic, length, the text and a zero byte, as the host keeps them. */
inline juce::MemoryBlock blockFromXml (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** The XML text a block declares, without the wrapper. */
inline juce::String xmlTextOf (const juce::MemoryBlock& block)
{
    if (block.getSize() < 9)
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
}

/** A document with the given root tag, one PARAM per (id, value), then the given children. */
inline juce::String parametersXml (const juce::String& rootTag,
                                   std::initializer_list<std::pair<const char*, const char*>> values,
                                   const juce::String& children)
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootTag + ">";

    for (const auto& [id, value] : values)
        text << "<PARAM id=\"" << id << "\" value=\"" << value << "\"/>";

    return text + children + "</" + rootTag + ">";
}

/** A copy of the block with a little-endian 32-bit value written at the offset. */
inline juce::MemoryBlock withUint32At (const juce::MemoryBlock& block, size_t offset, juce::uint32 value)
{
    auto copy = block;
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian (value);
    copy.copyFrom (&littleEndian, (int) offset, sizeof (littleEndian));
    return copy;
}

inline juce::MemoryBlock randomBlock (size_t size, juce::int64 seed)
{
    juce::Random random (seed);
    juce::MemoryBlock block (size);

    for (size_t i = 0; i < size; ++i)
        block[i] = (char) random.nextInt (256);

    return block;
}

inline ParameterMap varToParameterMapFromText (const juce::String& json)
{
    return varToParameterMap (juce::JSON::parse (json));
}
} // namespace korvalin::test
