#include "EditorTestSupport.h"

#include "editor/EditorStyle.h"

namespace korvalin
{
namespace
{
namespace ids = ParameterIds;

using Rect = juce::Rectangle<int>;

int brightness (juce::Colour c)
{
    return c.getRed() + c.getGreen() + c.getBlue();
}

bool regionsEqual (const juce::Image& a, const juce::Image& b, Rect area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

class EditorPictures : public test::EditorFixture
{
protected:
    /** Runs a second of guitar-like audio through the processor, ticking the editor as a host would. */
    void runAudio (AudioPluginAudioProcessorEditor& editor)
    {
        constexpr double rate = 48000.0;
        constexpr int blockSize = 512;
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (7);
        int sample = 0;

        for (int block = 0; block < 94; ++block)
        {
            for (int n = 0; n < blockSize; ++n, ++sample)
            {
                const float t = (float) sample / (float) rate;
                const float chug = std::sin (juce::MathConstants<float>::twoPi * 110.0f * t) > 0.0f ? 0.35f : -0.35f;
                const float value = chug + 0.08f * (random.nextFloat() * 2.0f - 1.0f);
                buffer.setSample (0, n, value);
                buffer.setSample (1, n, value);
            }

            processor.processBlock (buffer, midi);

            if (block % 3 == 2)
                tick (editor);
        }
    }
};

TEST_F (EditorPictures, FreshEditorDrawsItsFixedElements)
{
    auto editor = makeEditor();
    tick (*editor);
    const auto image = test::renderComponent (*editor);
    test::writeArtefact (image, "editor-fresh.png");

    // Outside the rounded body the clear colour shows; inside, the body gradient.
    EXPECT_TRUE (test::near (image.getPixelAt (0, 0), juce::Colours::black));
    const float t = (300.0f - 4.0f) / 612.0f;
    EXPECT_TRUE (test::near (image.getPixelAt (6, 300), panelColour.interpolatedWith (juce::Colour (0xff131313), t)));

    // The white product title and the maker line sit in the header's text column.
    EXPECT_GT (test::countPixels (image, { 32, 26, 280, 32 }, [] (juce::Colour c) { return brightness (c) > 700; }), 100);
    EXPECT_GT (test::countPixels (image, { 32, 58, 280, 16 }, [] (juce::Colour c) { return test::near (c, mutedTextColour, 30); }), 10);
    EXPECT_EQ (test::countPixels (image, { 32, 26, 280, 48 }, test::isReddish), 0);

    // Logo disc with the white logo inside, the version and "BALANCE" captions.
    EXPECT_GT (test::countPixels (image, { 860, 30, 40, 40 }, [] (juce::Colour c) { return brightness (c) > 600; }), 20);
    EXPECT_TRUE (test::near (image.getPixelAt (857, 50), panelColour, 2));
    EXPECT_GT (test::countPixels (image, { 782, 26, 56, 48 }, [] (juce::Colour c) { return brightness (c) > 450; }), 5);
    EXPECT_GT (test::countPixels (image, { 32, 504, 80, 104 }, [] (juce::Colour c) { return brightness (c) > 450; }), 20);

    // Powered frames carry a red underline; the Levels frame a hairline.
    for (int frameX : { 12, 178, 562 })
        EXPECT_TRUE (test::isReddish (image.getPixelAt (frameX + 40, 94 + 28))) << frameX;
    EXPECT_TRUE (test::near (image.getPixelAt (740 + 94, 94 + 28), hairlineColour, 2));
}

TEST_F (EditorPictures, BypassVeilCoversTheEffectModulesAndTheBalanceBarOnly)
{
    auto editor = makeEditor();
    tick (*editor);
    const auto plain = test::renderComponent (*editor);

    setSwitch (ids::bypass, true);
    tick (*editor);
    const auto veiled = test::renderComponent (*editor);
    test::writeArtefact (veiled, "editor-bypassed.png");

    // Bare panel spots under the veil get darker.
    for (auto spot : { juce::Point<int> (20, 480), juce::Point<int> (560, 300), juce::Point<int> (900, 600),
                       juce::Point<int> (70, 590) })
        EXPECT_LT (brightness (veiled.getPixelAt (spot.x, spot.y)), brightness (plain.getPixelAt (spot.x, spot.y)) - 4)
            << spot.toString();

    // The header and the Levels frame above its bypass button are untouched.
    EXPECT_TRUE (regionsEqual (plain, veiled, { 0, 0, 940, 92 }));
    EXPECT_TRUE (regionsEqual (plain, veiled, { 738, 94, 190, 350 }));

    // "BYPASSED" is centred in the effect-module rectangle (12, 94, 724, 404).
    auto isCaption = [] (juce::Colour c) { return c.getRed() > 60 && std::abs (c.getRed() - c.getBlue()) < 16; };
    EXPECT_GT (test::countPixels (veiled, { 300, 270, 150, 50 }, isCaption), 50);
}

TEST_F (EditorPictures, FactoryPresetWithAudioRunning)
{
    processor.loadPreset ("modern-tight");
    auto editor = makeEditor();
    auto& d = EditorTestAccess::impl (*editor);
    runAudio (*editor);
    tick (*editor, 8);

    const auto image = test::renderComponent (*editor);
    test::writeArtefact (image, "editor-modern-tight-running.png");

    EXPECT_EQ (d.presetBar->getPresetText(), "Modern Tight");

    // The input meter lights its lower segments in their grey.
    EXPECT_GT (test::countPixels (image, d.inputMeter->getBounds(),
                                  [] (juce::Colour c) { return test::near (c, juce::Colour (0xffc4c9ce), 3); }), 200);

    // The scope shows a red post area.
    EXPECT_GT (test::countPixels (image, d.spectrumScope->getBounds(), test::isReddish), 300);
}
} // namespace
} // namespace korvalin
