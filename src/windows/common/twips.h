#pragma once

#include <cmath>

#include <QRect>

namespace orb {

// Window geometry is designed in twips: 1440 to the inch, 15 to a pixel at 96 dpi. Qt
// scales the pixels for high-dpi screens.
inline constexpr double kTwipsPerPixel = 15.0;

inline int TwipsToPixels(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }
inline double PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

inline QRect TwipsRect(double left, double top, double width, double height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

}  // namespace orb
