// The entry FVreaddata: the data file named in Filename.txt, read for the data source of IDSource.txt,
// becomes the text table test_buff2.

#include <algorithm>
#include <cctype>
#include <exception>

#include "lemvarin.h"
#include "orn_read.h"

namespace numlib {
namespace {

// Columns 1-2 of a line as an integer, blanks ignored ("2 " and " 2" are 2, two blanks 0); false when
// the columns hold anything but blanks, a sign and digits, or when the number runs on into column 3
// (" 15" is no id 1).
bool readId(const std::string& line, int32_t& id) {
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (line.size() > 2 && digit(line[1]) && digit(line[2])) return false;
    std::string text;
    for (char c : line.substr(0, 2))
        if (c != ' ') text += c;
    if (text.empty()) {
        id = 0;
        return true;
    }
    size_t start = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (start == text.size()) return false;
    for (size_t k = start; k < text.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
    id = std::stoi(text);
    return true;
}

std::string dataType(int32_t id) {
    return "data type " + formatI(id, 4);
}

// An early failure, before the message file has its first lines: it gets them and the reason.
int32_t failEarly(const std::string& reason) {
    TextOut filcar;
    if (filcar.open("Filcar.txt")) {
        filcar.line("TEST_Filcar");
        filcar.line(reason);
        filcar.close();
    }
    return 2;
}

int32_t readData() {
    LibraryState& s = libraryState();
    std::copy_n("2byteI", 6, s.codent.begin());

    // Both inputs are read and checked before anything is written.
    TextIn idFile;
    if (!idFile.open("IDSource.txt")) return failEarly("Erreur lecture IDSource.txt");
    std::string line;
    idFile.readField(line, 80);
    const bool secondLine = idFile.readField(line, 80);
    if (idFile.tooLong())
        return failEarly("Erreur IDSource.txt : ligne de plus de " + std::to_string(MaxLine) + " caracteres");
    if (!secondLine) return failEarly("Erreur IDSource.txt : pas de ligne 2");
    idFile.close();
    int32_t id = 0;
    if (!readId(line, id)) return failEarly("Erreur IDSource.txt : pas de numero de source");

    // A longer name would name another file by its first 80 characters.
    std::string name(80, ' ');
    TextIn nameFile;
    if (nameFile.open("Filename.txt") && !RDLINE80(nameFile, name))
        return failEarly("Erreur Filename.txt : nom de fichier de plus de 80 caracteres");
    nameFile.close();
    s.idsource = id;

    TextOut test1;
    if (!test1.open("FileTest1.txt")) return failEarly("Erreur ecriture FileTest1.txt");
    test1.line(dataType(id));
    if (!test1.close()) return failEarly("Erreur ecriture FileTest1.txt");

    TextOut test2;
    if (!test2.open("FileTest2.txt")) return failEarly("Erreur ecriture FileTest2.txt");
    test2.line(name);
    test2.line(name);
    test2.line(dataType(id));
    if (!test2.close()) return failEarly("Erreur ecriture FileTest2.txt");

    std::copy_n(name.begin(), 80, s.fileName.begin());

    TextOut filcar;
    if (!filcar.open("Filcar.txt")) return 2;
    filcar.line("TEST_Filcar");
    filcar.line("File name " + name);

    if (id == 1 || id == 2) {
        const std::string path = trimRight(name);
        if (path.empty()) {
            filcar.line("Erreur 1002 : nom de fichier vide");
            filcar.close();
            return 2;
        }
        RecordFile data;
        int status = 0;
        if (!data.open(path, status)) {
            filcar.line("Erreur 1002");
            filcar.line("Iostat = " + formatI(status, 6));
            filcar.close();
            return 2;
        }
        if (MKQRWD2(data, filcar) == 1) {
            data.close();
            filcar.close();
            return 2;
        }
        filcar.line(std::string_view(s.header.data(), s.header.size()));
        data.close();
    } else {
        // No file is read for another source: the table below is the last read's, and the answer says so.
        filcar.line("Erreur : pas de lecteur pour la source" + formatI(id, 4));
    }

    float vmin = 1.0e30f, vmax = -1.0e30f;
    const int count = s.nx * s.ny;
    for (int k = 0; k < count; ++k) {
        if (s.grid[k] < vmin) vmin = s.grid[k];
        if (s.grid[k] > vmax) vmax = s.grid[k];
    }
    TextOut buff;
    bool written = buff.open("test_buff2");
    if (written) {
        buff.line(std::to_string(s.nx));
        buff.line(std::to_string(s.ny));
        buff.line(formatFree(vmin));
        buff.line(formatFree(vmax));
        if (id != 4)
            for (int k = 0; k < count; ++k) buff.line(formatE(s.grid[k], 15, 8));
        written = buff.close();
    }
    if (!written) filcar.line("Erreur ecriture test_buff2");
    if (!filcar.close() || !written) return 2;
    return id == 1 || id == 2 ? 1 : 2;
}

} // namespace
} // namespace numlib

extern "C" int32_t FVreaddata(void) {
    try {
        return numlib::readData();
    } catch (const std::exception&) {
        return 2;
    }
}
