#include "EditorTestSupport.h"

#include "editor/PresetMenu.h"
#include "presets/UserPresetsFile.h"

#include <algorithm>
#include <set>

namespace korvalin
{
namespace
{
/** One line per menu entry, submenus indented below their own line. */
std::vector<std::string> describe (const juce::PopupMenu& menu, const std::string& indent = {})
{
    std::vector<std::string> lines;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        std::string line = indent;

        if (item.isSectionHeader)
            line += "header " + item.text.toStdString();
        else if (item.isSeparator)
            line += "separator";
        else
            line += (item.subMenu != nullptr ? "submenu " : "item ") + (item.subMenu != nullptr ? std::string() : std::to_string (item.itemID) + " ")
                    + item.text.toStdString() + (item.isEnabled ? "" : " disabled") + (item.isTicked ? " ticked" : "");

        lines.push_back (line);

        if (item.subMenu != nullptr)
            for (auto& sub : describe (*item.subMenu, indent + "  "))
                lines.push_back (sub);
    }

    return lines;
}

void collectIds (const juce::PopupMenu& menu, std::vector<int>& ids)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.subMenu != nullptr)
            collectIds (*item.subMenu, ids);
        else if (! item.isSectionHeader && ! item.isSeparator)
            ids.push_back (item.itemID);
    }
}

juce::var presetObject (const juce::String& id, const juce::String& name, const juce::String& kind)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("id", id);
    object->setProperty ("name", name);
    object->setProperty ("kind", kind);
    return object;
}

/** A snapshot holding only what the menu reads: two factory presets and the given user presets. */
juce::var makeSnapshot (const juce::String& selectedId, const juce::String& selectedKind,
                        const std::vector<std::pair<juce::String, juce::String>>& users)
{
    auto* selected = new juce::DynamicObject();
    selected->setProperty ("id", selectedId);
    selected->setProperty ("name", "whatever");
    selected->setProperty ("kind", selectedKind);
    selected->setProperty ("isEdited", false);

    juce::Array<juce::var> factory { presetObject ("default", "Default", "factory"),
                                     presetObject ("tight", "Tight", "factory") };
    juce::Array<juce::var> user;

    for (const auto& [id, name] : users)
        user.add (presetObject (id, name, "user"));

    auto* root = new juce::DynamicObject();
    root->setProperty ("ok", true);
    root->setProperty ("selectedPreset", selected);
    root->setProperty ("factoryPresets", factory);
    root->setProperty ("userPresets", user);
    return root;
}

/** User presets "user-p0" / "P0", "user-p1" / "P1" and so on. */
std::vector<std::pair<juce::String, juce::String>> numberedUsers (int count)
{
    std::vector<std::pair<juce::String, juce::String>> users;

    for (int i = 0; i < count; ++i)
        users.emplace_back ("user-p" + juce::String (i), "P" + juce::String (i));

    return users;
}

TEST (PresetMenuStructure, EntriesFromTheSnapshotItemByItem)
{
    struct Case
    {
        const char* name;
        juce::var snapshot;
        std::vector<std::string> expected;
    };

    const std::vector<std::pair<juce::String, juce::String>> two { { "user-fat-1", "Fat" }, { "user-thin-2", "Thin" } };

    const std::vector<Case> cases {
        { "no user presets, factory selected",
          makeSnapshot ("tight", "factory", {}),
          { "header Factory", "item 1 Default", "item 2 Tight ticked", "separator",
            "item 9001 Save as...", "item 9002 Overwrite current disabled" } },
        { "two user presets, user selected",
          makeSnapshot ("user-thin-2", "user", two),
          { "header Factory", "item 1 Default", "item 2 Tight", "header User", "item 3 Fat", "item 4 Thin ticked",
            "separator", "item 9001 Save as...", "item 9002 Overwrite current",
            "submenu Rename", "  item 2000 Fat", "  item 2001 Thin",
            "submenu Delete", "  item 3000 Fat", "  item 3001 Thin" } },
        { "custom selection ticks nothing",
          makeSnapshot ("custom", "custom", two),
          { "header Factory", "item 1 Default", "item 2 Tight", "header User", "item 3 Fat", "item 4 Thin",
            "separator", "item 9001 Save as...", "item 9002 Overwrite current disabled",
            "submenu Rename", "  item 2000 Fat", "  item 2001 Thin",
            "submenu Delete", "  item 3000 Fat", "  item 3001 Thin" } },
        { "duplicate names: only the selected id is ticked",
          makeSnapshot ("user-b", "user", { { "user-a", "Same" }, { "user-b", "Same" } }),
          { "header Factory", "item 1 Default", "item 2 Tight", "header User", "item 3 Same", "item 4 Same ticked",
            "separator", "item 9001 Save as...", "item 9002 Overwrite current",
            "submenu Rename", "  item 2000 Same", "  item 2001 Same",
            "submenu Delete", "  item 3000 Same", "  item 3001 Same" } },
        { "a kind other than exactly \"user\" leaves Overwrite disabled",
          makeSnapshot ("user-fat-1", "User", two),
          { "header Factory", "item 1 Default", "item 2 Tight", "header User", "item 3 Fat ticked", "item 4 Thin",
            "separator", "item 9001 Save as...", "item 9002 Overwrite current disabled",
            "submenu Rename", "  item 2000 Fat", "  item 2001 Thin",
            "submenu Delete", "  item 3000 Fat", "  item 3001 Thin" } },
    };

    MenuLookAndFeel look;

    for (const auto& c : cases)
    {
        const auto content = buildPresetMenu (c.snapshot, look);
        EXPECT_EQ (describe (content.menu), c.expected) << c.name;
    }

    // The tables the result is read against.
    const auto content = buildPresetMenu (makeSnapshot ("custom", "custom", two), look);
    EXPECT_EQ (*content.menuPresetIds, (MenuPresetIds { { 1, "default" }, { 2, "tight" }, { 3, "user-fat-1" }, { 4, "user-thin-2" } }));
    EXPECT_EQ (*content.userPresetList, (UserPresetList { { "user-fat-1", "Fat" }, { "user-thin-2", "Thin" } }));
}

TEST (PresetMenuStructure, IdBlocksNeverOverlapWhateverTheCounts)
{
    // The usual layout while it fits.
    for (const auto& [presets, users] : std::initializer_list<std::pair<int, int>> { { 5, 0 }, { 5, 2 }, { 1005, 1000 }, { 1999, 1000 } })
    {
        const auto ids = PresetMenuIds::forCounts (presets, users);
        EXPECT_EQ (ids.renameBase, 2000);
        EXPECT_EQ (ids.deleteBase, 3000);
        EXPECT_EQ (ids.saveAs, 9001);
        EXPECT_EQ (ids.overwrite, 9002);
    }

    for (int users : { 0, 1, 999, 1000, 1001, 1500, 1994, 1995, 2000, 4000, 8000, 20000 })
    {
        for (int factory : { 0, 5 })
        {
            const int presets = factory + users;
            const auto ids = PresetMenuIds::forCounts (presets, users);
            SCOPED_TRACE (testing::Message() << presets << " presets, " << users << " user presets");
            EXPECT_GT (ids.renameBase, presets);
            EXPECT_GE (ids.deleteBase, ids.renameBase + users);
            EXPECT_GE (ids.saveAs, ids.deleteBase + users);
            EXPECT_EQ (ids.overwrite, ids.saveAs + 1);
        }
    }
}

TEST (PresetMenuStructure, FifteenHundredUserPresetsGetDistinctIds)
{
    const auto users = numberedUsers (1500);
    MenuLookAndFeel look;
    const auto content = buildPresetMenu (makeSnapshot ("user-p1499", "user", users), look);

    std::vector<int> ids;
    collectIds (content.menu, ids);
    EXPECT_EQ (ids.size(), 2u + 3u * 1500u + 2u);
    EXPECT_EQ (std::set<int> (ids.begin(), ids.end()).size(), ids.size());
    EXPECT_EQ (content.menuPresetIds->size(), 1502u);
    EXPECT_EQ (content.menuPresetIds->rbegin()->first, 1502);
}

TEST (PresetMenuStructure, DeleteBoxOptions)
{
    const auto options = confirmDeleteOptions ("Fat \"Chug\"");
    EXPECT_EQ (options.getIconType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (options.getTitle(), "Delete preset");
    EXPECT_EQ (options.getMessage(), "Delete \"Fat \"Chug\"\"?");
    ASSERT_EQ (options.getNumButtons(), 2);
    EXPECT_EQ (options.getButtonText (0), "Delete");
    EXPECT_EQ (options.getButtonText (1), "Cancel");
    EXPECT_EQ (options.getAssociatedComponent(), nullptr);
}

//==============================================================================
/** Removes the user presets file under the test HOME before the processor reads it, and after. */
struct CleanUserPresetsFile
{
    CleanUserPresetsFile() { file.deleteFile(); }
    ~CleanUserPresetsFile() { file.deleteFile(); }

    juce::File file = userPresetsFileIn (userApplicationDataFolder());
};

class PresetMenuEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (clean.file, juce::File()) << "the test HOME gives no app-data folder";
        openEditor();
    }

    /** An editor whose timer stays still, so only the menu and the dialogs refresh the bar. */
    void openEditor()
    {
        editor = std::make_unique<AudioPluginAudioProcessorEditor> (processor);
        editor->stopTimer();
    }

    auto& impl() { return EditorTestAccess::impl (*editor); }

    /** Writes user presets into the file, each holding the live values, and makes the manager re-read it. */
    void writeUserPresets (const std::vector<std::pair<juce::String, juce::String>>& users)
    {
        std::vector<PresetRecord> records;

        for (const auto& [id, name] : users)
            records.push_back ({ id, name, "user", {} });

        ASSERT_TRUE (writeUserPresetsFile (clean.file, records));
        processor.reloadUserPresets();
    }

    /** What showPresetMenu would show now, without showing it. */
    PresetMenuContent currentMenu()
    {
        processor.reloadUserPresets();
        return buildPresetMenu (processor.getPresetSnapshot(), impl().menuLookAndFeel);
    }

    void choose (const PresetMenuContent& content, int itemId)
    {
        impl().handlePresetMenu (itemId, *content.menuPresetIds, *content.userPresetList);
    }

    int idOfItem (const PresetMenuContent& content, const juce::String& presetId)
    {
        for (const auto& [itemId, id] : *content.menuPresetIds)
            if (id == presetId)
                return itemId;

        ADD_FAILURE() << "no item for " << presetId;
        return -1;
    }

    juce::var snapshot() { return processor.getPresetSnapshot(); }
    juce::String selected (const char* field) { return snapshot()["selectedPreset"][field].toString(); }
    juce::StringArray userNames()
    {
        juce::StringArray names;
        const auto current = snapshot();

        if (const auto* presets = current["userPresets"].getArray())
            for (const auto& preset : *presets)
                names.add (preset["name"].toString());

        return names;
    }

    juce::RangedAudioParameter& parameter (const juce::ParameterID& id)
    {
        return *processor.parameterState.getParameter (id.getParamID());
    }

    /** Marks the bar so a later refresh shows: a refresh puts the real selection back. */
    void markBar() { impl().presetBar->setPresetText ("not refreshed", true); }
    bool barRefreshed() { return impl().presetBar->getPresetText() != "not refreshed"; }

    CleanUserPresetsFile clean;
    AudioPluginAudioProcessor processor;
    std::unique_ptr<AudioPluginAudioProcessorEditor> editor;
};

TEST_F (PresetMenuEditor, MenuOfTheRealPresetState)
{
    writeUserPresets ({ { "user-fat-1", "Fat" } });
    const auto content = currentMenu();
    const auto lines = describe (content.menu);

    // Factory header and five presets, User header and one preset, separator, two commands, two submenus of one.
    ASSERT_EQ (lines.size(), 15u);
    EXPECT_EQ (lines[0], "header Factory");
    EXPECT_EQ (lines[1], "item 1 Default ticked");
    EXPECT_EQ (lines[6], "header User");
    EXPECT_EQ (lines[7], "item 6 Fat");
    EXPECT_EQ (lines[8], "separator");
    EXPECT_EQ (lines[9], "item 9001 Save as...");
    EXPECT_EQ (lines[10], "item 9002 Overwrite current disabled");
    EXPECT_EQ (lines[11], "submenu Rename");
    EXPECT_EQ (lines[12], "  item 2000 Fat");
    EXPECT_EQ (lines[13], "submenu Delete");
    EXPECT_EQ (lines[14], "  item 3000 Fat");
}

TEST_F (PresetMenuEditor, DismissedOrUnknownResultsDoNothing)
{
    writeUserPresets ({ { "user-fat-1", "Fat" }, { "user-thin-2", "Thin" } });
    const auto content = currentMenu();
    const auto counter = (int) snapshot()["changeCounter"];
    const auto file = clean.file.loadFileAsString();

    // 2002 and 3002 sit in the submenu blocks but past the list; 1999 is below them and no preset item.
    for (int result : { 0, -1, 8, 1999, 2002, 2999, 3002, 3999, 9000, 9003 })
    {
        markBar();
        choose (content, result);
        EXPECT_FALSE (barRefreshed()) << result;
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << result;
    }

    EXPECT_EQ ((int) snapshot()["changeCounter"], counter);
    EXPECT_EQ (clean.file.loadFileAsString(), file);
    EXPECT_EQ (selected ("id"), "default");
}

TEST_F (PresetMenuEditor, PresetItemsLoadTheirPreset)
{
    auto content = currentMenu();
    const auto counter = (int) snapshot()["changeCounter"];

    markBar();
    choose (content, 2); // the second factory preset
    EXPECT_TRUE (barRefreshed());
    EXPECT_EQ (selected ("id"), content.menuPresetIds->at (2));
    EXPECT_EQ (impl().presetBar->getPresetText(), selected ("name"));
    EXPECT_GT ((int) snapshot()["changeCounter"], counter);

    // Choosing the ticked preset again pushes its stored values back and clears the edited mark.
    auto& hpf = parameter (ParameterIds::hpfFreq);
    const auto stored = hpf.getValue();
    hpf.setValueNotifyingHost (stored > 0.5f ? 0.1f : 0.9f);
    impl().refreshPresetBar();
    EXPECT_TRUE (impl().presetBar->isEdited());

    content = currentMenu();
    choose (content, 2);
    EXPECT_FLOAT_EQ (hpf.getValue(), stored);
    EXPECT_FALSE (impl().presetBar->isEdited());
}

TEST_F (PresetMenuEditor, APresetThatVanishedAfterTheMenuWasBuiltFailsQuietly)
{
    writeUserPresets ({ { "user-fat-1", "Fat" }, { "user-thin-2", "Thin" } });
    const auto content = currentMenu();

    // Another instance deletes "Thin" and this one has re-read the file since.
    ASSERT_TRUE (writeUserPresetsFile (clean.file, { { "user-fat-1", "Fat", "user", {} } }));
    processor.reloadUserPresets();

    const auto file = clean.file.loadFileAsString();
    const auto hpf = parameter (ParameterIds::hpfFreq).getValue();
    markBar();
    choose (content, idOfItem (content, "user-thin-2"));

    EXPECT_TRUE (barRefreshed());
    EXPECT_EQ (selected ("id"), "default");
    EXPECT_EQ (impl().presetBar->getPresetText(), "Default");
    EXPECT_EQ (parameter (ParameterIds::hpfFreq).getValue(), hpf);
    EXPECT_EQ (clean.file.loadFileAsString(), file);
}

TEST_F (PresetMenuEditor, FifteenHundredUserPresetsEachItemReachesItsOwnPreset)
{
    const auto users = numberedUsers (1500);
    writeUserPresets (users);
    const auto content = currentMenu();
    ASSERT_EQ (content.userPresetList->size(), 1500u);

    std::vector<int> ids;
    collectIds (content.menu, ids);
    EXPECT_EQ (std::set<int> (ids.begin(), ids.end()).size(), ids.size());

    EXPECT_EQ (content.menuPresetIds->at (6), "user-p0");
    EXPECT_EQ (content.menuPresetIds->count (2000), 0u);
    EXPECT_EQ (content.menuPresetIds->count (3000), 0u);

    choose (content, 1505);
    EXPECT_EQ (selected ("id"), "user-p1499");
    EXPECT_EQ (impl().presetBar->getPresetText(), "P1499");
}

//==============================================================================
#if JUCE_LINUX
} // namespace
} // namespace korvalin

#include <dlfcn.h>

namespace juce
{
// The library is built without modal loops (a plug-in never runs one), so the tests dispatch
// the message queue through the same call the framework's own loop uses.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace korvalin
{
namespace
{
/** What a DAW does before its first window: an Xlib error handler that carries on. The framework
    leaves that to the host outside a stand-alone app, and Xlib's own handler ends the process on
    the first error (a bare Xvfb display lacks some of the atoms the framework asks windows about). */
void ignoreXErrorsLikeAHost()
{
    static const bool installed = []
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto* setHandler = reinterpret_cast<SetHandler> (dlsym (xlib, "XSetErrorHandler")))
                setHandler ([] (void*, void*) { return 0; });

        return true;
    }();

    juce::ignoreUnused (installed);
}

/** Dispatches messages until done() holds or the time runs out; true when done() held. */
template <typename Condition>
bool pumpUntil (Condition done, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

/** The open pop-up menu's window, if there is one. */
juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i); window != nullptr && window->getName() == "menu" && window->isVisible())
            return window;

    return nullptr;
}

/** Every window on the modal stack, menus and submenus included. */
std::vector<juce::Component::SafePointer<juce::Component>> modalWindows()
{
    std::vector<juce::Component::SafePointer<juce::Component>> windows;
    auto& manager = *juce::ModalComponentManager::getInstance();

    for (int i = 0; i < manager.getNumModalComponents(); ++i)
        windows.emplace_back (manager.getModalComponent (i));

    return windows;
}

/** How many references to a look are out there: what JUCE's ~LookAndFeel asserts is 0 in a debug
    build. The count is private; an explicit instantiation is the one place the language lets a
    test name it. */
int countLookReferences (const juce::LookAndFeel& look);

template <auto masterReference>
struct LookReferenceCount
{
    friend int countLookReferences (const juce::LookAndFeel& look)
    {
        return (look.*masterReference).getNumActiveWeakReferences();
    }
};

template struct LookReferenceCount<&juce::LookAndFeel::masterReference>;

/** What a failed operation returns, as far as the editor reads it. */
juce::var makeFailure (const juce::String& message)
{
    auto* result = new juce::DynamicObject();
    result->setProperty ("ok", false);
    result->setProperty ("message", message);
    return result;
}

/** The message an alert window shows, from the label it keeps for screen readers ("<title>. <message>"). */
juce::String messageOf (juce::AlertWindow& window)
{
    for (auto* child : window.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getText().fromFirstOccurrenceOf (window.getName() + ". ", false, false);

    return "<no message>";
}

/** The dialog on top of the modal stack, if it is an alert window. */
juce::AlertWindow* openDialog()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

juce::Button* buttonOf (juce::AlertWindow& window, const juce::String& text)
{
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

/** Clicks a dialog's button the way a mouse does and waits until the dialog is gone. */
void press (juce::AlertWindow& window, const juce::String& text)
{
    auto* button = buttonOf (window, text);
    ASSERT_NE (button, nullptr) << text.toStdString();
    // The window is deleted right after its callback has run.
    juce::Component::SafePointer<juce::Component> alive (&window);
    button->triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return alive == nullptr; }));
}

class PresetDialogs : public PresetMenuEditor
{
protected:
    void SetUp() override
    {
        if (juce::String (std::getenv ("DISPLAY")).isEmpty())
            GTEST_SKIP() << "no X display for the dialog windows: scripts/test.sh runs the tests under xvfb-run";

        ignoreXErrorsLikeAHost();
        PresetMenuEditor::SetUp();
    }

    void TearDown() override
    {
        // A failed check may leave a dialog open; close it before the editor's processor goes.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        juce::PopupMenu::dismissAllActiveMenus();
        pumpFor (50);
    }

    PresetMenuIds layout (const PresetMenuContent& content)
    {
        return PresetMenuIds::forCounts ((int) content.menuPresetIds->size(), (int) content.userPresetList->size());
    }

    /** Chooses an item and returns the dialog it opened. */
    juce::AlertWindow* chooseDialog (const PresetMenuContent& content, int itemId)
    {
        choose (content, itemId);
        pumpFor (20);
        return openDialog();
    }

    /** Chooses an item of a fresh menu, types a name into the prompt it opens and presses a button. */
    void answerPrompt (int itemId, const juce::String& name, const juce::String& button)
    {
        auto* prompt = chooseDialog (currentMenu(), itemId);
        ASSERT_NE (prompt, nullptr);
        prompt->getTextEditor ("name")->setText (name);
        press (*prompt, button);
    }

    /** Opens a failure box, then the preset menu and, on top, its "Rename" submenu (needs a user preset). */
    void openBoxMenuAndSubmenu()
    {
        impl().reportFailure (makeFailure ("User preset not found"));
        impl().showPresetMenu();
        auto* menuWindow = findMenuWindow();
        ASSERT_NE (menuWindow, nullptr);
        // Up from the end: "Delete", then "Rename", whose submenu the right key opens.
        menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
        menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
        menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    }

    static juce::String textOf (juce::AlertWindow& window)
    {
        auto* field = window.getTextEditor ("name");
        return field != nullptr ? field->getText() : juce::String ("<no field>");
    }
};

TEST_F (PresetDialogs, OverwriteCurrent)
{
    processor.saveAsNewUserPreset ("Fat");
    const auto fatId = selected ("id");
    auto& hpf = parameter (ParameterIds::hpfFreq);
    hpf.setValueNotifyingHost (0.75f);
    impl().refreshPresetBar();
    ASSERT_TRUE (impl().presetBar->isEdited());

    auto content = currentMenu();
    const auto saveAsOverwrite = layout (content).overwrite;
    choose (content, saveAsOverwrite);
    EXPECT_EQ (impl().presetBar->getPresetText(), "Fat");
    EXPECT_FALSE (impl().presetBar->isEdited());

    std::vector<PresetRecord> stored;
    ASSERT_TRUE (readUserPresetsFile (clean.file, stored));
    ASSERT_EQ (stored.size(), 1u);
    EXPECT_NEAR ((double) stored[0].parameters.at (ParameterIds::hpfFreq.getParamID()), hpf.convertFrom0to1 (0.75f), 0.01);

    EXPECT_EQ (openDialog(), nullptr);

    // Another instance removes the selected preset: overwriting then changes nothing but the bar,
    // and says why.
    content = currentMenu();
    ASSERT_TRUE (writeUserPresetsFile (clean.file, {}));
    const auto file = clean.file.loadFileAsString();
    choose (content, saveAsOverwrite);
    EXPECT_EQ (impl().presetBar->getPresetText(), "Custom");
    EXPECT_FALSE (impl().presetBar->isEdited());
    EXPECT_EQ (clean.file.loadFileAsString(), file);
    EXPECT_NE (selected ("id"), fatId);

    auto* box = openDialog();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (messageOf (*box), "Select a user preset before overwriting");
    press (*box, "OK");
}

TEST_F (PresetDialogs, SaveAsPromptsAndSavesTheTrimmedName)
{
    const auto content = currentMenu();
    const auto saveAs = layout (content).saveAs;

    auto* prompt = chooseDialog (content, saveAs);
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), "Save Preset");
    EXPECT_EQ (textOf (*prompt), "My Preset");
    EXPECT_EQ (prompt->getNumButtons(), 2);
    press (*prompt, "OK");
    EXPECT_EQ (userNames(), juce::StringArray ("My Preset"));
    EXPECT_EQ (impl().presetBar->getPresetText(), "My Preset");

    // Same name in other letters: the new one gets a number.
    answerPrompt (saveAs, "my preset", "OK");
    EXPECT_EQ (userNames(), juce::StringArray ("My Preset", "my preset 2"));

    answerPrompt (saveAs, "  Crunch \t", "OK");
    EXPECT_EQ (userNames(), juce::StringArray ("My Preset", "my preset 2", "Crunch"));
    EXPECT_EQ (impl().presetBar->getPresetText(), "Crunch");
}

TEST_F (PresetDialogs, CancelOrABlankNameSavesNothing)
{
    const auto content = currentMenu();
    const auto saveAs = layout (content).saveAs;
    const auto counter = (int) snapshot()["changeCounter"];

    auto* prompt = chooseDialog (content, saveAs);
    ASSERT_NE (prompt, nullptr);
    prompt->getTextEditor ("name")->setText ("Never");
    press (*prompt, "Cancel");

    prompt = chooseDialog (content, saveAs);
    ASSERT_NE (prompt, nullptr);
    prompt->getTextEditor ("name")->setText ("   ");
    markBar();
    press (*prompt, "OK");
    EXPECT_FALSE (barRefreshed());

    EXPECT_TRUE (userNames().isEmpty());
    EXPECT_FALSE (clean.file.existsAsFile());
    EXPECT_EQ ((int) snapshot()["changeCounter"], counter);
}

TEST_F (PresetDialogs, RenameStartsFromTheCurrentNameAndAvoidsOthers)
{
    writeUserPresets ({ { "user-fat-1", "Fat" }, { "user-thin-2", "Thin" } });
    processor.loadPreset ("user-thin-2");
    auto content = currentMenu();
    const auto renameBase = layout (content).renameBase;

    auto* prompt = chooseDialog (content, renameBase + 1);
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getName(), "Rename Preset");
    EXPECT_EQ (textOf (*prompt), "Thin");
    prompt->getTextEditor ("name")->setText ("FAT");
    press (*prompt, "OK");
    EXPECT_EQ (userNames(), juce::StringArray ("Fat", "FAT 2"));
    EXPECT_EQ (impl().presetBar->getPresetText(), "FAT 2");

    // Its own name in other letters is no clash.
    answerPrompt (renameBase, "fat", "OK");
    EXPECT_EQ (userNames(), juce::StringArray ("fat", "FAT 2"));

    // Cancel keeps the name.
    answerPrompt (renameBase, "Other", "Cancel");
    EXPECT_EQ (userNames(), juce::StringArray ("fat", "FAT 2"));
}

TEST_F (PresetDialogs, RenamingAPresetThatVanishedChangesNothing)
{
    writeUserPresets ({ { "user-fat-1", "Fat" }, { "user-thin-2", "Thin" } });
    const auto content = currentMenu();
    auto* prompt = chooseDialog (content, layout (content).renameBase + 1);
    ASSERT_NE (prompt, nullptr);

    ASSERT_TRUE (writeUserPresetsFile (clean.file, { { "user-fat-1", "Fat", "user", {} } }));
    const auto file = clean.file.loadFileAsString();
    prompt->getTextEditor ("name")->setText ("Renamed");
    markBar();
    press (*prompt, "OK");

    EXPECT_TRUE (barRefreshed());
    EXPECT_EQ (userNames(), juce::StringArray ("Fat"));
    EXPECT_EQ (clean.file.loadFileAsString(), file);
}

TEST_F (PresetDialogs, DeleteAsksFirst)
{
    writeUserPresets ({ { "user-fat-1", "Fat" }, { "user-thin-2", "Thin" } });
    processor.loadPreset ("user-thin-2");
    const auto content = currentMenu();
    const auto deleteBase = layout (content).deleteBase;

    auto* box = chooseDialog (content, deleteBase + 1);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Delete preset");
    EXPECT_EQ (box->getNumButtons(), 2);
    press (*box, "Cancel");
    EXPECT_EQ (userNames(), juce::StringArray ("Fat", "Thin"));

    box = chooseDialog (content, deleteBase + 1);
    ASSERT_NE (box, nullptr);
    press (*box, "Delete");
    EXPECT_EQ (userNames(), juce::StringArray ("Fat"));
    EXPECT_EQ (impl().presetBar->getPresetText(), "Custom");
    EXPECT_FALSE (impl().presetBar->isEdited());

    std::vector<PresetRecord> stored;
    ASSERT_TRUE (readUserPresetsFile (clean.file, stored));
    ASSERT_EQ (stored.size(), 1u);
    EXPECT_EQ (stored[0].id, "user-fat-1");
}

TEST_F (PresetDialogs, TheLastOfFifteenHundredIsRenamedAndDeletedByItsOwnItems)
{
    const auto users = numberedUsers (1500);
    writeUserPresets (users);
    auto content = currentMenu();
    const auto ids = layout (content);

    auto* prompt = chooseDialog (content, ids.renameBase + 1499);
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (textOf (*prompt), "P1499");
    prompt->getTextEditor ("name")->setText ("Last");
    press (*prompt, "OK");
    EXPECT_EQ (userNames()[1499], "Last");
    EXPECT_EQ (userNames()[0], "P0");

    content = currentMenu();
    auto* box = chooseDialog (content, layout (content).deleteBase + 1499);
    ASSERT_NE (box, nullptr);
    press (*box, "Delete");
    EXPECT_EQ (userNames().size(), 1499);
    EXPECT_FALSE (userNames().contains ("Last"));
}

TEST_F (PresetDialogs, ClosingTheEditorDisarmsOpenDialogs)
{
    writeUserPresets ({ { "user-fat-1", "Fat" } });
    auto content = currentMenu();
    // Only its tables are used; the menu itself would still refer to the look of the editor closed below.
    content.menu = {};
    const auto ids = layout (content);
    const auto file = clean.file.loadFileAsString();

    for (int itemId : { ids.saveAs, ids.renameBase, ids.deleteBase })
    {
        SCOPED_TRACE (itemId);
        auto* dialog = chooseDialog (content, itemId);
        ASSERT_NE (dialog, nullptr);

        if (auto* field = dialog->getTextEditor ("name"))
            field->setText ("After Close");

        editor.reset();
        press (*dialog, itemId == ids.deleteBase ? "Delete" : "OK");

        EXPECT_EQ (userNames(), juce::StringArray ("Fat"));
        EXPECT_EQ (clean.file.loadFileAsString(), file);
        openEditor();
    }
}

TEST_F (PresetDialogs, TheShownMenuReloadsAndHandsItsResultOver)
{
    // Written behind the manager's back, as another instance would.
    ASSERT_TRUE (writeUserPresetsFile (clean.file, { { "user-fat-1", "Fat", "user", {} } }));
    const auto counter = (int) snapshot()["changeCounter"];

    impl().showPresetMenu();
    EXPECT_EQ ((int) snapshot()["changeCounter"], counter + 1);
    EXPECT_EQ (userNames(), juce::StringArray ("Fat"));

    // The menu's window exists as soon as it is shown; the checks below act on it before the
    // message loop runs, since a display without a window manager may take its focus away.

    // Dismissed: nothing happens and the bar is not refreshed.
    markBar();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpFor (100);
    EXPECT_FALSE (barRefreshed());
    EXPECT_EQ (selected ("id"), "default");

    // Chosen from the keyboard: the second item loads the second factory preset.
    const auto secondFactoryId = snapshot()["factoryPresets"][1]["id"].toString();
    impl().showPresetMenu();
    auto* menuWindow = findMenuWindow();
    ASSERT_NE (menuWindow, nullptr);
    EXPECT_EQ (&menuWindow->getLookAndFeel(), &impl().menuLookAndFeel);
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (pumpUntil ([&] { return selected ("id") == secondFactoryId; }));
    EXPECT_EQ (impl().presetBar->getPresetText(), selected ("name"));

    // Closing the editor while its menu is open: the callback finds no editor.
    impl().showPresetMenu();
    menuWindow = findMenuWindow();
    ASSERT_NE (menuWindow, nullptr);
    editor.reset();
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey)); // "Default"
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpFor (100);
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_EQ (selected ("id"), secondFactoryId);
}
/** Puts a plain file where the user presets file's folder belongs, so no write can get through. */
struct UnwritablePresetsFolder
{
    explicit UnwritablePresetsFolder (const juce::File& presetsFile) : folder (presetsFile.getParentDirectory())
    {
        folder.deleteRecursively();
        folder.getParentDirectory().createDirectory();
        ok = folder.replaceWithText ("not a folder");
    }

    ~UnwritablePresetsFolder() { folder.deleteFile(); }

    juce::File folder;
    bool ok = false;
};

TEST_F (PresetDialogs, AFailedSaveIsReportedAndASuccessfulOneIsNot)
{
    const auto saveAs = layout (currentMenu()).saveAs;

    answerPrompt (saveAs, "Kept", "OK");
    pumpFor (20);
    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_EQ (impl().failureBox, nullptr);
    EXPECT_EQ (userNames(), juce::StringArray ("Kept"));

    UnwritablePresetsFolder unwritable (clean.file);
    ASSERT_TRUE (unwritable.ok);
    answerPrompt (saveAs, "Lost", "OK");
    pumpFor (20);

    auto* box = openDialog();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box, impl().failureBox.get());
    EXPECT_EQ (messageOf (*box), "User presets could not be saved");
    EXPECT_EQ (&box->getLookAndFeel(), &impl().menuLookAndFeel);
    EXPECT_EQ (box->getNumButtons(), 1);
    // Drawn on the menu's surface, not the framework's default grey-blue.
    const auto picture = test::renderAndKeep (*box, "failure-box");
    EXPECT_EQ (picture.getPixelAt (box->getWidth() - 12, box->getHeight() / 2).getARGB(), 0xff17171au);
    // The bar still shows what the manager holds now.
    EXPECT_EQ (impl().presetBar->getPresetText(), selected ("name"));

    press (*box, "OK");
    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_EQ (impl().failureBox, nullptr);
}

TEST_F (PresetDialogs, ClosingTheEditorEndsItsOwnMenuAndBoxOnly)
{
    writeUserPresets ({ { "user-fat-1", "Fat" } });

    // Another instance's editor with its menu open, as in a host with two instances.
    AudioPluginAudioProcessor otherProcessor;
    AudioPluginAudioProcessorEditor otherEditor (otherProcessor);
    otherEditor.stopTimer();
    EditorTestAccess::impl (otherEditor).showPresetMenu();
    const auto otherWindows = modalWindows();
    ASSERT_EQ (otherWindows.size(), 1u);

    ASSERT_NO_FATAL_FAILURE (openBoxMenuAndSubmenu());

    auto ownWindows = modalWindows();
    ownWindows.erase (std::remove (ownWindows.begin(), ownWindows.end(), otherWindows[0]), ownWindows.end());
    ASSERT_EQ (ownWindows.size(), 3u) << "box, menu and submenu";

    editor.reset();

    for (auto& window : ownWindows)
    {
        if (window != nullptr)
        {
            EXPECT_FALSE (window->isCurrentlyModal (false) || window->isVisible()) << window->getName();
        }
    }

    ASSERT_NE (otherWindows[0], nullptr);
    EXPECT_TRUE (otherWindows[0]->isCurrentlyModal (false));
    EXPECT_EQ (&otherWindows[0]->getLookAndFeel(), &EditorTestAccess::impl (otherEditor).menuLookAndFeel);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    // The framework deletes the dismissed menu once the message loop runs.
    EXPECT_TRUE (pumpUntil ([&] { return std::all_of (ownWindows.begin(), ownWindows.end(), [] (auto& w) { return w == nullptr; }); }));
    EXPECT_EQ (selected ("id"), "default");
}

TEST_F (PresetDialogs, NothingRefersToTheEditorsLooksOnceItsWindowsAreClosed)
{
    writeUserPresets ({ { "user-fat-1", "Fat" } });
    ASSERT_NO_FATAL_FAILURE (openBoxMenuAndSubmenu());
    ASSERT_EQ (modalWindows().size(), 3u) << "box, menu and submenu";
    EXPECT_GT (countLookReferences (impl().menuLookAndFeel), 0);

    impl().closeWindowsUsingOwnLooks();

    // What the editor's teardown does next is destroy the looks.
    EXPECT_EQ (countLookReferences (impl().menuLookAndFeel), 0);
}
#endif
} // namespace
} // namespace korvalin
