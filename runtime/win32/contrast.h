#pragma once
// High contrast: with a high-contrast scheme on, the skin is drawn in the system's
// colours, as a user of such a scheme expects of every program; otherwise as designed.
#include <windows.h>

namespace oravix::win32 {

// Read once, and again when the system says its settings or colours changed.
bool highContrast();
void rereadContrast();

// The parts of the skin, each with its system colour in high contrast.
enum class Part {
    Face,        // window, panel and label faces
    Text,        // text on a face
    TitleFace,   // the title strip
    TitleText,
    Outline,     // shapes' outlines
    Hot,         // a flat button under the pointer or pressed, a chosen menu entry
    HotText,
};
// The designed colour, or in high contrast the system's of the part.
COLORREF shade(Part part, COLORREF designed);

} // namespace oravix::win32
