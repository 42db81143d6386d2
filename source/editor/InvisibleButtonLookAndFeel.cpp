/*
 * Paints nothing for toggle buttons, through an empty drawToggleButton.
 */
#include "InvisibleButtonLookAndFeel.h"

namespace korvalin
{
void InvisibleButtonLookAndFeel::drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool)
{
}
} // namespace korvalin
