#include "EditorStyle.h"

#include "BinaryData.h"

namespace korvalin
{
namespace
{
juce::Typeface::Ptr loadTypeface (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
}

// Every editor font goes through here: the typeface at a pixel height of
// nominal size x 1.25. A typeface that failed to load falls back to the
// framework's default face.
juce::Font makeFont (const juce::Typeface::Ptr& typeface, float nominalSize)
{
    const auto height = nominalSize * 1.25f;
    if (typeface == nullptr)
        return juce::Font (height);
    return juce::Font (typeface).withHeight (height);
}
} // namespace

Fonts::Fonts()
    : oswaldSemiBold (loadTypeface (BinaryData::OswaldSemiBold_ttf, BinaryData::OswaldSemiBold_ttfSize)),
      interRegular (loadTypeface (BinaryData::Inter_24ptRegular_ttf, BinaryData::Inter_24ptRegular_ttfSize)),
      interSemiBold (loadTypeface (BinaryData::Inter_24ptSemiBold_ttf, BinaryData::Inter_24ptSemiBold_ttfSize)),
      jetBrainsMono (loadTypeface (BinaryData::JetBrainsMonoRegular_ttf, BinaryData::JetBrainsMonoRegular_ttfSize))
{
}

Fonts::~Fonts()
{
    // Release in reverse order of creation.
    jetBrainsMono = nullptr;
    interSemiBold = nullptr;
    interRegular = nullptr;
    oswaldSemiBold = nullptr;
}

const Fonts& getFonts()
{
    static const Fonts fonts;
    return fonts;
}

juce::Font displayFont (float size)
{
    return makeFont (getFonts().oswaldSemiBold, size);
}

juce::Font uiFont (float size, bool semiBold)
{
    const auto& fonts = getFonts();
    return makeFont (semiBold ? fonts.interSemiBold : fonts.interRegular, size);
}

juce::Font monoFont (float size)
{
    return makeFont (getFonts().jetBrainsMono, size);
}

float measureStringWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement arrangement;
    arrangement.addLineOfText (font, text, 0.0f, 0.0f);
    return arrangement.getBoundingBox (0, -1, true).getWidth();
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a1a1au), 0.0f, bounds.getY(),
                                             juce::Colour (0xff0e0e0eu), 0.0f, bounds.getBottom(), false));
    g.fillRoundedRectangle (bounds, cornerSize);

    const auto lineWidth = bounds.getWidth() - 2.0f * cornerSize;
    if (lineWidth > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (bounds.getX() + cornerSize, bounds.getY() + 1.0f, lineWidth, 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRect (bounds.getX() + cornerSize, bounds.getBottom() - 2.0f, lineWidth, 1.0f);
    }

    g.setColour (hairlineColour);
    g.drawRoundedRectangle (bounds, cornerSize, 1.0f);
}

juce::Point<float> polarPoint (float centreX, float centreY, float radius, float angle)
{
    return { centreX + std::sin (angle) * radius, centreY - std::cos (angle) * radius };
}

juce::Colour accentWithAlpha (float opacity)
{
    // Clamped here: the framework rounds the same way but asserts on values outside 0..1.
    return accentColour.withAlpha (juce::jlimit (0.0f, 1.0f, opacity));
}

juce::Colour colourFromBytes (int red, int green, int blue, float opacity)
{
    return juce::Colour::fromFloatRGBA (static_cast<float> (red) / 255.0f,
                                        static_cast<float> (green) / 255.0f,
                                        static_cast<float> (blue) / 255.0f,
                                        opacity);
}
} // namespace korvalin
