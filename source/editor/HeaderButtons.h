#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace korvalin
{
/** A square text button of the header ("A", "B", "A>B"); toggled shows the active slot. */
class HeaderButton : public juce::Component
{
public:
    explicit HeaderButton (juce::String caption);
    ~HeaderButton() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** Repaints only when the state changes. */
    void setToggled (bool shouldBeToggled);

    bool isToggled() const noexcept { return toggled; }
    bool isHovered() const noexcept { return hovered; }
    const juce::String& getText() const noexcept { return text; }

    std::function<void()> onClick;

private:
    juce::String text;
    bool toggled = false;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE (HeaderButton)
};

/** The header's preset bar: "PRESET", the preset's name, an "EDITED" mark and a chevron. */
class PresetBarButton : public juce::Component
{
public:
    PresetBarButton();
    ~PresetBarButton() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** Repaints only when the text (compared exactly) or the flag changes. */
    void setPresetText (const juce::String& newText, bool isEdited);

    const juce::String& getPresetText() const noexcept { return presetText; }
    bool isEdited() const noexcept { return edited; }
    bool isHovered() const noexcept { return hovered; }

    std::function<void()> onClick;

private:
    juce::String presetText { "Default" };
    bool edited = false;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE (PresetBarButton)
};

/** The delta-listen switch: keeps its own state, flips it on a click and reports it. */
class DeltaButton : public juce::Component
{
public:
    DeltaButton();
    ~DeltaButton() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** Shows a state without reporting it; repaints only when it changes. */
    void setToggled (bool shouldBeToggled);

    bool isToggled() const noexcept { return toggled; }
    bool isHovered() const noexcept { return hovered; }

    std::function<void (bool)> onStateChange;

private:
    bool toggled = false;
    bool hovered = false;

    JUCE_DECLARE_NON_COPYABLE (DeltaButton)
};
} // namespace korvalin
