#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The editor's shared look: palette, embedded typefaces and small drawing
// helpers. Message thread only.
namespace korvalin
{
// Palette.
inline const juce::Colour textColour { 0xfff4f6f8u };
inline const juce::Colour hairlineColour { 0xff353534u };
inline const juce::Colour mutedTextColour { 0xffd6dce2u };
inline const juce::Colour accentColour { 0xfff21d24u };
inline const juce::Colour panelColour { 0xff1c1b1bu };

// Grey of idle icons and captions that several widgets share.
inline const juce::Colour idleGreyColour { 0xff9aa4adu };

/** Vertical metrics of a TrueType/OpenType font, in font units, from its head, hhea and OS/2 tables. */
struct FontMetrics
{
    int unitsPerEm = 0;
    int hheaAscent = 0;  // hhea ascender
    int hheaDescent = 0; // hhea descender as a depth below the baseline (positive)
    int winAscent = 0;   // OS/2 usWinAscent
    int winDescent = 0;  // OS/2 usWinDescent
    int capHeight = 0;   // OS/2 sCapHeight; 0 before OS/2 version 2
};

/** The metrics of a font file in memory; nothing when a table is missing or cut short. */
std::optional<FontMetrics> readFontMetrics (const void* data, size_t size);

/** The four typefaces compiled into the plug-in, parsed once per module. Glyphs are
    sized from each font's hhea ascender and descender on every platform. */
struct Fonts
{
    Fonts();
    ~Fonts();

    juce::Typeface::Ptr oswaldSemiBold;
    juce::Typeface::Ptr interRegular;
    juce::Typeface::Ptr interSemiBold;
    juce::Typeface::Ptr jetBrainsMono;

    JUCE_DECLARE_NON_COPYABLE (Fonts)
};

/** The module-wide Fonts, built on the first call. */
const Fonts& getFonts();

/** Oswald SemiBold for titles and captions; the height is size x 1.25 pixels. */
juce::Font displayFont (float size);
/** Inter for labels and buttons; the height is size x 1.25 pixels. */
juce::Font uiFont (float size, bool semiBold);
/** JetBrains Mono for numbers and readouts; the height is size x 1.25 pixels. */
juce::Font monoFont (float size);

/** Width of a single line of text, measured the way the text is laid out. */
float measureStringWidth (const juce::Font& font, const juce::String& text);

/** A recessed panel: gradient fill, top highlight, bottom shadow, hairline outline. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> bounds, float cornerSize);

/** The point at an angle (radians, clockwise from twelve o'clock) and a radius from a centre. */
juce::Point<float> polarPoint (float centreX, float centreY, float radius, float angle);

/** accentColour with the given opacity (clamped to 0..1). */
juce::Colour accentWithAlpha (float opacity);

/** A colour from 0..255 channel bytes and a 0..1 opacity. */
juce::Colour colourFromBytes (int red, int green, int blue, float opacity);
} // namespace korvalin
