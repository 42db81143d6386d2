#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvalin
{
/** Vertical 24-segment bar meter with a caption and a dB readout.
    Fed one value per editor tick; smooths it and repaints only on a visible change. */
class SegmentMeter : public juce::Component
{
public:
    enum class Mode
    {
        level = 0,     // level in dB, scale -60 .. +6
        reduction = 1  // gain change in dB, scale 0 .. -36
    };

    static constexpr int numSegments = 24;

    SegmentMeter (const juce::String& label, Mode mode, juce::Colour colour,
                  float attack, float release, int holdTicks);
    ~SegmentMeter() override;

    /** One smoothing step towards a new value in dB, then the repaint decision.
        A value that is not finite is ignored. */
    void setLevel (float newValueDb);

    /** How many segments the smoothed value lights, 0 .. 24. */
    int litSegments() const;

    /** Colour of a lit segment at a position 0 (bottom) .. 1 (top). */
    juce::Colour segmentColour (float fraction) const;

    /** The held value as text, e.g. "-3.4 dB". */
    juce::String readoutText() const;

    float getDisplayValue() const noexcept { return displayValue; }
    float getHeldValue() const noexcept { return heldValue; }

    void paint (juce::Graphics& g) override;

private:
    juce::String label;
    Mode mode;
    juce::Colour colour;
    float attack;
    float release;
    int holdTicks;
    float displayValue;
    float heldValue;
    int holdCounter = 0;
    int lastLitSegments = -1;
    float lastHeldValue = -1000.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentMeter)
};
} // namespace korvalin
