#pragma once
// The small files of the file choice: the count of data files entered so far and the last data folder.

#include <cstdint>
#include <string>

namespace forms {
class CommonDialog;
}

// datv/NbSamples.txt: the number of data files entered so far (0 when the file is missing or empty).
int16_t readSampleCount();
// Rewrites it with n in print form (" 3 ").
void writeSampleCount(int n);
// datv/DIR_Filename.txt: the program directory, then the last data folder Dir_data.
void writeDirFilename();
// The folder of a path, without its last "/" (the root gives an empty text).
std::string folderOf(const std::string& path);
// Shows an open dialog from Dir_data. A folder the dialog cannot start from counts as a failure: the
// program directory is tried next, then the root. False when the user cancelled or every try failed
// (`failed` tells them apart).
bool showDataDialog(forms::CommonDialog& dialog, bool& failed);
