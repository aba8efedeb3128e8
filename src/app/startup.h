#pragma once
// What the start-up needs beside the start panel: the program directory and the window scale.

#include <cstdint>
#include <string>

// The program directory: the executable's folder unless set (tests give a temporary one).
void setProgramDirectory(const std::string& dir);
std::string programDirectory();

struct WindowScale {
    float form3ratio;  // window scale, at most 1
    float screenratio; // 12 / twips per pixel
    int16_t fonth_small, fonth_normal, fonth_large;
};
// The scale of the windows and the font heights for a screen of that height (twips) and resolution.
WindowScale windowScale(int screenHeightTwips, int twipsPerPixelX);
// Sets the program's window scale and font heights for the screen in force; returns them.
WindowScale takeWindowScale();

// Chooses the name of this start's history file (tmp/st<yyyymmdd>_<hhmm>.txt) and sets histoName,
// histoRunName, histoPath and fastPath. A second start within the same minute gets its own file
// (st<yyyymmdd>_<hhmm>_2.txt, ...), so that the first start's record is kept.
void nameRunHistory();
