#pragma once

#include <QtGlobal>

// The colours of set.ini (前景色, 背景色) are Windows colour values 0x00BBGGRR written in
// decimal, -1 meaning "not chosen". They stay in that form in the file and in memory (a data
// folder moves between installations) and are converted here, and only here, for drawing.
namespace SettingColour {

// 0x00BBGGRR → 0xFFRRGGBB, the opaque ARGB value QColor::fromRgb() and QColor::rgb() use.
// Bits above the 24 colour bits are ignored.
uint toRgb(int bgr);

// 0xAARRGGBB → 0x00BBGGRR; the alpha bits are dropped.
int fromRgb(uint argb);

// Colours the setting window shows and stores.
inline constexpr int kWhite = 0xFFFFFF;  // 16777215
inline constexpr int kBlack = 0;
inline constexpr int kRed = 0x0000FF;  // 255
inline constexpr int kNotChosen = -1;

}  // namespace SettingColour

namespace SettingColour {

// What the two colour buttons of the advanced settings window show, 0x00BBGGRR.
struct ButtonColours {
    int text;
    int background;
    bool operator==(const ButtonColours&) const = default;
};

// The colour buttons for highlighting item `item`: item 0 ("不着色") black on white; any other
// the colours in memory, where an unchosen text colour becomes white and an unchosen background
// red. Those replacements are made in foreColor / backColor (they stay in memory and are saved
// with the settings).
ButtonColours buttonColours(int item, int& foreColor, int& backColor);

}  // namespace SettingColour
