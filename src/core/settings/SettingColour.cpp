/*
 * Swaps the red and blue bytes between the stored and the drawn colour form, and settles what the
 * two colour buttons show.
 */
#include "core/settings/SettingColour.h"

uint SettingColour::toRgb(int bgr) {
    // The mask also tames negatives: -1 becomes 0xFFFFFF and so converts to opaque white.
    const uint v = static_cast<uint>(bgr) & 0xFFFFFFu;
    const uint r = v & 0xFF;
    const uint g = (v >> 8) & 0xFF;
    const uint b = (v >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

int SettingColour::fromRgb(uint argb) {
    const uint r = (argb >> 16) & 0xFF;
    const uint g = (argb >> 8) & 0xFF;
    const uint b = argb & 0xFF;
    return static_cast<int>((b << 16) | (g << 8) | r);
}

SettingColour::ButtonColours SettingColour::buttonColours(int item, int& foreColor,
                                                          int& backColor) {
    // Returns before the replacements, so item 0 leaves both arguments unchanged, even at -1.
    if (item == 0) {
        return {kBlack, kWhite};
    }
    if (foreColor < 0) {
        foreColor = kWhite;
    }
    if (backColor < 0) {
        backColor = kRed;
    }
    return {foreColor, backColor};
}
