#pragma once

// Helpers for editor tests: render a component into an image, keep the image as
// a PNG artefact, compare pixels, and count repaints without a window.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace korvalin::test
{
/** Paints a component (and its children) over an opaque background into a new image. */
inline juce::Image renderComponent (juce::Component& component, juce::Colour background = juce::Colours::black)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    g.fillAll (background);
    component.paintEntireComponent (g, false);
    return image;
}

/** Writes an image into the build's artefacts folder so that a person can look at it. */
inline juce::File writeArtefact (const juce::Image& image, const juce::String& fileName)
{
    const juce::File folder (KORVALIN_TEST_ARTEFACTS_DIR);
    folder.createDirectory();
    const auto file = folder.getChildFile (fileName);
    file.deleteFile();

    if (auto stream = file.createOutputStream())
    {
        juce::PNGImageFormat png;
        png.writeImageToStream (image, *stream);
    }

    return file;
}

/** True when every channel of a and b differs by at most the tolerance. */
inline bool coloursClose (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance
        && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

/** The colour a translucent colour gives when painted over an opaque one. */
inline juce::Colour over (juce::Colour background, juce::Colour paint)
{
    return background.overlaidWith (paint);
}

/** Counts repaint requests of a component without a window: the framework hands every
    repaint of a visible component to its cached image first. The component owns the
    counter; watch() installs one and returns it. Painting still goes to the component. */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    static RepaintCounter& watch (juce::Component& component)
    {
        component.setVisible (true);
        auto* counter = new RepaintCounter (component);
        component.setCachedComponentImage (counter);
        counter->count = counter->wholeCount = 0; // installing it repaints once
        return *counter;
    }

    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }
    bool invalidateAll() override { ++count; ++wholeCount; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
    void releaseResources() override {}

    int count = 0;      // every repaint, a child's included
    int wholeCount = 0; // repaints of the whole component

private:
    explicit RepaintCounter (juce::Component& c) : component (c) {}

    juce::Component& component;
};
} // namespace korvalin::test
