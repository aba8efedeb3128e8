#pragma once
// Reader of the context files of datv: the treatment context (wavelength and distance, smoothing,
// calibration method, data source, beam centres, beam catcher, water factor, number of data files) that
// the input forms saved last, read back when an input form loads.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_io.h"

// The context files, relative to the program directory, in the order infos_input reads them: the one list
// of them ("datv/CWavDist.txt", "datv/Csmooth.txt" ... "datv/NbSamples.txt").
std::vector<std::string> contextFileNames();

// Reads the context files (contextFileNames) into the context variables. Every file is read: one that is
// missing (or is no ordinary file: a pipe, a device or a folder under its name), empty, too large, or holds a
// value that cannot be taken (not a number, beyond the single range, not one of the choices, too few values)
// gets one message box naming it; its default content then stands in for it, in the variables and on disk
// (when its name can be written), and the next file is read. Returns ierror (cleared on entry), the code of
// the first file reported, with its message in errmess:
//   0      every file was read as it stood.
//   1..8   missing (1 CWavDist, 2 Csmooth, 3 CalMeth, 7 IDSource, 4 MKQWavDist, 5 MKQcentre,
//          6 MKQradBC, 7 WaterFactor, 8 NbSamples);
//   11..18 empty (11, 12, 13, 17, 14, 15, 16, 16, 18 in the same order);
//   20     damaged, too large or unreadable; or a negative wavelength with water factors that need its
//          square root (the water factor is then off and WaterFactor.txt is left as it is).
// On return every context variable holds a value: callers need not call again.
int16_t infos_input();

// The count of datv/NbSamples.txt from its first line (" 3 " as the line printer writes it; an empty
// field is 0); nothing when it is not a whole number that fits 16 bits.
std::optional<int16_t> sampleCountOf(const std::string& line);

// The items of the line of values of datv/MKQcentre.txt or datv/MKQradBC.txt: the line without the blanks
// before its first value and after its last, split at single blanks. An empty item (two blanks in a row)
// gives no value and keeps the places of the items after it. A comma, which the writers never write, stays
// in its item, which is then no number: a decimal comma ("4,5") is refused, never read as its integer part.
std::vector<std::string> contextLineItems(std::string_view line);

// Writes a context file of the program directory (a path relative to it) anew with the given lines; a
// debug line says so when it cannot be written.
bool writeContextFile(const std::string& relativePath, std::initializer_list<std::string> lines);

// ---- Shared with the start-up's tables (valid characters, curve colours).

// The code of a damaged, too large or unreadable context file.
constexpr int16_t kContextDamaged = 20;
// The largest context file is the centre line, some 600 bytes: a file far beyond is no context file.
constexpr std::size_t kMaxContextBytes = 64 * 1024;

// What keeps a context file from being read: the code it is reported with, the first line of its
// message (the file and what is wrong), what is done about it, and whether its defaults are written.
struct ContextFault {
    int16_t code;
    std::string what;
    std::string remedy = "It will be written again with the default values";
    bool rewrite = true;
};

// Loads a context file of the program directory (`relative` to it) into `in`. The fault when it is
// missing or no ordinary file (`missingCode`; `choice` gives the choice files' wording), larger than
// kMaxContextBytes or unreadable (kContextDamaged).
std::optional<ContextFault> loadContextFile(const std::string& relative, textio::TextReader& in,
                                            int16_t missingCode, bool choice = false);

// Writes the file's defaults back (when the fault asks for it; a name that cannot be written changes
// the remedy), then shows the file's one message, ended by `lastLine` when not empty, and returns it.
std::string settleContextFault(ContextFault fault, const std::string& relative,
                               const std::vector<std::string>& defaults, const std::string& lastLine = "");
