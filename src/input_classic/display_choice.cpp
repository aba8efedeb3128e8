#include "input_classic/display_choice.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

#include "app/context_files.h"
#include "app/logs.h"
#include "app/palette.h"
#include "platform/forms/message_box.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

const char* const kNewLine = "\n\r";
constexpr std::array<std::string_view, 5> kIntensityTypes{"I", "ln(I)", "sqrt(I)", "ln(ln((I))",
                                                          "sqrt(sqrt((I))"};
const std::string kDefaultIntType = "I";
const std::string kDefaultPalette = "TK_13.pal";
// Each file holds one short line: anything much larger is not one of them.
constexpr std::size_t kMaxBytes = 4096;

enum class Found { Item, Missing, Empty, Unreadable };

Found firstItem(const std::string& relative, std::string& item) {
    const std::string path = g.CurrentDir + relative;
    if (!textio::isOrdinaryFile(path)) return Found::Missing;
    textio::TextReader in;
    if (!in.open(path, kMaxBytes)) return Found::Unreadable;
    in.readItem(item);
    return item.empty() ? Found::Empty : Found::Item;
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

void tell(const std::string& message) {
    forms::MsgBox(message);
    logLine(message);
}

// The message for a file that gave no usable choice; the default is then written in it.
std::string problem(const std::string& relative, Found found, const std::string& item, const char* names) {
    switch (found) {
    case Found::Missing:
        return "There is no file   " + relative;
    case Found::Empty:
        return "The file   " + relative + "   is empty";
    case Found::Unreadable:
        return "The file   " + relative + "   cannot be read";
    case Found::Item:
        break;
    }
    return "The file   " + relative + "   names no " + names + ": " + shown(item);
}

} // namespace

bool isIntensityType(const std::string& text) {
    return std::ranges::find(kIntensityTypes, text) != kIntensityTypes.end();
}

void readDisplayChoices() {
    std::string item;
    const std::string typeFile = "datv/MapIntensityType.txt";
    Found found = firstItem(typeFile, item);
    if (found == Found::Item && isIntensityType(item)) {
        g.IntType = item;
    } else {
        tell(problem(typeFile, found, item, "intensity type") + kNewLine + "The intensity type " +
             kDefaultIntType + " is taken and written in it");
        g.IntType = kDefaultIntType;
        writeContextFile(typeFile, {g.IntType});
    }

    item.clear();
    const std::string paletteFile = "datv/MapPalName.txt";
    found = firstItem(paletteFile, item);
    const std::optional<std::string> palette = found == Found::Item ? paletteNamed(item) : std::nullopt;
    if (palette) {
        g.PalNameshort = *palette;
    } else {
        if (found == Found::Missing || found == Found::Empty)
            tell(std::string("Beware: in datv directory MapPalname.txt file was empty.") + kNewLine +
                 " It should include a palette name as TK_13.pal or another valid name." + kNewLine +
                 " Acquit this message to go on." + kNewLine);
        else
            tell(problem(paletteFile, found, item, "palette of the PALETTES folder") + kNewLine +
                 "The palette " + kDefaultPalette + " is taken and written in it");
        g.PalNameshort = kDefaultPalette;
        writeContextFile(paletteFile, {g.PalNameshort});
    }
    g.PalNamefull = paletteFullName(g.PalNameshort);
}
