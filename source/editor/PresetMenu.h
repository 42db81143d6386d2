#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace korvalin
{
/** Preset item id -> preset id, for factory and user presets alike. */
using MenuPresetIds = std::map<int, juce::String>;
/** (preset id, preset name) of every user preset, in file order; the Rename and Delete items index it. */
using UserPresetList = std::vector<std::pair<juce::String, juce::String>>;

/** Where each kind of item sits among the preset menu's ids. Preset items take 1 upwards, Rename
    items start at 2000, Delete items at 3000, and the two commands are 9001 and 9002; with more
    presets than that leaves room for, the blocks move up so that no two items ever share an id. */
struct PresetMenuIds
{
    int renameBase = 2000;
    int deleteBase = 3000;
    int saveAs = 9001;
    int overwrite = 9002;

    /** The layout for a menu with presetItems preset items, userPresets of them user presets. */
    static PresetMenuIds forCounts (int presetItems, int userPresets);
};

/** A built but not yet shown preset menu, with the tables its result is read against. */
struct PresetMenuContent
{
    juce::PopupMenu menu;
    std::shared_ptr<MenuPresetIds> menuPresetIds;
    std::shared_ptr<UserPresetList> userPresetList;
};

/** Builds the preset menu from a preset snapshot; the menu and its submenus use the given look. */
PresetMenuContent buildPresetMenu (const juce::var& snapshot, juce::LookAndFeel& look);

/** The delete confirmation box for a user preset. */
juce::MessageBoxOptions confirmDeleteOptions (juce::String presetName);
} // namespace korvalin
