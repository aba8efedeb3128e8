#include "input_classic/display_choice.h"

#include "graphics/palette_choice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/context_files.h"
#include "app/palette.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

const char* const kNewLine = "\n\r";
constexpr std::array<std::string_view, 5> kIntensityTypes{"I", "ln(I)", "sqrt(I)", "ln(ln((I))",
                                                          "sqrt(sqrt((I))"};
const std::string kDefaultIntType = "I";
const std::string kDefaultPalette = kShippedPalette;

// The code of a file that gives no item: missing, no ordinary file, or empty.
constexpr int16_t kNoItem = 1;

// The first item of a display-choice file, or what kept the file from giving one.
std::optional<ContextFault> firstItem(const std::string& relative, std::string& item) {
    textio::TextReader in;
    if (std::optional<ContextFault> fault = loadContextFile(relative, in, kNoItem)) return fault;
    in.readItem(item);
    if (item.empty()) return ContextFault{kNoItem, "The file   " + relative + "   is empty"};
    return std::nullopt;
}

// A recorded text shown in a message: printable, and short.
std::string shown(const std::string& text) {
    std::string s;
    for (const char c : text.substr(0, 40)) s += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    return text.size() > 40 ? s + "..." : s;
}

bool sameLetters(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The palette file of PALETTES that the name stands for, its letter case as on disk (names of the
// program directory are matched without regard to case). Nothing for a name that is no bare file name.
std::optional<std::string> paletteNamed(const std::string& name) {
    if (name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        return std::nullopt;
    if (textio::isOrdinaryFile(paletteFullName(name))) return name;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(g.CurrentDir + "PALETTES", ec)) {
        const std::string file = entry.path().filename().string();
        if (sameLetters(file, name) && textio::isOrdinaryFile(entry.path().string())) return file;
    }
    return std::nullopt;
}

} // namespace

bool isIntensityType(const std::string& text) {
    return std::ranges::find(kIntensityTypes, text) != kIntensityTypes.end();
}

void readDisplayChoices() {
    std::string item;
    const std::string typeFile = "datv/MapIntensityType.txt";
    std::optional<ContextFault> fault = firstItem(typeFile, item);
    if (!fault && !isIntensityType(item))
        fault = ContextFault{kContextDamaged,
                             "The file   " + typeFile + "   names no intensity type: " + shown(item)};
    if (fault) {
        g.IntType = kDefaultIntType;
        settleContextFault(*fault, typeFile, {g.IntType},
                           "The intensity type " + kDefaultIntType + " is taken");
    } else {
        g.IntType = item;
    }

    item.clear();
    const std::string paletteFile = "datv/MapPalName.txt";
    fault = firstItem(paletteFile, item);
    std::optional<std::string> palette;
    if (!fault && !(palette = paletteNamed(item)))
        fault =
            ContextFault{kContextDamaged, "The file   " + paletteFile +
                                              "   names no palette of the PALETTES folder: " + shown(item)};
    if (fault) {
        std::string lastLine = "The palette " + kDefaultPalette + " is taken";
        if (fault->code == kNoItem) { // the window's own words for a palette file without a name
            fault->what = "Beware: in datv directory MapPalname.txt file was empty.";
            fault->remedy = " It should include a palette name as TK_13.pal or another valid name.";
            lastLine = std::string(" Acquit this message to go on.") + kNewLine;
        }
        g.PalNameshort = kDefaultPalette;
        settleContextFault(*fault, paletteFile, {g.PalNameshort}, lastLine);
    } else {
        g.PalNameshort = *palette;
    }
    g.PalNamefull = paletteFullName(g.PalNameshort);
}
