/*
 * Provides the editor's shared drawing style: embedded typefaces loaded once, font factories, a
 * recessed-panel painter and colour and geometry helpers. readFontMetrics walks a font file's
 * table directory to find the head, hhea and OS/2 tables and reads vertical metrics from them. On
 * Windows, loadTypeface uses those metrics to wrap a typeface whose usWin metrics disagree with
 * its hhea metrics, so glyphs get hhea proportions. getFonts builds one Fonts on its first call,
 * and every font factory goes through makeFont, which sets the pixel height to 1.25 times the
 * nominal size.
 */
#include "EditorStyle.h"

#include "BinaryData.h"

namespace korvalin
{
namespace
{
/** Big-endian reads that turn into zeros, and clear ok, past the end of the data. */
struct BigEndianReader
{
    // Reads count bytes as a big-endian unsigned value; for example, 0x01 0x02 gives 258. The
    // bound is written as count > size - at so that at + count can't overflow. Once a read fails,
    // ok stays false for all later reads.
    juce::uint32 read (size_t at, size_t count)
    {
        if (at > size || count > size - at)
        {
            ok = false;
            return 0;
        }

        juce::uint32 value = 0;
        for (size_t i = 0; i < count; ++i)
            value = (value << 8) | bytes[at + i];
        return value;
    }

    int u16 (size_t at) { return static_cast<int> (read (at, 2)); }
    // The 16-bit value is reinterpreted as signed, so 0xFFFE becomes -2.
    int s16 (size_t at) { return static_cast<juce::int16> (read (at, 2)); }
    size_t u32 (size_t at) { return read (at, 4); }

    const juce::uint8* bytes;
    size_t size;
    bool ok = true;
};

// Packs four characters with the first in the high byte, which matches a u32 read of a table
// record's tag. The char[5] parameter counts the terminator, so only a four-character literal
// fits.
constexpr size_t tableTag (const char (&name)[5])
{
    return (size_t (juce::uint8 (name[0])) << 24) | (size_t (juce::uint8 (name[1])) << 16)
         | (size_t (juce::uint8 (name[2])) << 8) | size_t (juce::uint8 (name[3]));
}

#if JUCE_WINDOWS
/** JUCE's Windows typefaces come from GDI, which scales a font so that usWinAscent +
    usWinDescent fill its height, where FreeType on Linux fills it with the hhea ascender
    and descender. This face shows a GDI typeface's glyphs at the hhea proportions, so
    text has one size and one baseline on both. */
class HheaProportionedTypeface final : public juce::Typeface
{
public:
    // Example: win 1200 + 300 = 1500 and hhea 1000 + 250 = 1250 give scale 1.2 and ascent 0.8. A
    // positive hhea sum is guaranteed by readFontMetrics.
    HheaProportionedTypeface (juce::Typeface::Ptr gdiTypeface, const FontMetrics& metrics)
        : juce::Typeface (gdiTypeface->getName(), gdiTypeface->getStyle()),
          gdi (std::move (gdiTypeface)),
          scale (static_cast<float> (metrics.winAscent + metrics.winDescent)
                 / static_cast<float> (metrics.hheaAscent + metrics.hheaDescent)),
          ascent (static_cast<float> (metrics.hheaAscent) / static_cast<float> (metrics.hheaAscent + metrics.hheaDescent))
    {
    }

    // Ascent and descent are fractions of the font height that always add up to 1.
    float getAscent() const override { return ascent; }
    float getDescent() const override { return 1.0f - ascent; }
    // Widths and the points factor are scaled by the same factor as the outlines, so measured text
    // matches drawn text.
    float getHeightToPointsFactor() const override { return gdi->getHeightToPointsFactor() * scale; }
    float getStringWidth (const juce::String& text) override { return gdi->getStringWidth (text) * scale; }

    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        // Only the offsets this call appends are scaled; entries already in the array are left as
        // they are.
        const auto first = xOffsets.size();
        gdi->getGlyphPositions (text, glyphs, xOffsets);
        for (int i = first; i < xOffsets.size(); ++i)
            xOffsets.getReference (i) *= scale;
    }

    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override
    {
        if (! gdi->getOutlineForGlyph (glyphNumber, path))
            return false;
        // The outline is scaled about the glyph origin, so the baseline stays in place.
        path.applyTransform (juce::AffineTransform::scale (scale));
        return true;
    }

private:
    const juce::Typeface::Ptr gdi;
    const float scale;
    const float ascent;
};
#endif

juce::Typeface::Ptr loadTypeface (const char* data, int size)
{
    // The wrapper is used only when the typeface loaded, its metrics could be read, and a positive
    // usWin sum differs from the hhea sum. Otherwise the plain typeface is returned, which may be
    // null.
    auto typeface = juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
   #if JUCE_WINDOWS
    const auto metrics = readFontMetrics (data, static_cast<size_t> (size));
    if (typeface != nullptr && metrics.has_value() && metrics->winAscent + metrics->winDescent > 0
        && metrics->winAscent + metrics->winDescent != metrics->hheaAscent + metrics->hheaDescent)
        return new HheaProportionedTypeface (typeface, *metrics);
   #endif
    return typeface;
}

// Every editor font goes through here: the typeface at a pixel height of
// nominal size x 1.25. A typeface that failed to load falls back to the
// framework's default face.
juce::Font makeFont (const juce::Typeface::Ptr& typeface, float nominalSize)
{
    // Example: nominal size 10 gives a height of 12.5 pixels.
    const auto height = nominalSize * 1.25f;
    if (typeface == nullptr)
        return juce::Font (height);
    return juce::Font (typeface).withHeight (height);
}
} // namespace

// A load that fails leaves its member null, and makeFont then falls back to the default face.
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

std::optional<FontMetrics> readFontMetrics (const void* data, size_t size)
{
    if (data == nullptr)
        return std::nullopt;

    // In the table directory the table count is at offset 4, and 16-byte records start at 12. Each
    // record holds its tag at +0 and its table offset at +8.
    BigEndianReader reader { static_cast<const juce::uint8*> (data), size };
    size_t head = 0, hhea = 0, os2 = 0;
    const auto tableCount = reader.u16 (4);

    // The loop stops as soon as any read runs past the data.
    for (int i = 0; i < tableCount && reader.ok; ++i)
    {
        const auto record = 12 + 16 * static_cast<size_t> (i);
        const auto tag = reader.u32 (record);
        const auto offset = reader.u32 (record + 8);
        if (tag == tableTag ("head"))
            head = offset;
        else if (tag == tableTag ("hhea"))
            hhea = offset;
        else if (tag == tableTag ("OS/2"))
            os2 = offset;
    }

    // An offset of 0 means that the table was never found.
    if (head == 0 || hhea == 0 || os2 == 0)
        return std::nullopt;

    FontMetrics metrics;
    // Each value comes from a fixed position in its table. The descender is negated so that it is
    // stored as a positive depth, and the cap height is read only from OS/2 version 2 or later.
    metrics.unitsPerEm = reader.u16 (head + 18);
    metrics.hheaAscent = reader.s16 (hhea + 4);
    metrics.hheaDescent = -reader.s16 (hhea + 6);
    metrics.winAscent = reader.u16 (os2 + 74);
    metrics.winDescent = reader.u16 (os2 + 76);
    metrics.capHeight = reader.u16 (os2) >= 2 ? reader.s16 (os2 + 88) : 0;

    // This one ok check covers every read above, because reads past the end returned 0 and cleared
    // it.
    if (! reader.ok || metrics.unitsPerEm <= 0 || metrics.hheaAscent + metrics.hheaDescent <= 0)
        return std::nullopt;
    return metrics;
}

const Fonts& getFonts()
{
    // A function-local static, built on the first call and kept until the module unloads.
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
    // Measures the box of every glyph, with whitespace included (true), so trailing spaces add to
    // the width.
    return arrangement.getBoundingBox (0, -1, true).getWidth();
}

void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize)
{
    // The gradient runs vertically, from lighter at the top edge to darker at the bottom.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1a1a1au), 0.0f, bounds.getY(),
                                             juce::Colour (0xff0e0e0eu), 0.0f, bounds.getBottom(), false));
    g.fillRoundedRectangle (bounds, cornerSize);

    // The highlight and shadow lines cover only the straight edge between the corners. They are
    // skipped when the panel is narrower than two corners.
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
    // x uses sin and y uses minus cos, so angle 0 points straight up and π/2 points right, since y
    // grows downward.
    return { centreX + std::sin (angle) * radius, centreY - std::cos (angle) * radius };
}

juce::Colour accentWithAlpha (float opacity)
{
    // Clamped here: the framework rounds the same way but asserts on values outside 0..1.
    return accentColour.withAlpha (juce::jlimit (0.0f, 1.0f, opacity));
}

juce::Colour colourFromBytes (int red, int green, int blue, float opacity)
{
    // Each byte is divided by 255; for example, 255 becomes 1.0 and 0 becomes 0.0.
    return juce::Colour::fromFloatRGBA (static_cast<float> (red) / 255.0f,
                                        static_cast<float> (green) / 255.0f,
                                        static_cast<float> (blue) / 255.0f,
                                        opacity);
}
} // namespace korvalin
