#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// The processor reads the user presets file under HOME: the fuzzers keep off
// the real home folder.
struct ThrowAwayHome
{
    ThrowAwayHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("korvalin-fuzz-home", {}, false))
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }

    ~ThrowAwayHome() { folder.deleteRecursively(); }

    juce::File folder;
};
