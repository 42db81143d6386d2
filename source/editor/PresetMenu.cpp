/*
 * Builds the preset popup menu from the processor's preset snapshot and dispatches the chosen
 * item. buildPresetMenu numbers factory and user preset items from 1 and places Rename, Delete,
 * Save as and Overwrite at ids from PresetMenuIds::forCounts. It returns two shared tables, item
 * id to preset id and user presets in order, which the async callback keeps alive.
 * handlePresetMenu recomputes the same ids from those tables' sizes and maps the result back to an
 * action.
 */
#include "PresetMenu.h"

#include "EditorImpl.h"
#include "processor/PluginProcessor.h"

#include <algorithm>

namespace korvalin
{
namespace
{
/** The smallest multiple of 1000 that is at least value. */
int roundUpToThousand (int value)
{
    // Integer division truncates: 1 gives 1000, 1000 stays 1000, 1001 gives 2000 and 0 gives 0.
    return (value + 999) / 1000 * 1000;
}
} // namespace

// For 15 preset items and 3 user presets: block 1000, rename 2000..2002, delete 3000..3002, save
// as 9001, overwrite 9002. For 2500 items and 1500 user presets: block 2000, rename from 3000,
// delete from 5000, and save as is still 9001.
PresetMenuIds PresetMenuIds::forCounts (int presetItems, int userPresets)
{
    // A block of 1000 per submenu and preset items below 2000 hold most libraries; a larger one
    // widens the blocks and pushes them above the preset items, so an id never means two items.
    const int block = std::max (1000, roundUpToThousand (userPresets));

    PresetMenuIds ids;
    // The base is at least presetItems + 1, so preset item ids 1..presetItems stay below it.
    ids.renameBase = std::max (2000, roundUpToThousand (presetItems + 1));
    ids.deleteBase = ids.renameBase + block;
    ids.saveAs = std::max (9001, ids.deleteBase + block + 1);
    ids.overwrite = ids.saveAs + 1;
    return ids;
}

PresetMenuContent buildPresetMenu (const juce::var& snapshot, juce::LookAndFeel& look)
{
    PresetMenuContent content;
    content.menuPresetIds = std::make_shared<MenuPresetIds>();
    content.userPresetList = std::make_shared<UserPresetList>();

    const auto selected = snapshot.getProperty ("selectedPreset", {});
    const auto selectedId = selected.getProperty ("id", "").toString();
    // Overwrite is enabled only when the selected preset is a user preset.
    const bool canOverwrite = selected.getProperty ("kind", "").toString() == "user";

    const auto factoryPresets = snapshot.getProperty ("factoryPresets", {});
    const auto userPresets = snapshot.getProperty ("userPresets", {});
    // A missing or non-array list counts as empty and adds no items.
    const int factoryCount = factoryPresets.isArray() ? factoryPresets.size() : 0;
    const int userCount = userPresets.isArray() ? userPresets.size() : 0;
    const auto ids = PresetMenuIds::forCounts (factoryCount + userCount, userCount);

    auto& menu = content.menu;
    auto& menuPresetIds = *content.menuPresetIds;
    auto& userPresetList = *content.userPresetList;
    menu.setLookAndFeel (&look);
    // Starts at 1 because 0 is the result of a dismissed menu.
    int nextItemId = 1;

    const auto addPresetItems = [&] (const juce::var& presets)
    {
        if (const auto* list = presets.getArray())
        {
            for (const auto& preset : *list)
            {
                const auto id = preset.getProperty ("id", "").toString();
                menu.addItem (nextItemId, preset.getProperty ("name", "").toString(), true, id == selectedId);
                menuPresetIds[nextItemId] = id;
                ++nextItemId;
            }
        }
    };

    menu.addSectionHeader ("Factory");
    addPresetItems (factoryPresets);

    if (userCount > 0)
    {
        menu.addSectionHeader ("User");
        addPresetItems (userPresets);

        // userCount > 0 implies userPresets is an array, so getArray is not null here. The list's
        // order gives the index that rename and delete ids add to their base.
        for (const auto& preset : *userPresets.getArray())
            userPresetList.emplace_back (preset.getProperty ("id", "").toString(),
                                         preset.getProperty ("name", "").toString());
    }

    menu.addSeparator();
    menu.addItem (ids.saveAs, "Save as...", true, false);
    menu.addItem (ids.overwrite, "Overwrite current", canOverwrite, false);

    if (! userPresetList.empty())
    {
        // A submenu's window takes the look of the window it opens from, so these carry none: a look
        // held by their copies would outlive a dismissed menu, which the framework deletes only later.
        juce::PopupMenu renameMenu;
        juce::PopupMenu deleteMenu;

        for (int index = 0; index < (int) userPresetList.size(); ++index)
        {
            const auto& name = userPresetList[(size_t) index].second;
            renameMenu.addItem (ids.renameBase + index, name, true, false);
            deleteMenu.addItem (ids.deleteBase + index, name, true, false);
        }

        menu.addSubMenu ("Rename", renameMenu, true);
        menu.addSubMenu ("Delete", deleteMenu, true);
    }

    return content;
}

void AudioPluginAudioProcessorEditor::Impl::showPresetMenu()
{
    // Refreshes the processor's user presets before taking the snapshot the menu is built from.
    processor.reloadUserPresets();
    const auto snapshot = processor.getPresetSnapshot();

    if (! snapshot.isObject())
        return;

    auto content = buildPresetMenu (snapshot, menuLookAndFeel);
    juce::Component::SafePointer<juce::Component> safeEditor (&editor);

    // The tables reach the callback as shared pointers, so they outlive content. The SafePointer
    // drops results that arrive after the editor is gone.
    content.menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (presetBar.get()),
                                [impl = this, safeEditor,
                                 menuPresetIds = content.menuPresetIds,
                                 userPresetList = content.userPresetList] (int result)
                                {
                                    if (safeEditor == nullptr)
                                        return;

                                    impl->handlePresetMenu (result, *menuPresetIds, *userPresetList);
                                });
}

void AudioPluginAudioProcessorEditor::Impl::handlePresetMenu (int result,
                                                              const MenuPresetIds& menuPresetIds,
                                                              const UserPresetList& userPresetList)
{
    const int userCount = (int) userPresetList.size();
    // menuPresetIds holds one entry per preset item, so this gives the same ids that
    // buildPresetMenu used.
    const auto ids = PresetMenuIds::forCounts ((int) menuPresetIds.size(), userCount);

    // Only ids this menu handed out count: an index past the list is no entry.
    const auto userEntry = [&] (int base) -> const std::pair<juce::String, juce::String>*
    {
        if (result >= base && result < base + userCount)
            return &userPresetList[(size_t) (result - base)];

        return nullptr;
    };

    // Results are checked in order: dismissed, save as, overwrite, a rename or delete slot, then a
    // plain preset item, whose id loads that preset.
    if (result == 0)
        return;

    if (result == ids.saveAs)
    {
        promptName ("Save Preset", "My Preset", saveAsCallback());
        return;
    }

    if (result == ids.overwrite)
    {
        const auto outcome = processor.overwriteSelectedUserPreset();
        refreshPresetBar();
        reportFailure (outcome);
        return;
    }

    if (const auto* entry = userEntry (ids.renameBase))
    {
        promptName ("Rename Preset", entry->second, renameCallback (entry->first));
        return;
    }

    if (const auto* entry = userEntry (ids.deleteBase))
    {
        confirmDelete (entry->first, entry->second);
        return;
    }

    if (const auto found = menuPresetIds.find (result); found != menuPresetIds.end())
    {
        processor.loadPreset (found->second);
        refreshPresetBar();
    }
}
} // namespace korvalin
