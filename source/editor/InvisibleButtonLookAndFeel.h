#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korvalin
{
/** Makes a toggle button draw nothing: the hidden toggles that only carry a parameter binding. */
class InvisibleButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
} // namespace korvalin
