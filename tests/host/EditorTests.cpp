#include "HostFixture.h"
#include "ThreadProbe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>

#if JUCE_WINDOWS
 #include <windows.h>
#endif

#if JUCE_LINUX
 #include <fcntl.h>
 #include <sys/file.h>
 #include <unistd.h>
#endif

using namespace korvalin::host;

// The plug-in's editor as a DAW shows it: the VST3 view of the loaded bundle,
// embedded in a real top-level window on an X display (scripts/test.sh runs the
// host tests under Xvfb, the Windows ones under Wine on Xvfb), while another
// thread keeps processing audio.
namespace
{
#if JUCE_LINUX
/** Test processes run side by side; only one of them may have a window on the display. */
class DisplayLock
{
public:
    DisplayLock()
    {
        const auto name = "korvalin-host-display" + juce::String (std::getenv ("DISPLAY")).removeCharacters (":.") + ".lock";
        const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name).getFullPathName();
        descriptor = ::open (path.toRawUTF8(), O_CREAT | O_RDWR, 0666);

        if (descriptor >= 0)
            ::flock (descriptor, LOCK_EX);
    }

    ~DisplayLock()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }

    DisplayLock (const DisplayLock&) = delete;
    DisplayLock& operator= (const DisplayLock&) = delete;

private:
    int descriptor = -1;
};
#elif JUCE_WINDOWS
/** Test processes run side by side in one Wine prefix; only one of them at a time opens editor windows. */
class DisplayLock
{
public:
    DisplayLock() { lock.enter(); }
    ~DisplayLock() { lock.exit(); }

    DisplayLock (const DisplayLock&) = delete;
    DisplayLock& operator= (const DisplayLock&) = delete;

private:
    juce::InterProcessLock lock { "korvalin-host-display" };
};
#endif

class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* editor)
        : DocumentWindow ("Korvalin", juce::Colours::darkgrey, 0, true)
    {
        setUsingNativeTitleBar (false);
        setTitleBarHeight (20);
        setContentOwned (editor, true);
        setTopLeftPosition (0, 0);
        setVisible (true);
    }

    void closeButtonPressed() override {}
};

/** Processes noise at roughly the real rate on a thread of its own until stopped. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& instanceToRun, int blockSizeToUse = 256)
        : instance (instanceToRun), blockSize (blockSizeToUse), thread ([this] { run(); })
    {
    }

    ~AudioThread() { stop(); }

    AudioThread (const AudioThread&) = delete;
    AudioThread& operator= (const AudioThread&) = delete;

    void stop()
    {
        running.store (false);

        if (thread.joinable())
            thread.join();
    }

    int blocks() const { return blocksProcessed.load(); }
    std::string problem() const { return firstProblem; }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);

        while (running.load())
        {
            // A chord of low and high tones plus noise: meters and scope get something to show.
            for (int i = 0; i < blockSize; ++i, ++position)
            {
                const auto t = static_cast<float> (position) / 48000.0f;
                const auto value = 0.3f * std::sin (juce::MathConstants<float>::twoPi * 110.0f * t)
                                 + 0.1f * std::sin (juce::MathConstants<float>::twoPi * 2500.0f * t)
                                 + 0.05f * (2.0f * random.nextFloat() - 1.0f);
                buffer.setSample (0, i, value);
                buffer.setSample (1, i, value);
            }

            instance.processBlock (buffer, midi);
            blocksProcessed.fetch_add (1);

            if (auto bad = findBadSample (buffer); ! bad.empty() && firstProblem.empty())
                firstProblem = bad;

            std::this_thread::sleep_for (std::chrono::milliseconds (4));
        }
    }

    juce::AudioPluginInstance& instance;
    const int blockSize;
    std::atomic<bool> running { true };
    std::atomic<int> blocksProcessed { 0 };
    std::string firstProblem;
    juce::int64 position = 0;
    std::thread thread;
};

juce::File artefactsFolder()
{
    juce::File folder (KORVALIN_HOST_ARTEFACTS_DIR);
    folder.createDirectory();
    return folder;
}

#if JUCE_WINDOWS
/** A picture of the host window as the window system shows it, taken from the window's own device context. */
juce::Image takeScreenshot (const juce::File& file, juce::Component& window)
{
    file.deleteFile();

    // JUCE's Windows windows repaint on the display's vertical blank, which Wine 8
    // never reports (IDXGIOutput::WaitForVBlank is a stub there): have the window
    // system repaint the window and the plug-in's view inside it, as it does when
    // a window is uncovered.
    RedrawWindow (static_cast<HWND> (window.getWindowHandle()), nullptr, nullptr,
                  RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pumpMessages (20);
    const auto image = juce::createSnapshotOfNativeWindow (window.getWindowHandle());

    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);

    return image;
}

/** Where the editor is in a screenshot of the host window. */
juce::Rectangle<int> areaInScreenshot (juce::Component& editor, juce::Component& window)
{
    return window.getLocalArea (&editor, editor.getLocalBounds());
}
#else
/** A screenshot of the whole X screen, taken by an X client of its own. */
juce::Image takeScreenshot (const juce::File& file, juce::Component&)
{
    file.deleteFile();
    juce::ChildProcess import;

    if (! import.start (juce::StringArray { "import", "-window", "root", file.getFullPathName() }))
        return {};

    const auto deadline = juce::Time::getMillisecondCounter() + 20000;
    while (import.isRunning() && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (20);

    return juce::ImageFileFormat::loadFrom (file);
}

/** Where the editor is in a screenshot of the whole screen. */
juce::Rectangle<int> areaInScreenshot (juce::Component& editor, juce::Component&)
{
    return editor.getScreenBounds();
}
#endif

size_t distinctColoursIn (const juce::Image& image, juce::Rectangle<int> area)
{
    std::set<juce::uint32> colours;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
            colours.insert (image.getPixelAt (x, y).getARGB());

    return colours.size();
}
/** Pixels (every second one in each direction) that differ between two screenshots within an area. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds()).getIntersection (b.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 4 : 0;

    return count;
}
} // namespace

class HostEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
       #if JUCE_LINUX
        if (juce::String (std::getenv ("DISPLAY")).isEmpty())
            GTEST_SKIP() << "no X display: scripts/test.sh runs the host tests under xvfb-run";

        displayLock = std::make_unique<DisplayLock>();
       #elif JUCE_WINDOWS
        displayLock = std::make_unique<DisplayLock>();
       #else
        GTEST_SKIP() << "the window checks are written for an X display and for Windows";
       #endif
    }

    /** Opens the plug-in's editor in a host window, as a DAW does. */
    static std::unique_ptr<HostWindow> openEditor (juce::AudioPluginInstance& instance)
    {
        auto* editor = instance.createEditorIfNeeded();

        if (editor == nullptr)
        {
            ADD_FAILURE() << "the plug-in offers no editor view";
            return {};
        }

        auto window = std::make_unique<HostWindow> (editor);
        pumpMessages (50);
        return window;
    }

   #if JUCE_LINUX || JUCE_WINDOWS
    std::unique_ptr<DisplayLock> displayLock;
   #endif
};

TEST_F (HostEditor, OpensInARealWindowWhileAudioRuns)
{
    auto instance = loadPreparedInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    applySettings (*instance, factorySettings()[1].second);

    AudioThread audio (*instance);
    auto window = openEditor (*instance);
    ASSERT_NE (window, nullptr);

    auto* editor = instance->getActiveEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 940);
    EXPECT_EQ (editor->getHeight(), 620);

    pumpMessages (1000);
    const auto file = artefactsFolder().getChildFile ("editor-window.png");
    const auto screenshot = takeScreenshot (file, *window);
    EXPECT_GT (audio.blocks(), 50);
    ASSERT_TRUE (screenshot.isValid()) << "no screenshot in " << file.getFullPathName();

    const auto editorArea = areaInScreenshot (*editor, *window);
    EXPECT_GT (distinctColoursIn (screenshot, editorArea), 16u)
        << "the editor's area of the screen looks blank; see " << file.getFullPathName();

    // The host's bypass reaches the open editor, which shows it.
    findParameter (*instance, "Plugin Bypass")->setValueNotifyingHost (1.0f);
    pumpMessages (400);
    const auto bypassedFile = artefactsFolder().getChildFile ("editor-window-bypassed.png");
    const auto bypassed = takeScreenshot (bypassedFile, *window);
    ASSERT_TRUE (bypassed.isValid()) << "no screenshot in " << bypassedFile.getFullPathName();
    EXPECT_GT (differingPixels (screenshot, bypassed, editorArea), editorArea.getWidth() * editorArea.getHeight() / 8)
        << "the editor did not show the host's bypass; see " << bypassedFile.getFullPathName();

    audio.stop();
    EXPECT_EQ (audio.problem(), "");

    window.reset();
    pumpMessages (50);
    EXPECT_EQ (instance->getActiveEditor(), nullptr);
}

TEST_F (HostEditor, OpenAndCloseTwentyTimesWhileProcessing)
{
    auto instance = loadPreparedInstance (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    AudioThread audio (*instance);

    size_t heapAfterWarmUp = 0;

    for (int i = 0; i < 23; ++i)
    {
        SCOPED_TRACE ("opening " + std::to_string (i));
        auto window = openEditor (*instance);
        ASSERT_NE (window, nullptr);
        pumpMessages (60);
        window.reset();
        pumpMessages (20);
        ASSERT_EQ (instance->getActiveEditor(), nullptr);

        // The first few openings fill the framework's caches (fonts, glyphs, images):
        // about 100 kB whether 20 or 60 editors follow, where one leaked editor alone
        // (its FFT tables and buffers) holds over 50 kB.
        if (i == 2)
            heapAfterWarmUp = heapBytesInUse();
    }

    audio.stop();
    EXPECT_EQ (audio.problem(), "");

    if (heapAfterWarmUp != 0)
    {
        const auto growth = static_cast<double> (heapBytesInUse()) - static_cast<double> (heapAfterWarmUp);
        EXPECT_LT (growth, 5.0e5) << "20 editors opened and closed left " << growth << " bytes behind";
    }
}

TEST_F (HostEditor, OpensBeforeTheFirstPrepare)
{
    auto instance = loadInstance (0.0, 0);
    ASSERT_NE (instance, nullptr);

    auto window = openEditor (*instance);
    ASSERT_NE (window, nullptr);
    pumpMessages (300);

    // Then the host starts audio with the editor already open.
    instance->prepareToPlay (44100.0, 512);
    {
        AudioThread audio (*instance, 512);
        pumpMessages (300);
        audio.stop();
        EXPECT_EQ (audio.problem(), "");
    }

    window.reset();
    pumpMessages (20);
}

TEST_F (HostEditor, OpensWithABlockSizeOfZero)
{
    auto instance = loadInstance (48000.0, 0);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 0);

    auto window = openEditor (*instance);
    ASSERT_NE (window, nullptr);

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;

    for (int i = 0; i < 20; ++i)
    {
        instance->processBlock (empty, midi);
        pumpMessages (15);
    }

    window.reset();
    pumpMessages (20);
}
