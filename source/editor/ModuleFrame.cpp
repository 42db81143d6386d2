/*
 * Paints a module's panel with its title and, beneath the title, a strip showing whether the
 * module has an on/off switch and whether it is on. A popup-menu click is passed to onHeaderClick.
 */
#include "ModuleFrame.h"

#include "EditorStyle.h"

namespace korvalin
{
ModuleFrame::ModuleFrame (const juce::String& titleText, bool shouldAccentTitle, bool shouldLeftAlignTitle)
    : title (titleText), accentTitle (shouldAccentTitle), leftAlignedTitle (shouldLeftAlignTitle)
{
}

ModuleFrame::~ModuleFrame() = default;

void ModuleFrame::setPowered (bool shouldBePowered)
{
    if (powered == shouldBePowered)
        return;
    powered = shouldBePowered;
    repaint();
}

void ModuleFrame::setHasPower (bool shouldHavePower)
{
    // There is no repaint here, so a change made after the frame is shown appears only on its next
    // paint.
    hasPower = shouldHavePower;
}

void ModuleFrame::mouseDown (const juce::MouseEvent& event)
{
    // A popup-menu click anywhere on the frame counts, not just on the title row. With no handler
    // set, the click is ignored.
    if (event.mods.isPopupMenu() && onHeaderClick)
        onHeaderClick();
}

void ModuleFrame::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    drawPanel (g, { 0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }, 6.0f);

    // Nothing of the title row fits in a frame this narrow.
    const auto rowWidth = w - 32.0f;
    if (rowWidth <= 0.0f)
        return;

    g.setColour (accentTitle ? accentColour : mutedTextColour);
    g.setFont (displayFont (13.0f));
    g.drawText (title.toUpperCase(), juce::Rectangle<float> (16.0f, 9.0f, rowWidth, 17.0f),
                leftAlignedTitle ? juce::Justification::centredLeft : juce::Justification::centred, true);

    // There are three strips under the title: a brighter bar with a faint glow 1 px wider on each
    // side when switched on, a dim bar when switched off, and a hairline for modules with no
    // switch.
    if (hasPower && powered)
    {
        g.setColour (accentColour.withAlpha (static_cast<juce::uint8> (0x8c)));
        g.fillRoundedRectangle (16.0f, 28.0f, rowWidth, 2.0f, 1.0f);
        g.setColour (accentColour.withAlpha (static_cast<juce::uint8> (0x2e)));
        g.drawRoundedRectangle (15.0f, 27.5f, juce::jmax (w - 30.0f, 0.0f), 3.0f, 1.5f, 2.0f);
    }
    else if (hasPower)
    {
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRoundedRectangle (16.0f, 28.0f, rowWidth, 2.0f, 1.0f);
    }
    else
    {
        g.setColour (hairlineColour);
        g.fillRect (16.0f, 28.0f, rowWidth, 1.0f);
    }
}
} // namespace korvalin
