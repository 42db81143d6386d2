/*
 * Sets the colours and fonts shared by the preset popup menu and the alert boxes over the editor,
 * and draws the menu's rounded panel and its section headers. The colours are fixed in the
 * constructor, so each component given this look reads them through findColour.
 */
#include "MenuLookAndFeel.h"

#include "EditorStyle.h"

namespace korvalin
{
MenuLookAndFeel::MenuLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff17171au));
    setColour (juce::PopupMenu::textColourId, textColour);
    setColour (juce::PopupMenu::headerTextColourId, textColour);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff4a1414u));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffffffu));

    // The failure box: the menu's surface and text, buttons drawn like the editor's idle buttons.
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff17171au));
    setColour (juce::AlertWindow::textColourId, textColour);
    setColour (juce::AlertWindow::outlineColourId, hairlineColour);
    setColour (juce::TextButton::buttonColourId, panelColour);
    setColour (juce::TextButton::textColourOffId, textColour);
    setColour (juce::ComboBox::outlineColourId, hairlineColour); // the outline of a text button
}

void MenuLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                          const juce::PopupMenu::Options&)
{
    // The bounds are inset by half a pixel so the 1 px outline lands on pixel centres inside the
    // window. jmax keeps a zero-sized menu from producing negative sizes.
    const juce::Rectangle<float> bounds (0.5f, 0.5f,
                                         static_cast<float> (juce::jmax (width - 1, 0)),
                                         static_cast<float> (juce::jmax (height - 1, 0)));
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (hairlineColour);
    g.drawRoundedRectangle (bounds, 6.0f, 1.0f);
}

void MenuLookAndFeel::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                             const juce::String& sectionName,
                                                             const juce::PopupMenu::Options&)
{
    g.setFont (displayFont (12.0f));
    g.setColour (textColour);
    // The header text sits 12 px in from each side and 2 px above the bottom of its row. It is
    // upper-cased and fitted to one line.
    const juce::Rectangle<int> box (area.getX() + 12, area.getY(),
                                    juce::jmax (area.getWidth() - 24, 0),
                                    juce::jmax (juce::jmax (area.getHeight(), 0) - 2, 0));
    g.drawFittedText (sectionName.toUpperCase(), box, juce::Justification::bottomLeft, 1);
}

juce::Font MenuLookAndFeel::getPopupMenuFont()
{
    return uiFont (13.0f, false);
}

juce::Font MenuLookAndFeel::getAlertWindowTitleFont()
{
    return uiFont (14.0f, true);
}

juce::Font MenuLookAndFeel::getAlertWindowMessageFont()
{
    return uiFont (13.0f, false);
}

// Menu items, alert messages and alert buttons share size 13; only the alert title differs.
juce::Font MenuLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return uiFont (13.0f, false);
}
} // namespace korvalin
