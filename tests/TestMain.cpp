#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// Tests must never read or write the real user's files: the preset manager
// looks under the home folder, so point HOME at a throw-away folder before
// JUCE resolves any special location.
static juce::File makeTemporaryHome()
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("korvalin-tests-home-" + juce::String (juce::Time::currentTimeMillis())
                                   + "-" + juce::String (juce::Random::getSystemRandom().nextInt()));
    home.createDirectory();
    return home;
}

int main (int argc, char** argv)
{
    const auto home = makeTemporaryHome();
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
