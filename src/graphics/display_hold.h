#pragma once
// What a replayed record makes for the user to see, held back while nobody can see it. When a replay
// plays a record whose map, graph and list of selected pixels (tmp/F_MKQRGT.txt) the next record makes
// again, the record runs in full (every value it leaves for the program is set) but its surfaces and
// pictures get no pixels, the drawings' trace files are not rewritten and the list is not written: the
// costly part of a record, and nobody would see it. The next drawing of the map or the graph paints it,
// the next collection of pixels writes the list, and showHeldOutput() does what is still due.

// Holds the display back while it lives.
class DisplayHold {
public:
    DisplayHold();
    ~DisplayHold();
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;
};

bool displayHeld();

// Holds back the writing of the list of selected pixels alone while it lives: a batch collects the pixels of
// every rank and keeps the last rank's list only. The list held is written when the last hold ends (unless
// the display is held then, whose end writes it).
class PixelListHold {
public:
    PixelListHold();
    ~PixelListHold();
    PixelListHold(const PixelListHold&) = delete;
    PixelListHold& operator=(const PixelListHold&) = delete;
};

// Whether a collection of pixels leaves its list unwritten for now: the display or the list is held.
bool pixelListWritingHeld();

// A drawing of the map or the graph starts: it leaves that picture unpainted while the display is held.
void mapDrawingStarts();
void graphDrawingStarts();

// Paints the map and the graph whose last drawing was held (the map's selected-pixel lists stay as they
// are) and writes the list of selected pixels when its writing was held. Nothing when all was shown.
void showHeldOutput();
