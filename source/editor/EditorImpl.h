#pragma once

#include "PluginEditor.h"

#include "HeaderButtons.h"
#include "InvisibleButtonLookAndFeel.h"
#include "KnobControl.h"
#include "MenuLookAndFeel.h"
#include "ModuleFrame.h"
#include "NativeControlsLookAndFeel.h"
#include "PresetMenu.h"
#include "SegmentMeter.h"
#include "SpectrumScope.h"
#include "SwitchButtons.h"
#include "TiltControl.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace korvalin
{
class AudioPluginAudioProcessor;

/** Everything the editor owns: looks, widgets, FFT state, layout rectangles and the
    timer's memory. Members are torn down in reverse order, widgets before their looks. */
struct AudioPluginAudioProcessorEditor::Impl
{
    Impl (AudioPluginAudioProcessorEditor& editor, AudioPluginAudioProcessor& processor);
    ~Impl();

    ModuleFrame* addModuleFrame (const juce::String& title, bool hasPowerSwitch);
    KnobControl* addKnob (std::vector<juce::Component*>& dimList, const juce::String& parameterId,
                          const juce::String& title, KnobControl::Format format, int maxDiameter);
    TiltControl* addTiltControl (std::vector<juce::Component*>& dimList, const juce::String& parameterId);
    std::unique_ptr<ModulePowerButton> addPowerButton (const juce::String& parameterId);

    /** True only when "EQ_BYPASS" exists and is on. */
    bool isBypassed() const;

    /** Re-reads the preset state and updates the preset bar and the slot buttons. */
    void refreshPresetBar();
    /** Flips a switch parameter as one host gesture. */
    void toggleBoolParameter (const juce::String& parameterId);
    /** Opens the preset menu on the preset bar. */
    void showPresetMenu();
    /** Acts on the item chosen in a preset menu; 0 means it was dismissed. */
    void handlePresetMenu (int result, const MenuPresetIds& menuPresetIds, const UserPresetList& userPresetList);
    /** Asks for a name; onName gets it trimmed, only when confirmed, not empty and the editor still open. */
    void promptName (const juce::String& title, const juce::String& initialText,
                     std::function<void (const juce::String&)> onName);
    std::function<void (const juce::String&)> saveAsCallback();
    std::function<void (const juce::String&)> renameCallback (const juce::String& presetId);
    /** Asks before deleting a user preset; deletes only when confirmed with the editor still open. */
    void confirmDelete (const juce::String& presetId, const juce::String& presetName);
    /** Tells the user why a preset or slot operation failed; a result that succeeded shows nothing. */
    void reportFailure (const juce::var& result);
    /** Dismisses the menus and boxes open on this editor's looks, so that none still refers to a look
        when it goes. Windows of other editors and dialogs on the default look stay open. */
    void closeWindowsUsingOwnLooks();

    AudioPluginAudioProcessorEditor& editor;
    AudioPluginAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameterState;

    NativeControlsLookAndFeel controlsLookAndFeel;
    InvisibleButtonLookAndFeel invisibleButtonLookAndFeel;
    MenuLookAndFeel menuLookAndFeel;

    std::vector<std::unique_ptr<ModuleFrame>> moduleFrames;
    std::vector<std::unique_ptr<KnobControl>> knobs;
    std::vector<std::unique_ptr<TiltControl>> tiltControls;

    ModuleFrame* filtersFrame = nullptr;
    ModuleFrame* tameFrame = nullptr;
    ModuleFrame* chugFrame = nullptr;
    ModuleFrame* levelsFrame = nullptr;

    KnobControl* hpfKnob = nullptr;
    KnobControl* lpfKnob = nullptr;
    KnobControl* rumbleKnob = nullptr;
    KnobControl* mudKnob = nullptr;
    KnobControl* honkKnob = nullptr;
    KnobControl* biteKnob = nullptr;
    KnobControl* harshKnob = nullptr;
    KnobControl* fizzKnob = nullptr;
    KnobControl* chugTiltKnob = nullptr;
    KnobControl* chugSensitivityKnob = nullptr;
    KnobControl* chugRangeKnob = nullptr;
    KnobControl* inputKnob = nullptr;
    KnobControl* airKnob = nullptr;
    KnobControl* mixKnob = nullptr;
    KnobControl* outputKnob = nullptr;

    TiltControl* rumbleTilt = nullptr;
    TiltControl* mudTilt = nullptr;
    TiltControl* honkTilt = nullptr;
    TiltControl* biteTilt = nullptr;
    TiltControl* harshTilt = nullptr;
    TiltControl* fizzTilt = nullptr;

    std::unique_ptr<SegmentMeter> inputMeter;
    std::unique_ptr<SegmentMeter> outputMeter;
    std::unique_ptr<SegmentMeter> chugMeter;
    std::unique_ptr<BypassButton> bypassButton;
    std::unique_ptr<ModulePowerButton> filtersPowerButton;
    std::unique_ptr<ModulePowerButton> tamePowerButton;
    std::unique_ptr<ModulePowerButton> chugPowerButton;
    std::unique_ptr<DeltaButton> deltaButton;
    std::unique_ptr<SpectrumScope> spectrumScope;

    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;

    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> fftWindow { (size_t) fftSize,
                                                    juce::dsp::WindowingFunction<float>::hann, true };
    std::array<float, 2 * fftSize> preFftData {};
    std::array<float, 2 * fftSize> postFftData {};

    std::vector<juce::Component*> filtersControls;
    std::vector<juce::Component*> tameControls;
    std::vector<juce::Component*> chugControls;

    juce::Image logoImage;

    std::unique_ptr<PresetBarButton> presetBar;
    std::unique_ptr<HeaderButton> slotAButton;
    std::unique_ptr<HeaderButton> slotBButton;
    std::unique_ptr<HeaderButton> copyAToBButton;

    /** The failure box while it is open; declared after the looks, so it goes before them. */
    std::unique_ptr<juce::AlertWindow> failureBox;

    juce::Rectangle<int> headerArea;
    juce::Rectangle<int> logoArea;
    juce::Rectangle<int> versionArea;
    juce::Rectangle<int> balanceArea;
    juce::Rectangle<int> moduleArea;

    std::array<bool, 3> lastModuleEnabled { true, true, true };
    bool lastBypassed = false;
    int timerTicks = 0;

    JUCE_DECLARE_NON_COPYABLE (Impl)
};

/** Sets one alpha on every control of a dim list. */
void setControlsAlpha (const std::vector<juce::Component*>& controls, float alpha);
} // namespace korvalin
