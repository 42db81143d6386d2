/*
 * Paints the editor's fixed artwork from rectangles that resized() stores in the shared impl,
 * while the widgets paint themselves. paint() draws beneath the children: a black ground, a
 * rounded body, and the header and BALANCE panels with their text and logo disc.
 * paintOverChildren() draws on top of them, and only while the processor is bypassed. It dims the
 * effect modules and the BALANCE bar and writes a caption across the modules. Both return early
 * when impl is null.
 */
#include "EditorImpl.h"

#include "EditorStyle.h"

namespace korvalin
{
namespace
{
/** Bounds inset by half a pixel, so that a 1-pixel outline falls on whole pixels. */
juce::Rectangle<float> halfPixelPanelBounds (juce::Rectangle<int> r)
{
    // Example: (10, 10, 100, 50) becomes (10.5, 10.5, 99, 49), so a 1-pixel stroke centred on each
    // edge covers exactly one pixel row or column. Sizes clamp at zero for an empty rectangle.
    return { (float) r.getX() + 0.5f, (float) r.getY() + 0.5f,
             (float) juce::jmax (r.getWidth() - 1, 0), (float) juce::jmax (r.getHeight() - 1, 0) };
}

/** Darker towards the corners, lighter in the middle. */
void fillVeil (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto bounds = area.toFloat();
    // The final true makes the gradient radial, running from the centre out to the top-left
    // corner. Its radius is therefore half the diagonal, and every corner gets the darker colour.
    g.setGradientFill (juce::ColourGradient (colourFromBytes (20, 21, 24, 0.62f), bounds.getCentre(),
                                             colourFromBytes (4, 4, 6, 0.82f), bounds.getTopLeft(), true));
    g.fillRect (area);
}
} // namespace

void AudioPluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (impl == nullptr)
        return;

    const auto& d = *impl;
    const float width = (float) getWidth();
    const float height = (float) getHeight();

    // Opaque black first, so the pixels outside the body's rounded corners show black.
    g.fillAll (juce::Colour (0xff000000));

    // The body is inset 4 px on each side, and its size clamps at zero when the window is smaller
    // than 8 px.
    const juce::Rectangle<float> body (4.0f, 4.0f, juce::jmax (width - 8.0f, 0.0f), juce::jmax (height - 8.0f, 0.0f));
    g.setGradientFill (juce::ColourGradient::vertical (panelColour, body.getY(), juce::Colour (0xff131313), body.getBottom()));
    g.fillRoundedRectangle (body, 8.0f);
    g.setColour (juce::Colours::white.withAlpha (0.04f));
    // A faint one-pixel highlight just under the body's top edge, starting 14 px in.
    g.fillRect (juce::Rectangle<float> (14.0f, 5.0f, body.getWidth() - 20.0f, 1.0f));
    g.setColour (juce::Colour (0xff333333));
    g.drawRoundedRectangle (body, 8.0f, 1.0f);

    // Header: panel, title and maker line in the text column, logo disc, version.
    drawPanel (g, halfPixelPanelBounds (d.headerArea), 6.0f);

    // These insets repeat resized()'s reduced (20, 14) and its 280-px title column, so the text
    // lands in the space that the layout leaves free.
    const int innerX = d.headerArea.getX() + 20;
    const int innerY = d.headerArea.getY() + 14;
    const int innerWidth = juce::jmax (d.headerArea.getWidth() - 40, 0);
    const int innerHeight = juce::jmax (d.headerArea.getHeight() - 28, 0);
    const int textColumn = juce::jmin (280, innerWidth);
    const int titleRow = juce::jmin (32, innerHeight);

    g.setColour (juce::Colour (0xffffffff));
    g.setFont (displayFont (24.0f));
    // One line, bottom-left, so the title sits on the lower edge of its row, directly above the
    // maker line.
    g.drawFittedText ("KORVALIN", { innerX, innerY, textColumn, titleRow }, juce::Justification::bottomLeft, 1);

    g.setColour (mutedTextColour);
    g.setFont (uiFont (9.0f, true));
    g.drawText ("BRENMOOR SOUND", juce::Rectangle<int> (innerX, innerY + titleRow, textColumn, innerHeight - titleRow),
                juce::Justification::topLeft, true);

    const auto disc = d.logoArea.toFloat();
    g.setColour (panelColour);
    g.fillEllipse (disc);
    g.setColour (hairlineColour);
    g.drawEllipse (disc, 1.0f);

    // Without a valid image only the disc is drawn. Otherwise the image is fitted 6 px inside the
    // disc on every side.
    if (d.logoImage.isValid())
    {
        const auto logo = d.logoArea;
        g.drawImageWithin (d.logoImage, logo.getX() + 6, logo.getY() + 6,
                           juce::jmax (logo.getWidth() - 12, 0), juce::jmax (logo.getHeight() - 12, 0),
                           juce::RectanglePlacement::centred, false);
    }

    g.setColour (mutedTextColour);
    g.setFont (uiFont (10.0f, false));
    g.drawText ("V1.1.0", d.versionArea, juce::Justification::centred, true);

    // BALANCE bar panel and caption; its widgets paint themselves.
    drawPanel (g, halfPixelPanelBounds (d.balanceArea), 6.0f);

    const auto& balance = d.balanceArea;
    g.setColour (mutedTextColour);
    g.setFont (displayFont (14.0f));
    // The caption starts 20 px in and is at most 80 px wide, which falls inside the 18 + 72 px
    // that resized() leaves empty on the left of the bar.
    g.drawText ("BALANCE",
                juce::Rectangle<int> (balance.getX() + 20, balance.getY(),
                                      juce::jmin (80, juce::jmax (balance.getWidth() - 40, 0)),
                                      juce::jmax (balance.getHeight(), 0)),
                juce::Justification::centredLeft, true);
}

void AudioPluginAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // The timer repaints the editor whenever the bypass state changes, which is how this veil
    // appears and disappears.
    if (impl == nullptr || ! impl->isBypassed())
        return;

    const auto& d = *impl;

    // Veil the effect modules but leave the Levels frame, with its bypass button, clear.
    const auto& modules = d.moduleArea;
    // The veil stops 4 px short of the Levels frame, inside the 6-px gap. left is clamped so the
    // width can never go negative.
    const int right = d.levelsFrame->getX() - 4;
    const int left = juce::jmin (modules.getX(), right);
    const juce::Rectangle<int> effects (left, modules.getY(), right - left, modules.getHeight());

    fillVeil (g, effects);
    fillVeil (g, d.balanceArea);

    // The caption is centred over the veiled modules only.
    g.setColour (colourFromBytes (150, 152, 158, 0.55f));
    g.setFont (displayFont (60.0f));
    g.drawText ("BYPASSED", effects, juce::Justification::centred, true);
}
} // namespace korvalin
