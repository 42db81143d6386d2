#include "EditorTestSupport.h"

#include "editor/EditorStyle.h"

#include "BinaryData.h"

// Text has one size everywhere: at a font height h, a capital stands
// h x capHeight / (hhea ascender + descender) tall, with its top
// h x (ascender - capHeight) / (ascender + descender) below the top of the line.
// That is how FreeType sizes the embedded fonts on Linux; JUCE's Windows
// typefaces (GDI) would size them from the OS/2 win metrics instead. These
// tests run in the Linux unit tests and again under Wine.
namespace korvalin
{
namespace
{
struct Face
{
    const char* name;
    std::function<juce::Font (float)> font;
    const char* data;
    int size;
};

const std::vector<Face>& faces()
{
    static const std::vector<Face> list {
        { "Oswald SemiBold", [] (float s) { return displayFont (s); }, BinaryData::OswaldSemiBold_ttf,
          BinaryData::OswaldSemiBold_ttfSize },
        { "Inter Regular", [] (float s) { return uiFont (s, false); }, BinaryData::Inter_24ptRegular_ttf,
          BinaryData::Inter_24ptRegular_ttfSize },
        { "Inter SemiBold", [] (float s) { return uiFont (s, true); }, BinaryData::Inter_24ptSemiBold_ttf,
          BinaryData::Inter_24ptSemiBold_ttfSize },
        { "JetBrains Mono", [] (float s) { return monoFont (s); }, BinaryData::JetBrainsMonoRegular_ttf,
          BinaryData::JetBrainsMonoRegular_ttfSize },
    };
    return list;
}

FontMetrics metricsOf (const Face& face)
{
    const auto metrics = readFontMetrics (face.data, static_cast<size_t> (face.size));
    EXPECT_TRUE (metrics.has_value()) << face.name;
    return metrics.value_or (FontMetrics {});
}

struct Expected
{
    float capHeight, capTop;
};

Expected expectedCapOf (const FontMetrics& m, float fontHeight)
{
    const auto line = static_cast<float> (m.hheaAscent + m.hheaDescent);
    return { fontHeight * static_cast<float> (m.capHeight) / line,
             fontHeight * static_cast<float> (m.hheaAscent - m.capHeight) / line };
}

/** The ink of light text on a plain background, in rows: each row counts by how far
    its strongest pixel goes from the background towards the ink, so that the
    anti-aliased top and bottom rows count by their coverage. */
struct InkRows
{
    float height = 0.0f; // summed coverage
    float top = -1.0f;   // top edge, with the first row's coverage as a fraction
};

InkRows measureInk (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, juce::Colour ink)
{
    auto level = [] (juce::Colour c) { return static_cast<float> (c.getRed() + c.getGreen() + c.getBlue()); };
    const auto from = level (background);
    const auto range = level (ink) - from;

    InkRows rows;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        float strongest = 0.0f;
        for (int x = area.getX(); x < area.getRight(); ++x)
            strongest = juce::jmax (strongest, juce::jlimit (0.0f, 1.0f, (level (image.getPixelAt (x, y)) - from) / range));

        // Faint rows are the anti-aliased sides of round letters, not the caps' edges.
        if (strongest < 0.02f)
            continue;
        if (rows.top < 0.0f)
            rows.top = static_cast<float> (y) + 1.0f - strongest;
        rows.height += strongest;
    }
    return rows;
}

TEST (TextSize, CapitalsHaveTheHeightOfTheFontsHheaMetrics)
{
    for (const auto& face : faces())
    {
        const auto metrics = metricsOf (face);
        ASSERT_GT (metrics.capHeight, 0) << face.name;

        for (const float size : { 9.0f, 10.0f, 14.0f, 24.0f, 60.0f })
        {
            SCOPED_TRACE (juce::String (face.name) + " at size " + juce::String (size));
            const auto font = face.font (size);
            EXPECT_FLOAT_EQ (font.getHeight(), size * 1.25f);

            // Capitals with flat tops and feet, from the top of a line box at y = 10.
            juce::Image image (juce::Image::ARGB, 400, 120, true);
            {
                juce::Graphics g (image);
                g.fillAll (juce::Colours::black);
                g.setColour (juce::Colours::white);
                g.setFont (font);
                g.drawText ("HEIH", juce::Rectangle<int> (4, 10, 392, 100), juce::Justification::topLeft, false);
            }
            test::writeArtefact (image, "text-" + juce::String (face.name).replaceCharacter (' ', '-')
                                            + "-" + juce::String (size) + ".png");

            // Glyphs sit on whole-pixel baselines, and below 25 px JUCE moves cap tops
            // and baselines onto whole pixels as well.
            const bool snapped = font.getHeight() < 25.0f;
            const auto expected = expectedCapOf (metrics, font.getHeight());
            const auto ink = measureInk (image, image.getBounds(), juce::Colours::black, juce::Colours::white);
            EXPECT_NEAR (ink.height, expected.capHeight, snapped ? 1.0f : 0.5f);
            EXPECT_NEAR (ink.top, 10.0f + expected.capTop, snapped ? 1.0f : 0.75f);
        }
    }
}

TEST (TextSize, FontMetricsComeFromTheFontsTables)
{
    // The fonts as their makers ship them.
    const auto oswald = metricsOf (faces()[0]);
    EXPECT_EQ (oswald.unitsPerEm, 1000);
    EXPECT_EQ (oswald.hheaAscent, 1193);
    EXPECT_EQ (oswald.hheaDescent, 289);
    EXPECT_EQ (oswald.winAscent, 1325);
    EXPECT_EQ (oswald.winDescent, 377);
    EXPECT_EQ (oswald.capHeight, 810);

    const auto inter = metricsOf (faces()[1]);
    EXPECT_EQ (inter.unitsPerEm, 2048);
    EXPECT_EQ (inter.hheaAscent + inter.hheaDescent, 2478);
    EXPECT_EQ (inter.winAscent + inter.winDescent, 2929);

    // Cut short anywhere in its first kilobyte (copied, so that a sanitizer sees any
    // read past the cut), the file gives no metrics until the tables it needs are
    // whole, and from then on the full file's.
    const auto& face = faces()[0];
    auto fields = [] (const FontMetrics& m)
    { return std::tie (m.unitsPerEm, m.hheaAscent, m.hheaDescent, m.winAscent, m.winDescent, m.capHeight); };
    int firstWhole = -1;
    for (int cut = 0; cut <= 1024; ++cut)
    {
        juce::HeapBlock<char> copy (static_cast<size_t> (juce::jmax (cut, 1)));
        std::memcpy (copy.get(), face.data, static_cast<size_t> (cut));
        const auto metrics = readFontMetrics (copy.get(), static_cast<size_t> (cut));
        if (firstWhole < 0 && metrics.has_value())
            firstWhole = cut;
        ASSERT_EQ (metrics.has_value(), firstWhole >= 0) << cut;
        if (metrics.has_value())
        {
            ASSERT_TRUE (fields (*metrics) == fields (oswald)) << cut;
        }
    }
    EXPECT_GT (firstWhole, 100);
    EXPECT_FALSE (readFontMetrics (nullptr, 1000).has_value());
}

// The editor's own texts, in its 940 x 620 snapshot: the title, the maker line
// and the bypass caption stand as tall as their fonts make them.
class EditorText : public test::EditorFixture
{
};

TEST_F (EditorText, TitleMakerLineAndBypassCaptionHaveTheirFontsCapHeights)
{
    auto editor = makeEditor();
    tick (*editor);
    setSwitch (ParameterIds::bypass, true);
    tick (*editor);
    const auto image = test::renderComponent (*editor);
    ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 940, 620));

    const auto oswald = metricsOf (faces()[0]);
    const auto interSemiBold = metricsOf (faces()[2]);
    const struct
    {
        const char* text;
        juce::Rectangle<int> area;
        float capHeight;
    } texts[] = {
        { "KORVALIN", { 32, 26, 12, 32 }, expectedCapOf (oswald, displayFont (24.0f).getHeight()).capHeight },
        { "BRENMOOR SOUND", { 32, 58, 7, 16 }, expectedCapOf (interSemiBold, uiFont (9.0f, true).getHeight()).capHeight },
        { "BYPASSED", { 330, 262, 50, 73 }, expectedCapOf (oswald, displayFont (60.0f).getHeight()).capHeight },
    };

    for (const auto& text : texts)
    {
        // Light text on a dark panel: the darkest pixel is the panel, the brightest the text.
        auto background = juce::Colours::white;
        auto ink = juce::Colours::black;
        for (int y = text.area.getY(); y < text.area.getBottom(); ++y)
            for (int x = text.area.getX(); x < text.area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                background = c.getPerceivedBrightness() < background.getPerceivedBrightness() ? c : background;
                ink = c.getPerceivedBrightness() > ink.getPerceivedBrightness() ? c : ink;
            }

        EXPECT_NEAR (measureInk (image, text.area, background, ink).height, text.capHeight, 1.0f) << text.text;
    }
}
} // namespace
} // namespace korvalin
