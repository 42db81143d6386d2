#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace korvalin
{
/** The titled panel drawn behind a module's controls; a right-click on it reports onHeaderClick. */
class ModuleFrame : public juce::Component
{
public:
    ModuleFrame (const juce::String& title, bool accentTitle, bool leftAlignedTitle);
    ~ModuleFrame() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** Repaints only when the state changes. */
    void setPowered (bool shouldBePowered);
    /** Whether the module has an on/off switch; set once, before the frame is shown. */
    void setHasPower (bool shouldHavePower);

    bool isPowered() const noexcept { return powered; }
    bool getHasPower() const noexcept { return hasPower; }

    std::function<void()> onHeaderClick;

private:
    juce::String title;
    bool accentTitle;
    bool leftAlignedTitle;
    bool powered = true;
    bool hasPower = true;

    JUCE_DECLARE_NON_COPYABLE (ModuleFrame)
};
} // namespace korvalin
