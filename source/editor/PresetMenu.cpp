#include "EditorImpl.h"

namespace korvalin
{
// The preset menu and its dialogs are not built yet: a click on the bar does nothing.
void AudioPluginAudioProcessorEditor::Impl::showPresetMenu()
{
}
} // namespace korvalin
