/*
 * Runs the editor's name prompt, delete confirmation and failure box for preset operations. Each
 * dialog is asynchronous. Its callback checks through a SafePointer that the editor still exists
 * before touching the Impl, then calls the processor, refreshes the preset bar and passes the
 * result to reportFailure. reportFailure shows a warning only when the result reports ok as false.
 */
#include "PresetMenu.h"

#include "EditorImpl.h"
#include "processor/PluginProcessor.h"

namespace korvalin
{
// The callback in confirmDelete acts only on result 1, which it takes as the Delete button.
juce::MessageBoxOptions confirmDeleteOptions (juce::String presetName)
{
    return juce::MessageBoxOptions()
        .withIconType (juce::MessageBoxIconType::WarningIcon)
        .withTitle ("Delete preset")
        .withMessage ("Delete \"" + presetName + "\"?")
        .withButton ("Delete")
        .withButton ("Cancel");
}

void AudioPluginAudioProcessorEditor::Impl::promptName (const juce::String& title, const juce::String& initialText,
                                                        std::function<void (const juce::String&)> onName)
{
    // Allocated raw because enterModalState below is told to delete it when dismissed.
    auto* window = new juce::AlertWindow (title, "Enter a name:", juce::MessageBoxIconType::NoIcon, nullptr);
    window->addTextEditor ("name", initialText, {}, false);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<juce::Component> safeEditor (&editor);

    // The modal manager runs this before it deletes the window, so the window is still there.
    auto callback = [window, onName = std::move (onName), safeEditor] (int result)
    {
        // Only OK proceeds, as result 1, which Return also gives. Cancel or Escape gives 0.
        if (result != 1 || safeEditor == nullptr)
            return;

        const auto name = window->getTextEditorContents ("name").trim();

        // A name that is empty after trimming is dropped without calling onName.
        if (name.isNotEmpty())
            onName (name);
    };

    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (callback)), true);
}

std::function<void (const juce::String&)> AudioPluginAudioProcessorEditor::Impl::saveAsCallback()
{
    // Captures the Impl without a guard. It runs only from promptName's callback, which has
    // already checked that the editor is alive.
    return [impl = this] (const juce::String& name)
    {
        const auto result = impl->processor.saveAsNewUserPreset (name);
        impl->refreshPresetBar();
        impl->reportFailure (result);
    };
}

std::function<void (const juce::String&)> AudioPluginAudioProcessorEditor::Impl::renameCallback (const juce::String& presetId)
{
    return [impl = this, presetId] (const juce::String& name)
    {
        const auto result = impl->processor.renameUserPreset (presetId, name);
        impl->refreshPresetBar();
        impl->reportFailure (result);
    };
}

void AudioPluginAudioProcessorEditor::Impl::confirmDelete (const juce::String& presetId, const juce::String& presetName)
{
    juce::Component::SafePointer<juce::Component> safeEditor (&editor);

    auto callback = [impl = this, presetId, safeEditor] (int result)
    {
        if (result != 1 || safeEditor == nullptr)
            return;

        const auto outcome = impl->processor.deleteUserPreset (presetId);
        impl->refreshPresetBar();
        impl->reportFailure (outcome);
    };

    juce::AlertWindow::showAsync (confirmDeleteOptions (presetName),
                                  juce::ModalCallbackFunction::create (std::move (callback)));
}

void AudioPluginAudioProcessorEditor::Impl::reportFailure (const juce::var& result)
{
    // A result that is not an object, has no ok property, or has ok true counts as success and
    // shows nothing.
    if (! result.isObject() || (bool) result.getProperty ("ok", true))
        return;

    // Owned here rather than by the modal manager, so the editor can close it before its look goes.
    failureBox = std::make_unique<juce::AlertWindow> ("Presets", result.getProperty ("message", "").toString(),
                                                      juce::MessageBoxIconType::WarningIcon, nullptr);
    failureBox->setLookAndFeel (&menuLookAndFeel);
    // Return and Escape both close the box with result 1.
    failureBox->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<juce::Component> safeEditor (&editor);

    // A newer box may have replaced this one by the time it closes; that one stays.
    auto callback = [impl = this, safeEditor, box = failureBox.get()] (int)
    {
        if (safeEditor != nullptr && impl->failureBox.get() == box)
            impl->failureBox.reset();
    };

    // The last argument is false because the unique_ptr owns the box, so the modal manager must
    // not delete it.
    failureBox->enterModalState (true, juce::ModalCallbackFunction::create (std::move (callback)), false);
}
} // namespace korvalin
