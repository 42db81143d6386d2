#include "EditorImpl.h"

namespace korvalin
{
namespace
{
using Rect = juce::Rectangle<int>;

/** A box of fixed size centred in an area; it keeps its size even when it overhangs. */
Rect centredBox (Rect area, int width, int height)
{
    return { area.getX() + (area.getWidth() - width) / 2, area.getY() + (area.getHeight() - height) / 2, width, height };
}

/** A Tame knob with its tilt slider beside it, the slider level with the knob's dial. */
void layoutKnobWithTilt (KnobControl& knob, TiltControl& tilt, Rect cell)
{
    auto group = centredBox (cell, juce::jmin (cell.getWidth(), 130), cell.getHeight());

    const int knobHeight = juce::jmin (cell.getHeight(), 108);
    const int knobTop = cell.getY() + (cell.getHeight() - knobHeight) / 2;

    const auto knobStrip = group.removeFromLeft (80);
    knob.setBounds (knobStrip.getX() + (knobStrip.getWidth() - 80) / 2, knobTop, 80, knobHeight);

    group.removeFromLeft (4);
    const auto tiltStrip = group;
    const int tiltWidth = juce::jmin (tiltStrip.getWidth(), 40);
    const int tiltHeight = juce::jmin (cell.getHeight(), 86);
    // The dial area is the knob less its two 14-pixel labels.
    tilt.setBounds (tiltStrip.getX() + tiltStrip.getWidth() / 2 - tiltWidth / 2,
                    knobTop + (knobHeight - 28) / 2 - tiltHeight / 2,
                    tiltWidth, tiltHeight);
}

/** A column of at most 112 pixels centred in the content area. */
Rect centredColumn (Rect content)
{
    const int width = juce::jmin (content.getWidth(), 112);
    return { content.getX() + (content.getWidth() - width) / 2, content.getY(), width, content.getHeight() };
}

Rect frameContent (const ModuleFrame& frame)
{
    return frame.getBounds().reduced (8).withTrimmedTop (24);
}

void placePowerButton (ModulePowerButton& button, const ModuleFrame& frame)
{
    button.setBounds (frame.getRight() - 33, frame.getY() + 9, 17, 17);
}
} // namespace

void AudioPluginAudioProcessorEditor::resized()
{
    if (impl == nullptr)
        return;

    auto& d = *impl;

    // Bands: header, module row, BALANCE bar.
    auto bounds = getLocalBounds().reduced (12);
    d.headerArea = bounds.removeFromTop (76);
    bounds.removeFromTop (6);
    d.balanceArea = bounds.removeFromBottom (104);
    bounds.removeFromBottom (6);
    d.moduleArea = bounds;

    // Header row: title column (painted), then from the right logo, version, slot group, preset bar.
    auto header = d.headerArea.reduced (20, 14);
    header.removeFromLeft (280);
    d.logoArea = centredBox (header.removeFromRight (56), 52, 52);
    header.removeFromRight (14);
    d.versionArea = header.removeFromRight (56);
    header.removeFromRight (126);

    auto slotGroup = centredBox (header.removeFromRight (116), 116, 36);
    d.slotAButton->setBounds (slotGroup.removeFromLeft (40));
    d.slotBButton->setBounds (slotGroup.removeFromLeft (34));
    d.copyAToBButton->setBounds (slotGroup.removeFromLeft (42));

    header.removeFromRight (12);
    const auto presetColumn = header.removeFromRight (240);
    d.presetBar->setBounds (centredBox (presetColumn, presetColumn.getWidth(), 36));

    // Module row: three weighted frames, Levels takes the rest.
    auto row = d.moduleArea;
    const float available = (float) (row.getWidth() - 18);
    const float weightSum = 0.78f + 1.85f + 0.84f + 0.92f;
    const int filtersWidth = juce::roundToInt (available * 0.78f / weightSum);
    const int tameWidth = juce::roundToInt (available * 1.85f / weightSum);
    const int chugWidth = juce::roundToInt (available * 0.84f / weightSum);

    d.filtersFrame->setBounds (row.removeFromLeft (filtersWidth));
    row.removeFromLeft (6);
    d.tameFrame->setBounds (row.removeFromLeft (tameWidth));
    row.removeFromLeft (6);
    d.chugFrame->setBounds (row.removeFromLeft (chugWidth));
    row.removeFromLeft (6);
    d.levelsFrame->setBounds (row);

    placePowerButton (*d.filtersPowerButton, *d.filtersFrame);
    placePowerButton (*d.tamePowerButton, *d.tameFrame);
    placePowerButton (*d.chugPowerButton, *d.chugFrame);

    // Filters: two knobs stacked in a centred column.
    {
        auto column = centredColumn (frameContent (*d.filtersFrame));
        const auto upper = column.removeFromTop (column.getHeight() / 2);
        const auto lower = column;

        for (auto [knob, cell] : { std::pair { d.hpfKnob, upper }, std::pair { d.lpfKnob, lower } })
            knob->setBounds (centredBox (cell, cell.getWidth(), juce::jmin (cell.getHeight(), 118)));
    }

    // Tame: two columns of three knob-and-tilt cells; the remainder at the bottom stays empty.
    {
        const auto content = frameContent (*d.tameFrame);
        const int leftWidth = content.getWidth() / 2;
        const int rowHeight = content.getHeight() / 3;

        const std::array<std::pair<KnobControl*, TiltControl*>, 6> cells { {
            { d.rumbleKnob, d.rumbleTilt }, { d.mudKnob, d.mudTilt },
            { d.honkKnob, d.honkTilt },     { d.biteKnob, d.biteTilt },
            { d.harshKnob, d.harshTilt },   { d.fizzKnob, d.fizzTilt },
        } };

        for (size_t i = 0; i < cells.size(); ++i)
        {
            const int rowIndex = (int) i / 2;
            const bool left = i % 2 == 0;
            const Rect cell (left ? content.getX() : content.getX() + leftWidth,
                             content.getY() + rowIndex * rowHeight,
                             left ? leftWidth : content.getWidth() - leftWidth,
                             rowHeight);
            layoutKnobWithTilt (*cells[i].first, *cells[i].second, cell);
        }
    }

    // Chug Control: three knobs in a centred column, the last row taking the rest.
    {
        auto column = centredColumn (frameContent (*d.chugFrame));
        const int rowHeight = column.getHeight() / 3;
        const auto first = column.removeFromTop (rowHeight);
        const auto second = column.removeFromTop (rowHeight);
        const auto third = column;

        for (auto [knob, cell] : { std::pair { d.chugTiltKnob, first },
                                   std::pair { d.chugSensitivityKnob, second },
                                   std::pair { d.chugRangeKnob, third } })
            knob->setBounds (centredBox (cell, cell.getWidth(), juce::jmin (cell.getHeight(), 108)));
    }

    // Levels: the bypass button at the bottom, three meters above it.
    {
        auto content = frameContent (*d.levelsFrame);
        d.bypassButton->setBounds (content.removeFromBottom (36));
        content.removeFromBottom (10);

        const int meterWidth = (content.getWidth() - 12) / 3;
        d.inputMeter->setBounds (content.removeFromLeft (meterWidth));
        content.removeFromLeft (6);
        d.outputMeter->setBounds (content.removeFromLeft (meterWidth));
        content.removeFromLeft (6);
        d.chugMeter->setBounds (content);
    }

    // BALANCE bar: caption column (painted), scope, delta button, four knobs.
    {
        auto inner = d.balanceArea.reduced (18, 12);
        inner.removeFromLeft (72);

        auto knobArea = inner.removeFromRight (276);
        const int columnWidth = knobArea.getWidth() / 4;
        const int knobWidth = juce::jmin (columnWidth, 60);
        const int knobHeight = juce::jmin (inner.getHeight(), 72);

        for (auto* knob : { d.inputKnob, d.airKnob, d.mixKnob })
            knob->setBounds (centredBox (knobArea.removeFromLeft (columnWidth), knobWidth, knobHeight));
        d.outputKnob->setBounds (centredBox (knobArea, knobWidth, knobHeight));

        inner.removeFromRight (14);
        const auto deltaColumn = inner.removeFromRight (46);
        // Level with the centres of the knobs' dials.
        const juce::Point<int> deltaCentre (deltaColumn.getX() + deltaColumn.getWidth() / 2,
                                            inner.getY() + (inner.getHeight() - knobHeight) / 2 + (knobHeight - 28) / 2);
        d.deltaButton->setBounds (Rect (42, 42).withCentre (deltaCentre));

        inner.removeFromRight (16);
        d.spectrumScope->setBounds (inner);
    }
}
} // namespace korvalin
