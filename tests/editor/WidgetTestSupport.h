#pragma once

// Shared fixtures of the widget tests: a small parameter tree with the kinds of
// parameters the widgets bind to, synthetic mouse events and pixel predicates.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "support/RenderChecks.h"

namespace korvalin::test
{
/** A bare processor that owns a parameter tree like the plug-in's, limited to what the widgets need. */
class WidgetTestProcessor : public juce::AudioProcessor
{
public:
    WidgetTestProcessor()
        : juce::AudioProcessor (BusesProperties()), state (*this, nullptr, "PARAMETERS", createLayout())
    {
    }

    const juce::String getName() const override { return "WidgetTest"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /** The parameter's value in plain units. */
    float plainValue (const juce::String& id) const { return state.getRawParameterValue (id)->load(); }

    /** Sets a parameter from plain units, as host automation would. */
    void setPlainValue (const juce::String& id, float value)
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::AudioProcessorValueTreeState state;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        using Float = juce::AudioParameterFloat;
        using Bool = juce::AudioParameterBool;
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<Float> (juce::ParameterID { "EQ_HPF_FREQ", 1 }, "HPF Freq",
                                             juce::NormalisableRange<float> (20.0f, 500.0f, 1.0f), 60.0f));
        layout.add (std::make_unique<Float> (juce::ParameterID { "EQ_RUMBLE_GAIN", 1 }, "Rumble",
                                             juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 0.0f));
        layout.add (std::make_unique<Float> (juce::ParameterID { "EQ_CHUG_RANGE", 1 }, "Chug Range",
                                             juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f), 50.0f));
        layout.add (std::make_unique<Float> (juce::ParameterID { "EQ_INPUT_LEVEL", 1 }, "Input",
                                             juce::NormalisableRange<float> (-18.0f, 18.0f, 0.1f), 0.0f));
        layout.add (std::make_unique<Float> (juce::ParameterID { "EQ_RUMBLE_TILT", 1 }, "Rumble Tilt",
                                             juce::NormalisableRange<float> (-100.0f, 100.0f, 1.0f), 0.0f));
        layout.add (std::make_unique<Bool> (juce::ParameterID { "EQ_FILTERS_ENABLE", 1 }, "Filters", true));
        layout.add (std::make_unique<Bool> (juce::ParameterID { "EQ_BYPASS", 1 }, "Plugin Bypass", false));
        return layout;
    }
};

/** A mouse event on a component, as the framework would deliver it. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position,
                                    juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                                    bool dragged = false, int clicks = 1,
                                    juce::Point<float> downPosition = { -1.0f, -1.0f })
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now,
                             downPosition.x < 0.0f ? position : downPosition, now, clicks, dragged);
}

inline juce::Point<float> centreOf (const juce::Component& component)
{
    return component.getLocalBounds().getCentre().toFloat();
}

/** A press and a release without movement. */
inline void click (juce::Component& component,
                   juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
{
    const auto at = centreOf (component);
    component.mouseDown (mouseEvent (component, at, button));
    component.mouseUp (mouseEvent (component, at, button));
}

/** A press, a drag of 20 px to the right and a release there. */
inline void pressDragRelease (juce::Component& component)
{
    const auto from = centreOf (component);
    const auto to = from + juce::Point<float> (20.0f, 0.0f);
    component.mouseDown (mouseEvent (component, from));
    component.mouseDrag (mouseEvent (component, to, juce::ModifierKeys::leftButtonModifier, true, 1, from));
    component.mouseUp (mouseEvent (component, to, juce::ModifierKeys::leftButtonModifier, true, 1, from));
}

/** How many pixels of the area satisfy the predicate. */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                        const std::function<bool (juce::Colour)>& predicate)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                ++count;
    return count;
}

/** A strongly red pixel: the accent and its shades. */
inline bool isReddish (juce::Colour c)
{
    return c.getRed() > 80 && c.getRed() > 2 * c.getGreen() + 20 && c.getRed() > 2 * c.getBlue() + 20;
}

/** Channel-wise closeness of the colour channels, ignoring alpha. */
inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return coloursClose (a.withAlpha (static_cast<juce::uint8> (255)), b.withAlpha (static_cast<juce::uint8> (255)), tolerance);
}

/** Renders over black and keeps the picture as an artefact. */
inline juce::Image renderAndKeep (juce::Component& component, const juce::String& name)
{
    auto image = renderComponent (component);
    writeArtefact (image, name + ".png");
    return image;
}

} // namespace korvalin::test
