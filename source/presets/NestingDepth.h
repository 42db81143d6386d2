#pragma once

#include <juce_core/juce_core.h>

namespace korvalin
{
/** JUCE's XML and JSON parsers recurse once per nesting level, so deeply nested
    text from a project or a presets file could overflow the host thread's stack.
    Text nested deeper than this is treated as text that does not parse; every
    document the plug-in writes is a few levels deep. */
constexpr int maximumNestingDepth = 64;

/** How deep JUCE's XML parser would descend into the text, in one pass without
    recursion. Unbounded (INT_MAX) for text the parser cannot finish safely:
    invalid UTF-8 or a character reference cut off at the end (it would read
    past the text), a DOCTYPE (its entities can expand to any depth), or a
    processing instruction before text inside an element (JUCE 7.0.5 loops
    there for ever). */
int xmlNestingDepth (const juce::String& text);

/** How deeply arrays and objects nest in JSON text, outside quoted strings. */
int jsonNestingDepth (const juce::String& text);

inline bool xmlNestsTooDeeply (const juce::String& text) { return xmlNestingDepth (text) > maximumNestingDepth; }
inline bool jsonNestsTooDeeply (const juce::String& text) { return jsonNestingDepth (text) > maximumNestingDepth; }
} // namespace korvalin
