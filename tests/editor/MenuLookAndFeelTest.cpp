/*
 * Tests MenuLookAndFeel by reading its popup-menu colour table and item font, then drawing into
 * ARGB images and sampling pixels. The background test checks for transparent corners, the fill
 * and a hairline outline, and checks that the outline stays when the fill colour changes. Section
 * headers are drawn through drawHeader, and their mixed-case and upper-case renderings are
 * compared pixel by pixel. Bright-pixel counts show where the text lands. Rendered images are
 * saved with test::writeArtefact.
 */
#include "WidgetTestSupport.h"

#include "editor/EditorStyle.h"
#include "editor/MenuLookAndFeel.h"

namespace korvalin
{
namespace
{
TEST (MenuLookAndFeel, ColoursAndItemFont)
{
    MenuLookAndFeel lookAndFeel;
    // Each colour is compared as a packed ARGB value, so a wrong alpha fails as well; plain text
    // and header text must share one value.
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff17171au);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::textColourId).getARGB(), 0xfff4f6f8u);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::headerTextColourId).getARGB(), 0xfff4f6f8u);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId).getARGB(), 0xff4a1414u);
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::highlightedTextColourId).getARGB(), 0xffffffffu);

    const auto font = lookAndFeel.getPopupMenuFont();
    EXPECT_FLOAT_EQ (font.getHeight(), 16.25f);
    // Pointer equality requires the font to use the very typeface object held by getFonts(), not
    // just one with the same name.
    EXPECT_EQ (font.getTypefacePtr(), getFonts().interRegular);
}

TEST (MenuLookAndFeel, BackgroundIsRoundedWithAHairline)
{
    MenuLookAndFeel lookAndFeel;
    // The final true clears the image to transparent, so a pixel the background never paints, such
    // as (0, 0), keeps alpha 0.
    juce::Image image (juce::Image::ARGB, 200, 120, true);
    {
        // The Graphics context is scoped so that it ends before the image is saved and sampled.
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuBackgroundWithOptions (g, 200, 120, juce::PopupMenu::Options());
    }
    test::writeArtefact (image, "menu-background.png");
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "corners are not painted";
    EXPECT_EQ (image.getPixelAt (100, 60).getARGB(), 0xff17171au);
    // (100, 0) and (0, 60) are the midpoints of the top and left edges, where the outline must be.
    EXPECT_TRUE (test::near (image.getPixelAt (100, 0), hairlineColour, 2));
    EXPECT_TRUE (test::near (image.getPixelAt (0, 60), hairlineColour, 2));

    // A different fill colour changes the fill but not the outline.
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff204060u));
    juce::Image recoloured (juce::Image::ARGB, 200, 120, true);
    {
        juce::Graphics g (recoloured);
        lookAndFeel.drawPopupMenuBackgroundWithOptions (g, 200, 120, juce::PopupMenu::Options());
    }
    EXPECT_EQ (recoloured.getPixelAt (100, 60).getARGB(), 0xff204060u);
    EXPECT_TRUE (test::near (recoloured.getPixelAt (100, 0), hairlineColour, 2));
}

// Starts from a black 200x30 image, so any lit pixel comes from the header; the header rectangle
// is rowHeight tall at the top, and the rest stays black.
juce::Image drawHeader (MenuLookAndFeel& lookAndFeel, const juce::String& name, int rowHeight)
{
    juce::Image image (juce::Image::ARGB, 200, 30, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    lookAndFeel.drawPopupMenuSectionHeaderWithOptions (g, { 0, 0, 200, rowHeight }, name, juce::PopupMenu::Options());
    return image;
}

TEST (MenuLookAndFeel, SectionHeadersAreCapitalsOnTheLowerEdge)
{
    MenuLookAndFeel lookAndFeel;
    const auto mixed = drawHeader (lookAndFeel, "Factory", 30);
    const auto upper = drawHeader (lookAndFeel, "FACTORY", 30);
    test::writeArtefact (mixed, "menu-header.png");
    // Every pixel must match, which shows the name is upper-cased before it is drawn.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ (mixed.getPixelAt (x, y).getARGB(), upper.getPixelAt (x, y).getARGB());

    const auto lit = [] (juce::Colour c) { return c.getBrightness() > 0.3f; };
    // Text must fill x 12 to 91, y 10 to 27 (more than 30 lit pixels), and no lit pixel may fall
    // in the first 12 columns, the top 8 rows or rows 28 and 29.
    EXPECT_GT (test::countPixels (mixed, { 12, 10, 80, 18 }, lit), 30);
    EXPECT_EQ (test::countPixels (mixed, { 0, 0, 12, 30 }, lit), 0) << "12 px in from the left";
    EXPECT_EQ (test::countPixels (mixed, { 0, 0, 200, 8 }, lit), 0) << "sits on the lower edge";
    EXPECT_EQ (test::countPixels (mixed, { 0, 28, 200, 2 }, lit), 0) << "2 px off the bottom";

    // The header colour is fixed, whatever the colour table says.
    lookAndFeel.setColour (juce::PopupMenu::headerTextColourId, juce::Colours::red);
    // After the table entry is set to red, no reddish pixel may appear, so the header colour is
    // not read from the table.
    EXPECT_EQ (test::countPixels (drawHeader (lookAndFeel, "User", 30), { 0, 0, 200, 30 }, test::isReddish), 0);

    // A row under 3 px high has no room for text.
    EXPECT_EQ (test::countPixels (drawHeader (lookAndFeel, "User", 2), { 0, 0, 200, 30 }, lit), 0);
}
} // namespace
} // namespace korvalin
