/*
 * Builds the plugin editor's widgets and wires them to the processor. The constructor makes
 * frames, power buttons, knobs, tilt controls, meters, switches, scope, logo and preset header in
 * turn and adds each to the editor. Small factory helpers keep ownership in Impl's vectors, hand
 * back raw pointers and put each control into the dim list of its module. Preset and slot actions
 * call the processor, then refresh the preset bar from its snapshot and report any failure. Before
 * destruction, modal windows still using the Impl's looks are closed.
 */
#include "EditorImpl.h"

#include "BinaryData.h"
#include "EditorStyle.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace korvalin
{
// The list does not own its controls; each must still be alive.
void setControlsAlpha (const std::vector<juce::Component*>& controls, float alpha)
{
    for (auto* control : controls)
        control->setAlpha (alpha);
}

// parameterState is the processor's own tree; every control below binds to it by parameter ID.
AudioPluginAudioProcessorEditor::Impl::Impl (AudioPluginAudioProcessorEditor& editorToUse,
                                             AudioPluginAudioProcessor& processorToUse)
    : editor (editorToUse),
      processor (processorToUse),
      parameterState (processorToUse.parameterState)
{
    namespace ids = ParameterIds;
    using Format = KnobControl::Format;

    // Levels is the only frame made without a power switch and gets no header click.
    filtersFrame = addModuleFrame ("Filters", true);
    tameFrame = addModuleFrame ("Tame", true);
    chugFrame = addModuleFrame ("Chug Control", true);
    levelsFrame = addModuleFrame ("Levels", false);

    // A header click flips the same enable parameter as the module's power button.
    filtersFrame->onHeaderClick = [this] { toggleBoolParameter (ids::filtersEnable.getParamID()); };
    tameFrame->onHeaderClick = [this] { toggleBoolParameter (ids::tameEnable.getParamID()); };
    chugFrame->onHeaderClick = [this] { toggleBoolParameter (ids::chugEnable.getParamID()); };

    // Power buttons come back as owned pointers rather than through a vector, so they are added to
    // the editor here.
    filtersPowerButton = addPowerButton (ids::filtersEnable.getParamID());
    tamePowerButton = addPowerButton (ids::tameEnable.getParamID());
    chugPowerButton = addPowerButton (ids::chugEnable.getParamID());
    editor.addAndMakeVisible (*filtersPowerButton);
    editor.addAndMakeVisible (*tamePowerButton);
    editor.addAndMakeVisible (*chugPowerButton);

    // The last argument is the largest knob diameter: 90 for the filter knobs, 84 in the Tame and
    // Chug modules, 50 for the balance row.
    hpfKnob = addKnob (filtersControls, ids::hpfFreq.getParamID(), "HPF Freq", Format::highPassFrequency, 90);
    lpfKnob = addKnob (filtersControls, ids::lpfFreq.getParamID(), "LPF Freq", Format::lowPassFrequency, 90);
    rumbleKnob = addKnob (tameControls, ids::rumbleGain.getParamID(), "Rumble", Format::cutPercent, 84);
    rumbleTilt = addTiltControl (tameControls, ids::rumbleTilt.getParamID());
    mudKnob = addKnob (tameControls, ids::mudGain.getParamID(), "Mud", Format::cutPercent, 84);
    mudTilt = addTiltControl (tameControls, ids::mudTilt.getParamID());
    honkKnob = addKnob (tameControls, ids::honkGain.getParamID(), "Honk", Format::cutPercent, 84);
    honkTilt = addTiltControl (tameControls, ids::honkTilt.getParamID());
    biteKnob = addKnob (tameControls, ids::biteGain.getParamID(), "Bite", Format::cutPercent, 84);
    biteTilt = addTiltControl (tameControls, ids::biteTilt.getParamID());
    harshKnob = addKnob (tameControls, ids::harshGain.getParamID(), "Harsh", Format::cutPercent, 84);
    harshTilt = addTiltControl (tameControls, ids::harshTilt.getParamID());
    fizzKnob = addKnob (tameControls, ids::fizzGain.getParamID(), "Fizz", Format::cutPercent, 84);
    fizzTilt = addTiltControl (tameControls, ids::fizzTilt.getParamID());
    chugTiltKnob = addKnob (chugControls, ids::chugTilt.getParamID(), "Tilt", Format::percent, 84);
    chugSensitivityKnob = addKnob (chugControls, ids::chugSensitivity.getParamID(), "Sens", Format::percent, 84);
    chugRangeKnob = addKnob (chugControls, ids::chugRange.getParamID(), "Range", Format::percent, 84);

    using Mode = SegmentMeter::Mode;
    // IN and OUT show level; CHUG shows reduction.
    inputMeter = std::make_unique<SegmentMeter> ("IN", Mode::level, mutedTextColour, 0.3f, 0.3f, 8);
    outputMeter = std::make_unique<SegmentMeter> ("OUT", Mode::level, mutedTextColour, 0.3f, 0.3f, 8);
    chugMeter = std::make_unique<SegmentMeter> ("CHUG", Mode::reduction, textColour, 1.0f, 1.0f, 1);
    editor.addAndMakeVisible (*inputMeter);
    editor.addAndMakeVisible (*outputMeter);
    editor.addAndMakeVisible (*chugMeter);

    // The bypass button binds to its parameter and draws with the invisible-button look.
    bypassButton = std::make_unique<BypassButton> (parameterState, ids::bypass.getParamID(), invisibleButtonLookAndFeel);
    editor.addAndMakeVisible (*bypassButton);

    // The balance knobs never dim, so their list is dropped at the end.
    std::vector<juce::Component*> balanceControls;
    inputKnob = addKnob (balanceControls, ids::inputLevel.getParamID(), "Input", Format::decibels, 50);
    airKnob = addKnob (balanceControls, ids::airGain.getParamID(), "Air", Format::percent, 50);
    mixKnob = addKnob (balanceControls, ids::mix.getParamID(), "Mix", Format::percent, 50);
    outputKnob = addKnob (balanceControls, ids::outputLevel.getParamID(), "Output", Format::decibels, 50);

    // A reopened editor shows the delta-listen state the processor kept.
    deltaButton = std::make_unique<DeltaButton>();
    deltaButton->setToggled (processor.deltaListen.load());
    // The flag lives on the processor, not in parameterState, so this change makes no host
    // gesture.
    deltaButton->onStateChange = [this] (bool isOn) { processor.deltaListen.store (isOn); };
    editor.addAndMakeVisible (*deltaButton);

    spectrumScope = std::make_unique<SpectrumScope>();
    editor.addAndMakeVisible (*spectrumScope);

    // The logo comes from embedded data through the image cache.
    logoImage = juce::ImageCache::getFromMemory (BinaryData::brenmoorsoundwhite_png,
                                                 BinaryData::brenmoorsoundwhite_pngSize);

    presetBar = std::make_unique<PresetBarButton>();
    presetBar->onClick = [this] { showPresetMenu(); };
    editor.addAndMakeVisible (*presetBar);

    slotAButton = std::make_unique<HeaderButton> ("A");
    slotAButton->onClick = [this]
    {
        // The bar is refreshed whether or not the switch worked; reportFailure shows nothing for a
        // success.
        const auto result = processor.selectSlot ("A");
        refreshPresetBar();
        reportFailure (result);
    };
    editor.addAndMakeVisible (*slotAButton);

    slotBButton = std::make_unique<HeaderButton> ("B");
    slotBButton->onClick = [this]
    {
        const auto result = processor.selectSlot ("B");
        refreshPresetBar();
        reportFailure (result);
    };
    editor.addAndMakeVisible (*slotBButton);

    copyAToBButton = std::make_unique<HeaderButton> ("A>B");
    copyAToBButton->onClick = [this]
    {
        // The copy's result is handled the same way as a slot switch.
        const auto result = processor.copySlot ("A", "B");
        refreshPresetBar();
        reportFailure (result);
    };
    editor.addAndMakeVisible (*copyAToBButton);

    // First sync of the preset text and the slot toggles with the processor.
    refreshPresetBar();
}

AudioPluginAudioProcessorEditor::Impl::~Impl()
{
    // An open menu or box would otherwise still hold a look while the members below destroy it.
    closeWindowsUsingOwnLooks();
}

void AudioPluginAudioProcessorEditor::Impl::closeWindowsUsingOwnLooks()
{
    // With no manager there is no modal window; this call also avoids creating one during
    // teardown.
    auto* modalManager = juce::ModalComponentManager::getInstanceWithoutCreating();

    if (modalManager == nullptr)
        return;

    const std::array<const juce::LookAndFeel*, 3> ownLooks { &controlsLookAndFeel, &invisibleButtonLookAndFeel, &menuLookAndFeel };

    // Collected first: ending a modal state changes the manager's list.
    juce::Array<juce::Component::SafePointer<juce::Component>> windows;

    // Only windows whose look is one of the three above are collected; dialogs on other looks stay
    // open.
    for (int i = 0; i < modalManager->getNumModalComponents(); ++i)
        if (auto* window = modalManager->getModalComponent (i))
            if (std::find (ownLooks.begin(), ownLooks.end(), &window->getLookAndFeel()) != ownLooks.end())
                windows.add (window);

    for (auto& window : windows)
    {
        // A SafePointer is null once its window has been deleted, e.g. by an earlier
        // exitModalState.
        if (window == nullptr)
            continue;

        // The framework deletes a dismissed menu later, from the message loop; until then its window
        // must not refer to a look of this editor.
        window->setLookAndFeel (nullptr);
        window->setVisible (false);
        // Result 0 ends the modal state the way a dismissal does.
        window->exitModalState (0);
    }
}

ModuleFrame* AudioPluginAudioProcessorEditor::Impl::addModuleFrame (const juce::String& title, bool hasPowerSwitch)
{
    // The frame is owned by moduleFrames; the returned pointer stays valid when the vector grows,
    // since only the unique_ptrs move.
    auto frame = std::make_unique<ModuleFrame> (title, false, false);
    frame->setHasPower (hasPowerSwitch);
    editor.addAndMakeVisible (*frame);
    moduleFrames.push_back (std::move (frame));
    return moduleFrames.back().get();
}

KnobControl* AudioPluginAudioProcessorEditor::Impl::addKnob (std::vector<juce::Component*>& dimList,
                                                             const juce::String& parameterId,
                                                             const juce::String& title,
                                                             KnobControl::Format format, int maxDiameter)
{
    auto knob = std::make_unique<KnobControl> (parameterState, parameterId, title, format, maxDiameter,
                                               controlsLookAndFeel);
    editor.addAndMakeVisible (*knob);
    // The dim list holds the raw pointer while knobs owns the control.
    dimList.push_back (knob.get());
    knobs.push_back (std::move (knob));
    return knobs.back().get();
}

TiltControl* AudioPluginAudioProcessorEditor::Impl::addTiltControl (std::vector<juce::Component*>& dimList,
                                                                    const juce::String& parameterId)
{
    auto tilt = std::make_unique<TiltControl> (parameterState, parameterId, controlsLookAndFeel, &editor);
    editor.addAndMakeVisible (*tilt);
    // Tilt controls are listed for dimming the same way as knobs.
    dimList.push_back (tilt.get());
    tiltControls.push_back (std::move (tilt));
    return tiltControls.back().get();
}

std::unique_ptr<ModulePowerButton> AudioPluginAudioProcessorEditor::Impl::addPowerButton (const juce::String& parameterId)
{
    // The button is not added to the editor; the caller does that.
    return std::make_unique<ModulePowerButton> (parameterState, parameterId, invisibleButtonLookAndFeel);
}

bool AudioPluginAudioProcessorEditor::Impl::isBypassed() const
{
    const auto* bypass = parameterState.getRawParameterValue (ParameterIds::bypass.getParamID());
    // The raw value is read as on from 0.5 upward.
    return bypass != nullptr && bypass->load() >= 0.5f;
}

void AudioPluginAudioProcessorEditor::Impl::refreshPresetBar()
{
    // A snapshot that is not an object leaves the bar and the buttons as they were.
    const auto snapshot = processor.getPresetSnapshot();

    if (! snapshot.isObject())
        return;

    // getProperty gives the default for a missing key and for a holder that is not an object.
    const auto selected = snapshot.getProperty ("selectedPreset", {});
    // A missing flag counts as not edited, and a missing name shows "Default".
    const bool edited = (bool) selected.getProperty ("isEdited", false);
    const auto name = selected.getProperty ("name", "Default").toString();
    presetBar->setPresetText (name, edited);

    // With no "ab" data, slot A shows as active; a value other than A or B lights neither button.
    const auto activeSlot = snapshot.getProperty ("ab", {}).getProperty ("activeSlot", "A").toString();
    slotAButton->setToggled (activeSlot == "A");
    slotBButton->setToggled (activeSlot == "B");
}

void AudioPluginAudioProcessorEditor::Impl::toggleBoolParameter (const juce::String& parameterId)
{
    auto* parameter = parameterState.getParameter (parameterId);

    // An unknown ID does nothing.
    if (parameter == nullptr)
        return;

    // The change is wrapped in begin and end gesture calls, so the host records it as one change.
    parameter->beginChangeGesture();
    // The normalised value is read as on from 0.5 upward and set to the other end.
    parameter->setValueNotifyingHost (parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
    parameter->endChangeGesture();
}
} // namespace korvalin
