/*
 * Checks the shared editor style helpers against exact expectations: colours built from an
 * opacity, the polar-to-screen mapping used for dials, the fixed palette, the embedded fonts and
 * their size scaling, the logo image and the layered panel drawing. Most checks are table-driven
 * loops over exact ARGB values, or pixel samples of small images painted over a black fill. The
 * painted images are also written out as artefacts.
 */
#include "WidgetTestSupport.h"

#include "editor/EditorStyle.h"

#include "BinaryData.h"

namespace korvalin
{
namespace
{
TEST (EditorStyle, AccentWithAlphaReplacesOnlyTheAlphaByte)
{
    // Each opacity becomes alpha = opacity × 255, rounded, and the accent's RGB bytes stay
    // unchanged. For example, 0.35 gives 89.25, so 0x59, and 0.3 gives 76.5, which lands on the
    // even 76 (0x4c). Opacities below 0 clamp to 0x00 and those above 1 clamp to 0xff.
    const struct
    {
        float opacity;
        juce::uint32 argb;
    } cases[] = {
        { 0.0f, 0x00f21d24u },  { 1.0f, 0xfff21d24u }, { 0.35f, 0x59f21d24u }, { 0.55f, 0x8cf21d24u },
        { 0.18f, 0x2ef21d24u }, { 0.5f, 0x80f21d24u }, // 127.5 rounds to the even 128
        { -0.3f, 0x00f21d24u }, { 1.7f, 0xfff21d24u },  { 0.3f, 0x4cf21d24u }, { 0.7f, 0xb2f21d24u },
    };
    for (const auto& c : cases)
        EXPECT_EQ (accentWithAlpha (c.opacity).getARGB(), c.argb) << "opacity " << c.opacity;
}

TEST (EditorStyle, ColourFromBytesKeepsTheBytes)
{
    // The same rounding applies to caller-given bytes: 0.92 × 255 = 234.6 becomes 0xeb, and 0.85 ×
    // 255 = 216.75 becomes 0xd9.
    const struct
    {
        int r, g, b;
        float opacity;
        juce::uint32 argb;
    } cases[] = {
        { 255, 46, 46, 0.92f, 0xebff2e2eu },   { 225, 227, 232, 0.4f, 0x66e1e3e8u },
        { 150, 8, 8, 0.85f, 0xd9960808u },     { 0, 0, 0, 0.45f, 0x73000000u },
        { 255, 255, 255, 0.12f, 0x1fffffffu }, { 236, 240, 245, 0.78f, 0xc7ecf0f5u },
    };
    for (const auto& c : cases)
        EXPECT_EQ (colourFromBytes (c.r, c.g, c.b, c.opacity).getARGB(), c.argb);
}

TEST (EditorStyle, PolarPointStartsAtTwelveAndTurnsClockwise)
{
    const auto pi = juce::MathConstants<float>::pi;
    // The expected points fit x = cx + r·sin(angle) and y = cy − r·cos(angle). Angle 0 is straight
    // up, π/2 is to the right, and 1.25π lands lower left at (cx − r√0.5, cy + r√0.5).
    const struct
    {
        float cx, cy, radius, angle, x, y;
    } cases[] = {
        { 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, -10.0f },
        { 0.0f, 0.0f, 10.0f, pi / 2.0f, 10.0f, 0.0f },
        { 0.0f, 0.0f, 10.0f, pi, 0.0f, 10.0f },
        { 45.0f, 45.0f, 30.96f, 1.25f * pi, 45.0f - 30.96f * std::sqrt (0.5f), 45.0f + 30.96f * std::sqrt (0.5f) },
    };
    for (const auto& c : cases)
    {
        const auto p = polarPoint (c.cx, c.cy, c.radius, c.angle);
        EXPECT_NEAR (p.x, c.x, 1.0e-4f);
        EXPECT_NEAR (p.y, c.y, 1.0e-4f);
    }
}

TEST (EditorStyle, PaletteValues)
{
    EXPECT_EQ (textColour.getARGB(), 0xfff4f6f8u);
    EXPECT_EQ (hairlineColour.getARGB(), 0xff353534u);
    EXPECT_EQ (mutedTextColour.getARGB(), 0xffd6dce2u);
    EXPECT_EQ (accentColour.getARGB(), 0xfff21d24u);
    EXPECT_EQ (panelColour.getARGB(), 0xff1c1b1bu);
}

TEST (EditorStyle, EmbeddedFontsLoadWithTheirFamilies)
{
    // getFonts is compared by address at the end, so every call must return the same object. The
    // pointers are asserted non-null first, so the name checks never dereference a missing face.
    const auto& fonts = getFonts();
    ASSERT_NE (fonts.oswaldSemiBold, nullptr);
    ASSERT_NE (fonts.interRegular, nullptr);
    ASSERT_NE (fonts.interSemiBold, nullptr);
    ASSERT_NE (fonts.jetBrainsMono, nullptr);
    EXPECT_TRUE (fonts.oswaldSemiBold->getName().startsWith ("Oswald"));
    EXPECT_TRUE (fonts.interRegular->getName().startsWith ("Inter"));
    EXPECT_TRUE (fonts.interSemiBold->getName().startsWith ("Inter"));
    EXPECT_TRUE (fonts.jetBrainsMono->getName().startsWith ("JetBrains Mono"));
    EXPECT_EQ (&getFonts(), &fonts) << "one shared Fonts object";
}

TEST (EditorStyle, FontFunctionsScaleTheNominalSize)
{
    const auto& fonts = getFonts();
    // Each font function multiplies the nominal size by 1.25: 10 gives 12.5, 9 gives 11.25, 24
    // gives 30 and 13 gives 16.25.
    EXPECT_FLOAT_EQ (uiFont (10.0f, false).getHeight(), 12.5f);
    EXPECT_FLOAT_EQ (uiFont (9.0f, true).getHeight(), 11.25f);
    EXPECT_FLOAT_EQ (displayFont (24.0f).getHeight(), 30.0f);
    EXPECT_FLOAT_EQ (monoFont (13.0f).getHeight(), 16.25f);
    EXPECT_EQ (displayFont (13.0f).getTypefacePtr(), fonts.oswaldSemiBold);
    EXPECT_EQ (uiFont (9.0f, false).getTypefacePtr(), fonts.interRegular);
    EXPECT_EQ (uiFont (9.0f, true).getTypefacePtr(), fonts.interSemiBold);
    EXPECT_EQ (monoFont (10.0f).getTypefacePtr(), fonts.jetBrainsMono);

    // A monospaced face: every glyph has the same advance.
    const auto mono = monoFont (10.0f);
    // Four narrow glyphs and four wide glyphs measure the same only in a fixed-advance face.
    EXPECT_FLOAT_EQ (mono.getStringWidthFloat ("iiii"), mono.getStringWidthFloat ("WWWW"));
}

TEST (EditorStyle, LogoIsA256SquareWithAlpha)
{
    const auto logo = juce::ImageCache::getFromMemory (BinaryData::brenmoorsoundwhite_png,
                                                       BinaryData::brenmoorsoundwhite_pngSize);
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getWidth(), 256);
    EXPECT_EQ (logo.getHeight(), 256);
    EXPECT_TRUE (logo.hasAlphaChannel());

    // White artwork on a transparent background.
    EXPECT_EQ (logo.getPixelAt (0, 0).getAlpha(), 0);
    // Counts fully opaque pixels and requires each one to be pure white in its RGB bytes. More
    // than 2000 of the 65536 pixels must be opaque, so an empty or nearly empty image fails.
    int opaque = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (const auto c = logo.getPixelAt (x, y); c.getAlpha() == 255)
            {
                ++opaque;
                EXPECT_EQ (c.getARGB() & 0xffffffu, 0xffffffu);
            }
    EXPECT_GT (opaque, 2000);
}

TEST (EditorStyle, DrawPanelLayers)
{
    // Half-pixel bounds centre the 1-pixel outline on pixel rows 0 and 39, so it covers whole
    // pixels instead of spreading over two rows.
    juce::Image image (juce::Image::ARGB, 120, 40, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        drawPanel (g, { 0.5f, 0.5f, 119.0f, 39.0f }, 6.0f);
    }
    test::writeArtefact (image, "panel.png");

    // Outline on whole pixels, the top highlight and the bottom shadow inside it.
    EXPECT_TRUE (test::near (image.getPixelAt (60, 0), hairlineColour, 2));
    EXPECT_TRUE (test::near (image.getPixelAt (60, 39), hairlineColour, 2));
    const auto middle = image.getPixelAt (60, 20);
    const auto highlight = image.getPixelAt (60, 1);
    const auto shadow = image.getPixelAt (60, 38);
    // The highlight row must be brighter than the gradient's top colour, and the shadow row no
    // brighter than its bottom colour. This keeps each line distinguishable from the plain
    // gradient beneath it.
    EXPECT_GT (highlight.getRed(), juce::Colour (0xff1a1a1au).getRed());
    EXPECT_LT (shadow.getRed(), juce::Colour (0xff0e0e0eu).getRed() + 1);
    // The gradient darkens downwards.
    EXPECT_GT (image.getPixelAt (60, 5).getRed(), image.getPixelAt (60, 34).getRed());
    EXPECT_GT (middle.getRed(), 0x0d);
}

TEST (EditorStyle, NarrowPanelHasNoHighlightOrShadow)
{
    // 11 px wide with corner 6: width - 2c is negative.
    juce::Image withLines (juce::Image::ARGB, 11, 40, true);
    juce::Image reference (juce::Image::ARGB, 11, 40, true);
    {
        juce::Graphics g (withLines);
        g.fillAll (juce::Colours::black);
        // Width 10 minus twice the corner of 6 is −2, so the highlight and shadow lines have no
        // straight span to draw.
        drawPanel (g, { 0.5f, 0.5f, 10.0f, 39.0f }, 6.0f);
    }
    {
        // The same panel without the lines: gradient and outline only.
        juce::Graphics g (reference);
        g.fillAll (juce::Colours::black);
        const juce::Rectangle<float> bounds (0.5f, 0.5f, 10.0f, 39.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a1a1au), 0.0f, bounds.getY(),
                                                 juce::Colour (0xff0e0e0eu), 0.0f, bounds.getBottom(), false));
        g.fillRoundedRectangle (bounds, 6.0f);
        g.setColour (hairlineColour);
        g.drawRoundedRectangle (bounds, 6.0f, 1.0f);
    }
    // ASSERT_EQ stops at the first differing pixel instead of reporting up to 440 failures.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ (withLines.getPixelAt (x, y).getARGB(), reference.getPixelAt (x, y).getARGB()) << x << "," << y;
}
} // namespace
} // namespace korvalin
