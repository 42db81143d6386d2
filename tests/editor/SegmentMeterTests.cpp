/*
 * Exercises the segment meter widget by feeding dB values through setLevel and checking several
 * things: lit segment count, readout text, colour bands, smoothing, readout hold, repaint counts
 * and rendered pixels. Most tests build meters directly. The immediateMeter helper moves the
 * display all the way on each call and refreshes the readout on each call, so the scale and colour
 * tests can read results after a single setLevel. Other meters use the editor's IN settings (0.3,
 * 0.3, 8) to check gradual movement and the readout hold. A fixture then drives a processor and an
 * open editor to check that non-finite audio or gain never shows up on the three meters.
 */
#include "editor/EditorStyle.h"
#include "editor/SegmentMeter.h"
#include "EditorTestSupport.h"
#include "WidgetTestSupport.h"

#include <cmath>
#include <limits>

namespace korvalin
{
namespace
{
using Mode = SegmentMeter::Mode;

/** A meter that follows its input exactly and refreshes its readout every call. */
std::unique_ptr<SegmentMeter> immediateMeter (Mode mode)
{
    // The fourth and fifth arguments are the fractions of the gap covered per call when rising and
    // falling, and the sixth is how many calls pass between readout refreshes, as the ballistics
    // and hold tests below show.
    return std::make_unique<SegmentMeter> ("M", mode, textColour, 1.0f, 1.0f, 1);
}

/** Vertical centre of segment i (0 = bottom) of a meter 318 high. */
int segmentCentreY (int i)
{
    const float bottom = 20.0f + 276.0f;
    // Twenty-four segments share the 276 pixels left after 23 one-pixel gaps, giving about 10.54
    // pixels per segment.
    const float height = (276.0f - 23.0f) / 24.0f;
    // Each segment below adds one gap pixel. For example, i = 0 gives 296 - 5.27 = 290.7,
    // truncated to 290, and i = 23 gives 296 - 247.7 - 23 = 25.3, truncated to 25.
    return (int) (bottom - ((float) i + 0.5f) * height - (float) i);
}

TEST (SegmentMeter, LitSegmentsAndReadoutFollowTheScale)
{
    struct Case
    {
        Mode mode;
        float valueDb;
        int lit;
        const char* readout;
    };

    // The expected counts match rounding a linear scale to 24 segments: -60 to +6 dB for level,
    // and 0 to -36 dB for reduction. For example, -30 dB gives 30 / 66 * 24 = 10.9, so 11
    // segments; -0.8 dB of cut gives 0.53, so 1 segment, while -0.7 gives 0.47, so 0. Only the
    // level readout is clamped to its range: 12 dB reads 6.0, but a reduction of 3 or -40 dB reads
    // as given.
    const Case cases[] = {
        { Mode::level, -80.0f, 0, "-60.0 dB" },
        { Mode::level, -60.0f, 0, "-60.0 dB" },
        { Mode::level, -30.0f, 11, "-30.0 dB" },
        { Mode::level, -3.43f, 21, "-3.4 dB" },
        { Mode::level, 0.0f, 22, "0.0 dB" },
        { Mode::level, 6.0f, 24, "6.0 dB" },
        { Mode::level, 12.0f, 24, "6.0 dB" },
        { Mode::reduction, 0.0f, 0, "0.0 dB" },
        { Mode::reduction, 3.0f, 0, "3.0 dB" },
        { Mode::reduction, -0.7f, 0, "-0.7 dB" },
        { Mode::reduction, -0.8f, 1, "-0.8 dB" },
        { Mode::reduction, -18.0f, 12, "-18.0 dB" },
        { Mode::reduction, -36.0f, 24, "-36.0 dB" },
        { Mode::reduction, -40.0f, 24, "-40.0 dB" },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh meter so no earlier value carries over.
        auto meter = immediateMeter (c.mode);
        meter->setLevel (c.valueDb);
        EXPECT_EQ (meter->litSegments(), c.lit) << c.valueDb;
        EXPECT_EQ (meter->readoutText(), juce::String (c.readout)) << c.valueDb;
    }
}

TEST (SegmentMeter, FreshMetersShowTheirRestingValue)
{
    SegmentMeter level ("IN", Mode::level, mutedTextColour, 0.3f, 0.3f, 8);
    SegmentMeter reduction ("CHUG", Mode::reduction, textColour, 1.0f, 1.0f, 1);

    // With no input, a level meter rests at the bottom of its scale and a reduction meter rests at
    // no cut.
    EXPECT_EQ (level.litSegments(), 0);
    EXPECT_EQ (level.readoutText(), "-60.0 dB");
    EXPECT_EQ (reduction.litSegments(), 0);
    EXPECT_EQ (reduction.readoutText(), "0.0 dB");
}

TEST (SegmentMeter, SegmentColourBandsPerMode)
{
    const juce::Colour low (0xffc4c9ce), mid (0xffdce1e6), top (0xfff4f6f8);

    struct Case
    {
        Mode mode;
        int segment;
        juce::Colour expected;
    };

    // Level meters switch to mid at segment 17 and to top at 21. Reduction meters switch to mid at
    // segment 12 and to top at 19. Each edge is checked on both sides.
    const Case cases[] = {
        { Mode::level, 0, low },       { Mode::level, 16, low },      { Mode::level, 17, mid },
        { Mode::level, 20, mid },      { Mode::level, 21, top },      { Mode::level, 23, top },
        { Mode::reduction, 0, low },   { Mode::reduction, 11, low },  { Mode::reduction, 12, mid },
        { Mode::reduction, 18, mid },  { Mode::reduction, 19, top },  { Mode::reduction, 23, top },
    };

    for (const auto& c : cases)
    {
        auto meter = immediateMeter (c.mode);
        // segmentColour takes a height fraction, so segment 0 maps to 0.0 and segment 23 maps to
        // 1.0.
        EXPECT_EQ (meter->segmentColour ((float) c.segment / 23.0f), c.expected)
            << "mode " << (int) c.mode << " segment " << c.segment;
    }
}

TEST (SegmentMeter, BallisticsPickAttackOrReleaseByDirection)
{
    // Level mode: rising is attack, falling is release.
    SegmentMeter level ("IN", Mode::level, mutedTextColour, 0.5f, 0.1f, 1);
    level.setLevel (0.0f);
    // Rising from the resting -60 dB toward 0 dB with attack 0.5 covers half the gap: -60 + 0.5 *
    // 60 = -30.
    EXPECT_FLOAT_EQ (level.getDisplayValue(), -30.0f);
    level.setLevel (-40.0f);
    // Falling toward -40 dB uses release 0.1: -30 + 0.1 * (-10) = -31.
    EXPECT_FLOAT_EQ (level.getDisplayValue(), -31.0f);

    // Reduction mode: more cut is attack, less cut is release.
    SegmentMeter reduction ("CHUG", Mode::reduction, textColour, 0.5f, 0.1f, 1);
    reduction.setLevel (-20.0f);
    // For reduction, attack applies when the cut grows: 0 + 0.5 * (-20) = -10. Release then
    // applies: -10 + 0.1 * 10 = -9.
    EXPECT_FLOAT_EQ (reduction.getDisplayValue(), -10.0f);
    reduction.setLevel (0.0f);
    EXPECT_FLOAT_EQ (reduction.getDisplayValue(), -9.0f);

    // The editor's IN meter moves 30 % of the way per call in both directions.
    SegmentMeter input ("IN", Mode::level, mutedTextColour, 0.3f, 0.3f, 8);
    input.setLevel (0.0f);
    // -60 + 0.3 * 60 = -42. Then toward -60: -42 + 0.3 * (-18) = -47.4.
    EXPECT_FLOAT_EQ (input.getDisplayValue(), -42.0f);
    input.setLevel (-60.0f);
    EXPECT_FLOAT_EQ (input.getDisplayValue(), -47.4f);
}

TEST (SegmentMeter, ReadoutRefreshesEveryHoldTicksWhileSegmentsFollowEveryCall)
{
    SegmentMeter input ("IN", Mode::level, mutedTextColour, 0.3f, 0.3f, 8);
    juce::String readoutBefore = input.readoutText();
    int litBefore = input.litSegments();

    for (int call = 1; call <= 16; ++call)
    {
        input.setLevel (0.0f);

        // With a hold of 8, the readout text changes on calls 8 and 16 only.
        const bool refresh = call % 8 == 0;
        EXPECT_EQ (input.readoutText() != readoutBefore, refresh) << "call " << call;
        // Only the first four calls are checked, because the display then climbs -42, -29.4,
        // -20.6, -14.4 dB. That is about 7, 11, 14 and 17 lit segments. Later steps shrink and may
        // leave the count unchanged.
        if (call <= 4)
        {
            EXPECT_GT (input.litSegments(), litBefore) << "call " << call;
        }

        readoutBefore = input.readoutText();
        litBefore = input.litSegments();
    }

    // Call 16 refreshed the readout, so the held value equals the display value at that point.
    EXPECT_FLOAT_EQ (input.getHeldValue(), input.getDisplayValue());
}

TEST (SegmentMeter, RepaintsOnlyWhenWhatItShowsChanges)
{
    SegmentMeter chug ("CHUG", Mode::reduction, textColour, 1.0f, 1.0f, 1);
    chug.setBounds (0, 0, 54, 318);
    auto& repaints = test::RepaintCounter::watch (chug);

    chug.setLevel (0.0f); // first call always repaints
    EXPECT_EQ (repaints.count, 1);
    chug.setLevel (0.0f);
    chug.setLevel (-0.04f); // readout moved by 0.04 dB, lit count unchanged
    EXPECT_EQ (repaints.count, 1);
    chug.setLevel (-0.1f); // readout moved by more than 0.05 dB
    EXPECT_EQ (repaints.count, 2);

    // A level meter fed a constant settles and then stops repainting.
    SegmentMeter input ("IN", Mode::level, mutedTextColour, 0.3f, 0.3f, 8);
    input.setBounds (0, 0, 53, 318);
    auto& inputRepaints = test::RepaintCounter::watch (input);

    // Four hundred calls with a 0.3 step give the display time to stop changing what it shows. The
    // count above 1 confirms it repainted while moving.
    for (int call = 0; call < 400; ++call)
        input.setLevel (-12.0f);

    const int settled = inputRepaints.count;
    EXPECT_GT (settled, 1);
    for (int call = 0; call < 64; ++call)
        input.setLevel (-12.0f);
    // Once settled, 64 more identical calls must add no repaints.
    EXPECT_EQ (inputRepaints.count, settled);
}

TEST (SegmentMeter, PaintsLitAndUnlitSegmentsInTheWell)
{
    const juce::Colour background (0xff000000);

    SegmentMeter input ("IN", Mode::level, mutedTextColour, 1.0f, 1.0f, 1);
    input.setBounds (0, 0, 53, 318);
    // At -30 dB, segments 0 to 10 take the low colour and segments 11 and above take the unlit
    // colour.
    input.setLevel (-30.0f); // 11 lit
    auto image = test::renderComponent (input);
    test::writeArtefact (image, "segment-meter-in-minus30.png");

    EXPECT_TRUE (test::near (image.getPixelAt (26, segmentCentreY (0)), juce::Colour (0xffc4c9ce)));
    EXPECT_TRUE (test::near (image.getPixelAt (26, segmentCentreY (10)), juce::Colour (0xffc4c9ce)));
    EXPECT_TRUE (test::near (image.getPixelAt (26, segmentCentreY (11)), juce::Colour (0xff2a2a2a)));
    EXPECT_TRUE (test::near (image.getPixelAt (26, segmentCentreY (23)), juce::Colour (0xff2a2a2a)));

    // Well (4, 17, 45, 282): outline on column 4, fill inside, segments from column 7.
    EXPECT_TRUE (test::near (image.getPixelAt (4, 150), hairlineColour));
    // Column 5 lies just inside the outline and column 2 lies outside the well, on the background.
    EXPECT_TRUE (test::near (image.getPixelAt (5, 150), panelColour));
    EXPECT_TRUE (test::near (image.getPixelAt (2, 150), background));

    // Caption and readout are drawn in the meter's colour.
    auto hasTextPixels = [&] (int top, int bottom)
    {
        // Rows 2 to 16 sit above the well, where the caption is drawn, and rows 302 to 318 sit
        // below it, where the readout is drawn. A tolerance of 40 allows for antialiased glyph
        // edges.
        for (int y = top; y < bottom; ++y)
            for (int x = 2; x < 51; ++x)
                if (test::near (image.getPixelAt (x, y), mutedTextColour, 40))
                    return true;
        return false;
    };
    EXPECT_TRUE (hasTextPixels (2, 16));
    EXPECT_TRUE (hasTextPixels (302, 318));

    SegmentMeter chug ("CHUG", Mode::reduction, textColour, 1.0f, 1.0f, 1);
    chug.setBounds (0, 0, 54, 318);
    chug.setLevel (-40.0f); // all lit
    auto chugImage = test::renderComponent (chug);
    test::writeArtefact (chugImage, "segment-meter-chug-full.png");

    // With every segment lit, both reduction band edges are visible: 11 is low, 12 is mid and 23
    // is top. Top is expected to match textColour.
    EXPECT_TRUE (test::near (chugImage.getPixelAt (27, segmentCentreY (11)), juce::Colour (0xffc4c9ce)));
    EXPECT_TRUE (test::near (chugImage.getPixelAt (27, segmentCentreY (12)), juce::Colour (0xffdce1e6)));
    EXPECT_TRUE (test::near (chugImage.getPixelAt (27, segmentCentreY (23)), textColour));
}

//==============================================================================
TEST (SegmentMeter, ValuesThatAreNotFiniteAreIgnored)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    for (const auto mode : { Mode::level, Mode::reduction })
    {
        SegmentMeter meter ("M", mode, textColour, 0.3f, 0.3f, 1);
        meter.setLevel (-12.0f);
        const auto shown = meter.getDisplayValue();
        const auto text = meter.readoutText();

        // Each of +inf, -inf and NaN must leave the display value and the readout exactly as the
        // finite -12 dB left them.
        for (const auto bad : { infinity, -infinity, nan })
        {
            meter.setLevel (bad);
            EXPECT_EQ (meter.getDisplayValue(), shown) << bad;
            EXPECT_EQ (meter.readoutText(), text) << bad;
        }

        // A finite value after the bad ones must give finite display and held values again.
        meter.setLevel (-12.0f);
        EXPECT_TRUE (std::isfinite (meter.getDisplayValue()));
        EXPECT_TRUE (std::isfinite (meter.getHeldValue()));
    }
}

// The whole way from an audio block to the three meters of an open editor.
class SegmentMeterInEditor : public test::EditorFixture
{
protected:
    static bool showsAFiniteReading (const SegmentMeter& meter)
    {
        const auto text = meter.readoutText();
        // The text check catches a non-finite value that reaches the readout even if the stored
        // numbers later become finite.
        return std::isfinite (meter.getDisplayValue()) && std::isfinite (meter.getHeldValue())
            && ! text.containsIgnoreCase ("nan") && ! text.containsIgnoreCase ("inf");
    }
};

TEST_F (SegmentMeterInEditor, MetersReadFiniteAfterAnInfiniteSampleOrANanChugGain)
{
    processor.setRateAndBufferSizeDetails (44100.0, 512);
    processor.prepareToPlay (44100.0, 512);
    auto editor = makeEditor();
    auto& d = EditorTestAccess::impl (*editor);
    const std::array<SegmentMeter*, 3> meters { d.inputMeter.get(), d.outputMeter.get(), d.chugMeter.get() };

    juce::MidiBuffer midi;
    // The fixed seed makes the noise blocks the same on every run. Each sample is uniform in ±0.5.
    juce::Random random (61);
    const auto noiseBlock = [&random]
    {
        juce::AudioBuffer<float> block (2, 512);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                block.setSample (channel, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

        return block;
    };

    auto poisoned = noiseBlock();
    // One infinite sample in channel 0 feeds the pipeline a non-finite block. The next ordinary
    // block and tick must leave all three meters finite.
    poisoned.setSample (0, 100, std::numeric_limits<float>::infinity());
    processor.processBlock (poisoned, midi);
    tick (*editor);

    auto ordinary = noiseBlock();
    processor.processBlock (ordinary, midi);
    tick (*editor);

    for (const auto* meter : meters)
        EXPECT_TRUE (showsAFiniteReading (*meter)) << meter->readoutText();

    // The chug meter is fed a NaN gain for one tick, then -3 dB. The exact "-3.0 dB" readout after
    // one more tick shows the NaN tick left no trace.
    processor.chugGain = std::numeric_limits<float>::quiet_NaN();
    tick (*editor);
    processor.chugGain = -3.0f;
    tick (*editor);
    EXPECT_TRUE (showsAFiniteReading (*d.chugMeter)) << d.chugMeter->readoutText();
    EXPECT_EQ (d.chugMeter->readoutText(), "-3.0 dB");
}
} // namespace
} // namespace korvalin
