#include "HostFixture.h"

namespace korvalin::host
{
juce::File bundleUnderTest()
{
    for (auto* variable : { "KORVALIN_VST3_BUNDLE", "KORVALIN_DEFAULT_BUNDLE" })
        if (auto* path = std::getenv (variable); path != nullptr && *path != 0)
            return juce::File (juce::String::fromUTF8 (path));

    return {};
}

juce::PluginDescription describeBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundleUnderTest().getFullPathName());

    if (found.size() != 1)
        ADD_FAILURE() << "expected one plug-in in " << bundleUnderTest().getFullPathName() << ", found " << found.size();

    return found.isEmpty() ? juce::PluginDescription() : *found.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> loadInstance (double sampleRate, int blockSize)
{
    juce::AudioPluginFormatManager manager;
    manager.addFormat (new juce::VST3PluginFormat());

    juce::String error;
    auto instance = manager.createPluginInstance (describeBundle(), sampleRate, blockSize, error);

    if (instance == nullptr)
        ADD_FAILURE() << "could not load the plug-in: " << error;

    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    return nullptr;
}
} // namespace korvalin::host
