/*
 * Defines three small mouse-driven controls: a caption button, the preset bar and a delta toggle.
 * Each one tracks hover through mouseEnter and mouseExit and repaints on every change. Each acts
 * on a mouseUp that wasn't preceded by a drag. HeaderButton and PresetBarButton only report the
 * click; their owner sets the toggled state or the preset text. DeltaButton flips its own state
 * and passes the new value to onStateChange.
 */
#include "HeaderButtons.h"

#include "EditorStyle.h"

namespace korvalin
{
namespace
{
// These buttons act on the release of a click that did not move; any mouse button counts.
bool isClick (const juce::MouseEvent& event)
{
    // A press that turned into a drag is not a click, even when it is released over the button.
    return ! event.mouseWasDraggedSinceMouseDown();
}
} // namespace

//==============================================================================
HeaderButton::HeaderButton (juce::String caption) : text (std::move (caption)) {}

HeaderButton::~HeaderButton() = default;

void HeaderButton::setToggled (bool shouldBeToggled)
{
    // Returning early on an unchanged value means the owner can call this on every tick without
    // repainting each time.
    if (toggled == shouldBeToggled)
        return;
    toggled = shouldBeToggled;
    repaint();
}

void HeaderButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void HeaderButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void HeaderButton::mouseUp (const juce::MouseEvent& event)
{
    // onClick may be unset, and then the click does nothing.
    if (isClick (event) && onClick)
        onClick();
}

void HeaderButton::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();

    // When toggled, the fill is the text colour at 12% opacity, or 22% when hovered. Otherwise it
    // is the panel colour, or the hairline colour when hovered.
    if (toggled)
        g.setColour (textColour.withAlpha (hovered ? 0.22f : 0.12f));
    else
        g.setColour (hovered ? hairlineColour : panelColour);
    g.fillRect (bounds);

    // Alpha 0x80 is about half opacity.
    g.setColour (toggled ? textColour.withAlpha (static_cast<juce::uint8> (0x80)) : hairlineColour);
    g.drawRect (bounds, 1);

    g.setColour (toggled ? textColour : idleGreyColour);
    g.setFont (uiFont (10.0f, true));
    g.drawText (text, bounds, juce::Justification::centred, true);
}

//==============================================================================
PresetBarButton::PresetBarButton() = default;

PresetBarButton::~PresetBarButton() = default;

void PresetBarButton::setPresetText (const juce::String& newText, bool isEditedNow)
{
    // Case-sensitive on purpose: a change of case alone is shown.
    if (presetText.compare (newText) == 0 && edited == isEditedNow)
        return;
    presetText = newText;
    edited = isEditedNow;
    repaint();
}

void PresetBarButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PresetBarButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PresetBarButton::mouseUp (const juce::MouseEvent& event)
{
    if (isClick (event) && onClick)
        onClick();
}

void PresetBarButton::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (hovered ? hairlineColour : panelColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (hairlineColour);
    g.drawRoundedRectangle (0.5f, 0.5f, static_cast<float> (juce::jmax (w - 1, 0)),
                            static_cast<float> (juce::jmax (h - 1, 0)), 4.0f, 1.0f);

    // Texts left to right in the content area; the chevron keeps the rightmost 16 px.
    const auto contentWidth = juce::jmax (w - 24, 0);
    const auto rowHeight = juce::jmax (h, 0);
    const auto chevronWidth = juce::jmin (16, contentWidth);
    auto remaining = contentWidth - chevronWidth;

    const auto captionWidth = juce::jmin (54, remaining);
    remaining -= captionWidth;
    // Example: w = 240 gives content 216 and chevron 16, leaving 200, then 146 after the caption.
    // If edited, the name gets min(146, max(90, 40)) = 90 and EDITED gets 56; if not, the name
    // gets all 146. With w = 120 only 26 is left for the name, so EDITED gets nothing.
    const auto nameWidth = edited ? juce::jmin (remaining, juce::jmax (remaining - 56, 40)) : remaining;

    if (captionWidth > 0)
    {
        g.setColour (idleGreyColour);
        g.setFont (uiFont (9.0f, false));
        g.drawText ("PRESET", 12, 0, captionWidth, rowHeight, juce::Justification::centredLeft, true);
    }

    if (nameWidth > 0)
    {
        g.setColour (textColour);
        g.setFont (uiFont (10.0f, true));
        g.drawText (presetText.toUpperCase(), 12 + captionWidth, 0, nameWidth, rowHeight,
                    juce::Justification::centredLeft, true);
    }

    // The EDITED tag is drawn only in the width the name leaves over.
    if (edited && remaining - nameWidth > 0)
    {
        g.setColour (accentColour);
        g.setFont (uiFont (9.0f, false));
        g.drawText ("EDITED", 12 + captionWidth + nameWidth, 0, remaining - nameWidth, rowHeight,
                    juce::Justification::centredLeft, true);
    }

    // Content starts at x = 12 and the chevron takes its last chevronWidth pixels. Example: w =
    // 240 gives 12 + 216 - 16 + 8 = 220.
    const auto cx = static_cast<float> (12 + contentWidth - chevronWidth) + static_cast<float> (chevronWidth) / 2.0f;
    const auto cy = static_cast<float> (rowHeight) / 2.0f;
    juce::Path chevron;
    // A downward V, 7 px wide and 4 px tall, centred on (cx, cy).
    chevron.startNewSubPath (cx - 3.5f, cy - 2.0f);
    chevron.lineTo (cx, cy + 2.0f);
    chevron.lineTo (cx + 3.5f, cy - 2.0f);
    g.setColour (mutedTextColour);
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
DeltaButton::DeltaButton() = default;

DeltaButton::~DeltaButton() = default;

void DeltaButton::setToggled (bool shouldBeToggled)
{
    if (toggled == shouldBeToggled)
        return;
    toggled = shouldBeToggled;
    repaint();
}

void DeltaButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void DeltaButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void DeltaButton::mouseUp (const juce::MouseEvent& event)
{
    if (! isClick (event))
        return;
    // The state flips before the callback runs, so onStateChange receives the new value.
    // setToggled never calls it.
    toggled = ! toggled;
    if (onStateChange)
        onStateChange (toggled);
    repaint();
}

void DeltaButton::paint (juce::Graphics& g)
{
    // Inset 1 px on each side, with sizes clamped at zero.
    const auto rw = static_cast<float> (juce::jmax (getWidth() - 2, 0));
    const auto rh = static_cast<float> (juce::jmax (getHeight() - 2, 0));
    const juce::Rectangle<float> r (1.0f, 1.0f, rw, rh);

    if (toggled)
        g.setColour (accentColour.withAlpha (hovered ? 0.18f : 0.12f));
    else
        g.setColour (hovered ? hairlineColour : panelColour);
    g.fillRoundedRectangle (r, 4.0f);

    g.setColour (toggled ? accentColour.withAlpha (static_cast<juce::uint8> (0x80)) : hairlineColour);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);

    const auto cx = 1.0f + rw / 2.0f;
    const auto cy = 1.0f + rh / 2.0f;
    // Example: a 42 x 42 button gives rw = 40, s = 16.8 and k ≈ 10.4. The apex sits k above the
    // centre and the base s / 2 below it.
    const auto s = 0.42f * juce::jmin (rw, rh);
    const auto k = 0.62f * s;
    juce::Path triangle;
    triangle.startNewSubPath (cx, cy - k);
    triangle.lineTo (cx - k, cy + s / 2.0f);
    triangle.lineTo (cx + k, cy + s / 2.0f);
    triangle.closeSubPath();
    g.setColour (toggled ? accentColour : mutedTextColour);
    g.strokePath (triangle, juce::PathStrokeType (1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace korvalin
