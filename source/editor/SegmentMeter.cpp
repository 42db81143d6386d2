/*
 * Drives a vertical segment meter from one dB value per call. setLevel moves a smoothed value part
 * of the way towards each input and copies it into a held value every holdTicks calls. It uses the
 * attack coefficient when the input moves towards more (higher level, or deeper cut in reduction
 * mode) and release otherwise. litSegments maps the smoothed value onto the bar, segmentColour
 * picks a lit segment's colour by height, and readoutText formats the held value. paint recomputes
 * all three, so setLevel repaints only when the lit count or the held value has changed enough to
 * matter.
 */
#include "SegmentMeter.h"

#include "EditorStyle.h"

#include <cmath>

namespace korvalin
{
namespace
{
const juce::Colour unlitSegmentColour { 0xff2a2a2a };
const juce::Colour upperSegmentColour { 0xffdce1e6 };
const juce::Colour lowerSegmentColour { 0xffc4c9ce };
} // namespace

// Both modes start with nothing lit: -60 dB is the bottom of the level scale and 0 dB means no
// cut. heldValue is initialised from displayValue, which works only because displayValue is
// declared before it in the class.
SegmentMeter::SegmentMeter (const juce::String& labelToUse, Mode modeToUse, juce::Colour colourToUse,
                            float attackCoefficient, float releaseCoefficient, int ticksPerReadout)
    : label (labelToUse),
      mode (modeToUse),
      colour (colourToUse),
      attack (attackCoefficient),
      release (releaseCoefficient),
      holdTicks (ticksPerReadout),
      displayValue (modeToUse == Mode::level ? -60.0f : 0.0f),
      heldValue (displayValue)
{
}

SegmentMeter::~SegmentMeter() = default;

void SegmentMeter::setLevel (float newValueDb)
{
    // One infinite value would carry the smoothed value to infinity and the next finite one
    // to NaN, which no later value can undo.
    if (! std::isfinite (newValueDb))
        return;

    // "Attack" is the direction of more signal for a level meter and of more cut for a reduction meter.
    const bool towardsMore = mode == Mode::level ? newValueDb > displayValue : newValueDb < displayValue;
    const float coefficient = towardsMore ? attack : release;
    // Moves a fraction of the remaining gap each call, e.g. at -20 dB with input -10 dB and attack
    // 0.5 the value becomes -15 dB.
    displayValue += (newValueDb - displayValue) * coefficient;

    // The readout changes only on every holdTicks-th call; with holdTicks of 1 or less it follows
    // every call.
    if (++holdCounter >= holdTicks)
    {
        heldValue = displayValue;
        holdCounter = 0;
    }

    const int lit = litSegments();

    // lastLitSegments starts at -1 and lastHeldValue at -1000, so the first call always repaints;
    // held-value moves of 0.05 dB or less are ignored.
    if (lit != lastLitSegments || std::abs (heldValue - lastHeldValue) > 0.05f)
    {
        lastLitSegments = lit;
        lastHeldValue = heldValue;
        repaint();
    }
}

int SegmentMeter::litSegments() const
{
    // Maps the 66 dB span from -60 to +6 onto the bar, e.g. -27 dB gives 33 / 66 * 24 = 12
    // segments.
    if (mode == Mode::level)
        return juce::roundToInt ((juce::jlimit (-60.0f, 6.0f, displayValue) + 60.0f) / 66.0f * (float) numSegments);

    // Only cut counts: positive values light nothing, and 36 dB of cut fills the bar, e.g. -9 dB
    // gives 9 / 36 * 24 = 6 segments.
    return juce::roundToInt (juce::jmin (juce::jmax (-displayValue, 0.0f) / 36.0f, 1.0f) * (float) numSegments);
}

juce::Colour SegmentMeter::segmentColour (float fraction) const
{
    // Thresholds are fractions of the bar height; the reduction meter changes colour lower down
    // than the level meter.
    const float topThreshold = mode == Mode::level ? 0.9f : 0.8f;
    const float middleThreshold = mode == Mode::level ? 0.7f : 0.5f;

    if (fraction > topThreshold)
        return textColour;

    if (fraction > middleThreshold)
        return upperSegmentColour;

    return lowerSegmentColour;
}

juce::String SegmentMeter::readoutText() const
{
    // Only the level readout is clamped to its scale; a reduction readout shows the held value as
    // it is.
    const float shown = mode == Mode::level ? juce::jlimit (-60.0f, 6.0f, heldValue) : heldValue;
    return juce::String (shown, 1) + " dB";
}

void SegmentMeter::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().reduced (2);
    const auto captionRow = area.removeFromTop (14);
    const auto readoutRow = area.removeFromBottom (16);
    const auto barArea = area;

    g.setColour (colour);
    g.setFont (uiFont (10.0f, true));
    g.drawText (label, captionRow, juce::Justification::centred, true);

    const auto well = barArea.toFloat().reduced (2.0f, 1.0f);
    g.setColour (panelColour);
    g.fillRoundedRectangle (well, 3.0f);
    g.setColour (hairlineColour);
    g.drawRoundedRectangle (well.reduced (0.5f), 3.0f, 1.0f);

    const auto segmentArea = well.reduced (3.0f);
    // Leaves a one-pixel gap between neighbouring segments, 23 gaps in all.
    const float segmentHeight = (segmentArea.getHeight() - (float) (numSegments - 1)) / (float) numSegments;
    const int lit = litSegments();

    for (int i = 0; i < numSegments; ++i)
    {
        // Segment 0 is at the bottom; its fraction i / 23 reaches 1.0 at the top segment.
        const float y = segmentArea.getBottom() - (float) (i + 1) * segmentHeight - (float) i;
        g.setColour (i < lit ? segmentColour ((float) i / (float) (numSegments - 1)) : unlitSegmentColour);
        g.fillRoundedRectangle (segmentArea.getX(), y, segmentArea.getWidth(), segmentHeight, 1.0f);
    }

    g.setColour (colour);
    g.setFont (monoFont (10.0f));
    g.drawText (readoutText(), readoutRow, juce::Justification::centred, true);
}
} // namespace korvalin
