#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// The loaded plug-in reads its user presets from the home folder; keep the
// real one out of reach, as every test of this project does. ctest starts many
// of these processes at once: the random part keeps each one's home its own.
int main (int argc, char** argv)
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("korvalin-host-home-" + juce::String (juce::Time::currentTimeMillis())
                                   + "-" + juce::String (juce::Random::getSystemRandom().nextInt()));
    home.createDirectory();
   #if JUCE_WINDOWS
    // Windows keeps application data under the user profile, not HOME; the Wine
    // test run gives the program a profile of its own inside the build folder.
   #else
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
   #endif

    testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
