#include "EditorTestSupport.h"

#include "support/ProcessorHarness.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvalin
{
namespace
{
namespace ids = ParameterIds;

class EditorBehaviour : public test::EditorFixture
{
protected:
    juce::String activeSlot() { return processor.getPresetSnapshot()["ab"]["activeSlot"].toString(); }
};

TEST_F (EditorBehaviour, CreateEditorReturnsANewEditorEveryTime)
{
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    ASSERT_NE (dynamic_cast<AudioPluginAudioProcessorEditor*> (first.get()), nullptr);
    first.reset();
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());
    EXPECT_NE (dynamic_cast<AudioPluginAudioProcessorEditor*> (second.get()), nullptr);
}

TEST_F (EditorBehaviour, DeltaButtonShowsAndWritesTheProcessorsDeltaListen)
{
    processor.deltaListen = true;
    auto editor = makeEditor();
    auto& d = EditorTestAccess::impl (*editor);
    EXPECT_TRUE (d.deltaButton->isToggled());

    const auto textBefore = d.presetBar->getPresetText();
    const bool editedBefore = d.presetBar->isEdited();

    test::click (*d.deltaButton);
    EXPECT_FALSE (processor.deltaListen.load());
    test::click (*d.deltaButton);
    EXPECT_TRUE (processor.deltaListen.load());

    // Delta listening is no preset edit.
    tick (*editor, 8);
    EXPECT_EQ (d.presetBar->getPresetText(), textBefore);
    EXPECT_EQ (d.presetBar->isEdited(), editedBefore);

    processor.deltaListen = false;
    auto another = makeEditor();
    EXPECT_FALSE (EditorTestAccess::impl (*another).deltaButton->isToggled());
}

TEST_F (EditorBehaviour, ASwitchedOffModuleDimsFromTheFirstTickAndRecovers)
{
    setSwitch (ids::tameEnable, false);
    auto editor = makeEditor();
    auto& d = EditorTestAccess::impl (*editor);

    EXPECT_TRUE (d.tameFrame->isPowered()); // nothing applied before the first tick
    tick (*editor);

    EXPECT_FALSE (d.tameFrame->isPowered());
    for (auto* control : d.tameControls)
        EXPECT_NEAR (control->getAlpha(), 0.4f, 0.003f);

    // Other modules, the balance knobs, the meters and the Levels frame never dim.
    EXPECT_TRUE (d.filtersFrame->isPowered());
    EXPECT_TRUE (d.levelsFrame->isPowered());
    for (auto* control : std::vector<juce::Component*> { d.hpfKnob, d.chugRangeKnob, d.inputKnob, d.outputKnob,
                                                         d.inputMeter.get(), d.chugMeter.get(), d.levelsFrame,
                                                         d.tamePowerButton.get(), d.tameFrame })
        EXPECT_EQ (control->getAlpha(), 1.0f);

    // Automation turns it back on: restored at the next tick.
    setSwitch (ids::tameEnable, true);
    tick (*editor);
    EXPECT_TRUE (d.tameFrame->isPowered());
    for (auto* control : d.tameControls)
        EXPECT_EQ (control->getAlpha(), 1.0f);

    setSwitch (ids::chugEnable, false);
    setSwitch (ids::filtersEnable, false);
    tick (*editor);
    EXPECT_FALSE (d.chugFrame->isPowered());
    EXPECT_FALSE (d.filtersFrame->isPowered());
    EXPECT_NEAR (d.chugRangeKnob->getAlpha(), 0.4f, 0.003f);
    EXPECT_NEAR (d.lpfKnob->getAlpha(), 0.4f, 0.003f);
    EXPECT_EQ (d.rumbleKnob->getAlpha(), 1.0f);
}

TEST_F (EditorBehaviour, BypassRepaintsTheWholeEditorOncePerChange)
{
    setSwitch (ids::bypass, true);
    auto editor = makeEditor();
    auto& d = EditorTestAccess::impl (*editor);
    EXPECT_TRUE (d.isBypassed());

    auto& repaints = test::RepaintCounter::watch (*editor);
    tick (*editor);
    EXPECT_EQ (repaints.wholeCount, 1);
    tick (*editor, 3);
    EXPECT_EQ (repaints.wholeCount, 1);

    setSwitch (ids::bypass, false);
    tick (*editor);
    EXPECT_FALSE (d.isBypassed());
    EXPECT_EQ (repaints.wholeCount, 2);
}

TEST_F (EditorBehaviour, TicksFeedTheMeters)
{
    auto editor = makeEditor();
    auto& d = EditorTestAccess::impl (*editor);

    processor.inputLevelDb = -10.0f;
    processor.outputLevelDb = -20.0f;
    processor.chugGain = -12.0f;
    tick (*editor);

    EXPECT_FLOAT_EQ (d.inputMeter->getDisplayValue(), -60.0f + 50.0f * 0.3f);
    EXPECT_FLOAT_EQ (d.outputMeter->getDisplayValue(), -60.0f + 40.0f * 0.3f);
    EXPECT_FLOAT_EQ (d.chugMeter->getDisplayValue(), -12.0f);
    EXPECT_EQ (d.chugMeter->readoutText(), "-12.0 dB");

    // With no new values the meters settle on the last ones published.
    tick (*editor, 60);
    EXPECT_NEAR (d.inputMeter->getDisplayValue(), -10.0f, 0.01f);
    EXPECT_NEAR (d.outputMeter->getDisplayValue(), -20.0f, 0.01f);
}

TEST_F (EditorBehaviour, AWaitingScopePairReachesTheScope)
{
    auto editor = makeEditor();
    auto& d = EditorTestAccess::impl (*editor);

    // A 1 kHz pre signal, the post signal 12 dB lower; 2049 pushes hand the first 2048 over.
    auto pushPair = [this]
    {
        for (int n = 0; n <= AudioPluginAudioProcessor::scopeFifoSize; ++n)
        {
            const float pre = 0.5f * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) n / 48000.0f);
            processor.pushScopeSample (pre, pre * 0.25f);
        }
    };

    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    processor.chugGain = -36.0f;
    pushPair();
    ASSERT_TRUE (processor.scopeBlockReady.load());
    auto& scopeRepaints = test::RepaintCounter::watch (*d.spectrumScope);
    tick (*editor);

    EXPECT_FALSE (processor.scopeBlockReady.load());
    EXPECT_EQ (scopeRepaints.wholeCount, 1);
    EXPECT_FLOAT_EQ (d.spectrumScope->getChugActivity(), 0.5f);

    // The 1 kHz band stands out; the post curve sits below the pre curve there.
    int loudestBand = 0;
    const auto& pre = d.spectrumScope->getPreLevels();
    for (int i = 1; i < SpectrumScope::numBands; ++i)
        if (pre[(size_t) i] > pre[(size_t) loudestBand])
            loudestBand = i;
    EXPECT_NEAR (scopeBandLowerEdge (loudestBand), 1000.0f, 60.0f);
    EXPECT_GT (pre[(size_t) loudestBand], 0.3f);
    EXPECT_LT (d.spectrumScope->getPostLevels()[(size_t) loudestBand], pre[(size_t) loudestBand]);

    // No new pair: the scope is left alone.
    tick (*editor, 3);
    EXPECT_EQ (scopeRepaints.wholeCount, 1);
}

TEST_F (EditorBehaviour, TheScopeAnalysesAtTheRateTheProcessorRunsAt)
{
    // A host may hand over a rate the processor refuses (JUCE then reports it from
    // getSampleRate()); the audio runs on at the kept rate, and the scope must follow it.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();
    const struct
    {
        double firstRate, refusedRate, runningRate;
    } cases[] = { { 96000.0, 0.0, 96000.0 }, { 96000.0, nan, 96000.0 }, { 96000.0, infinity, 96000.0 },
                  { infinity, infinity, 44100.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.firstRate) + " then " + juce::String (c.refusedRate));
        AudioPluginAudioProcessor audioProcessor;
        for (const auto rate : { c.firstRate, c.refusedRate })
        {
            audioProcessor.setRateAndBufferSizeDetails (rate, 512); // as the host's wrapper does
            audioProcessor.prepareToPlay (rate, 512);
        }
        ASSERT_EQ (audioProcessor.getRunningSampleRate(), c.runningRate);

        auto editor = std::make_unique<AudioPluginAudioProcessorEditor> (audioProcessor);
        auto& d = EditorTestAccess::impl (*editor);

        // 1 kHz at the running rate, enough blocks to hand a scope pair over.
        auto audio = test::makeSine (c.runningRate, 1000.0f, 0.5f, 3 * AudioPluginAudioProcessor::scopeFifoSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < audio.getNumSamples(); start += 512)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, 512);
            audioProcessor.processBlock (block, midi);
        }
        ASSERT_TRUE (audioProcessor.scopeBlockReady.load());
        tick (*editor);

        // Read at another rate the tone would sit elsewhere, or nowhere. (At 96 kHz a bin
        // is wider than a band there, so the bands next to it may read as loud.)
        const auto& pre = d.spectrumScope->getPreLevels();
        int toneBand = 0;
        while (scopeBandUpperEdge (toneBand) <= 1000.0f)
            ++toneBand;
        EXPECT_EQ (pre[(size_t) toneBand], *std::max_element (pre.begin(), pre.end()));
        EXPECT_GT (pre[(size_t) toneBand], 0.3f);
    }
}

TEST_F (EditorBehaviour, EveryEighthTickRefreshesThePresetBar)
{
    auto editor = makeEditor();
    auto& d = EditorTestAccess::impl (*editor);
    const auto shown = d.presetBar->getPresetText();

    d.presetBar->setPresetText ("Stale", true);
    tick (*editor, 7);
    EXPECT_EQ (d.presetBar->getPresetText(), "Stale");
    tick (*editor);
    EXPECT_EQ (d.presetBar->getPresetText(), shown);
    EXPECT_FALSE (d.presetBar->isEdited());

    d.presetBar->setPresetText ("Stale", true);
    tick (*editor, 7);
    EXPECT_EQ (d.presetBar->getPresetText(), "Stale");
    tick (*editor);
    EXPECT_EQ (d.presetBar->getPresetText(), shown);
}

TEST_F (EditorBehaviour, PresetBarFollowsTheSelectionAndItsEditedState)
{
    processor.loadPreset ("modern-tight");
    auto editor = makeEditor();
    auto& d = EditorTestAccess::impl (*editor);
    EXPECT_EQ (d.presetBar->getPresetText(), "Modern Tight");
    EXPECT_FALSE (d.presetBar->isEdited());

    // Automation that moves away from the preset shows as edited within 8 ticks.
    auto& mix = parameter (ids::mix);
    mix.setValueNotifyingHost (mix.convertTo0to1 (37.0f));
    tick (*editor, 8);
    EXPECT_TRUE (d.presetBar->isEdited());
}

TEST_F (EditorBehaviour, SlotButtonsSwitchAndCopySlots)
{
    auto editor = makeEditor();
    auto& d = EditorTestAccess::impl (*editor);
    auto& mix = parameter (ids::mix);

    EXPECT_TRUE (d.slotAButton->isToggled());
    EXPECT_FALSE (d.slotBButton->isToggled());

    // "A" while A is active pushes nothing and keeps A.
    {
        test::ParameterWatcher watcher (mix);
        test::click (*d.slotAButton);
        EXPECT_EQ (watcher.changes, 0);
        EXPECT_EQ (activeSlot(), "A");
        EXPECT_TRUE (d.slotAButton->isToggled());
    }

    // Slot A holds mix 40; "B" switches to B (still the defaults) and back.
    mix.setValueNotifyingHost (mix.convertTo0to1 (40.0f));
    const float defaultMix = mix.convertFrom0to1 (mix.getDefaultValue());
    test::click (*d.slotBButton);
    EXPECT_EQ (activeSlot(), "B");
    EXPECT_FALSE (d.slotAButton->isToggled());
    EXPECT_TRUE (d.slotBButton->isToggled());
    EXPECT_NEAR (mix.convertFrom0to1 (mix.getValue()), defaultMix, 0.01f);

    test::click (*d.slotAButton);
    EXPECT_EQ (activeSlot(), "A");
    EXPECT_TRUE (d.slotAButton->isToggled());
    EXPECT_NEAR (mix.convertFrom0to1 (mix.getValue()), 40.0f, 0.01f);

    // "A>B" copies A into B without changing the live values while A is active; it is never toggled.
    {
        test::ParameterWatcher watcher (mix);
        test::click (*d.copyAToBButton);
        EXPECT_EQ (watcher.changes, 0);
    }
    EXPECT_FALSE (d.copyAToBButton->isToggled());
    EXPECT_TRUE (d.slotAButton->isToggled());
    test::click (*d.slotBButton);
    EXPECT_NEAR (mix.convertFrom0to1 (mix.getValue()), 40.0f, 0.01f);
    EXPECT_TRUE (d.slotBButton->isToggled());
    EXPECT_FALSE (d.copyAToBButton->isToggled());
}

TEST_F (EditorBehaviour, RightClickOnAFrameTogglesItsModuleAsOneGesture)
{
    auto editor = makeEditor();
    auto& d = EditorTestAccess::impl (*editor);

    struct Case
    {
        ModuleFrame* frame;
        ModulePowerButton* powerButton;
        juce::ParameterID id;
    };

    for (const auto& c : { Case { d.filtersFrame, d.filtersPowerButton.get(), ids::filtersEnable },
                           Case { d.tameFrame, d.tamePowerButton.get(), ids::tameEnable },
                           Case { d.chugFrame, d.chugPowerButton.get(), ids::chugEnable } })
    {
        auto& enable = parameter (c.id);
        test::ParameterWatcher watcher (enable);
        const auto titleRow = juce::Point<float> (30.0f, 15.0f);

        c.frame->mouseDown (test::mouseEvent (*c.frame, titleRow, juce::ModifierKeys::rightButtonModifier));
        EXPECT_EQ (enable.getValue(), 0.0f) << c.id.getParamID();
        EXPECT_EQ (watcher.begins, 1);
        EXPECT_EQ (watcher.ends, 1);
        EXPECT_EQ (watcher.changes, 1);

        // The power button follows through its attachment; the timer dims at its next tick.
        EXPECT_FALSE (c.powerButton->isOn());
        tick (*editor);
        EXPECT_FALSE (c.frame->isPowered());

        c.frame->mouseDown (test::mouseEvent (*c.frame, titleRow, juce::ModifierKeys::rightButtonModifier));
        EXPECT_EQ (enable.getValue(), 1.0f);
        EXPECT_EQ (watcher.begins, 2);
        EXPECT_EQ (watcher.ends, 2);

        // A left press does nothing.
        c.frame->mouseDown (test::mouseEvent (*c.frame, titleRow));
        EXPECT_EQ (watcher.changes, 2);
    }

    // The Levels frame has nothing to switch.
    test::ParameterWatcher bypassWatcher (parameter (ids::bypass));
    d.levelsFrame->mouseDown (test::mouseEvent (*d.levelsFrame, { 30.0f, 15.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (bypassWatcher.changes, 0);
    EXPECT_FALSE (static_cast<bool> (d.levelsFrame->onHeaderClick));
}

TEST_F (EditorBehaviour, ToggleOfAnUnknownParameterDoesNothing)
{
    auto editor = makeEditor();
    auto& d = EditorTestAccess::impl (*editor);
    test::ParameterWatcher watcher (parameter (ids::filtersEnable));
    d.toggleBoolParameter ("EQ_NOT_A_PARAMETER");
    EXPECT_EQ (watcher.changes + watcher.begins + watcher.ends, 0);
}

} // namespace
} // namespace korvalin
