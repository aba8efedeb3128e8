#include "app/demo.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <utility>
#include <vector>

#include "app/context_files.h"
#include "app/form1.h"
#include "app/treatment_part.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/forms.h"
#include "platform/forms/screen.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

constexpr int kDemos = 8;
const char* const kNewLine = "\n\r";

// Each line but the last is followed by a line feed and a carriage return.
const std::array<std::array<const char*, 4>, kDemos> kCaptions = {{
    {"Micels", "Search for an anisotropic artefact in central scattering",
     "The filter is a cross of 2 rectangles", "The model is a free double Lorentzian"},
    {"A smectic liquid crystal polymer", "showing an anisotropic central scattering and a lateral Bragg peak",
     "The filter is a cross of 2 rectangles",
     "Radius of gyration determination, avoiding the Bragg peak contribution"},
    {"Oriented micels", "showing the orientation effect on the first liquid ring",
     "a rare example of filter and model in polar coordinates",
     "The model is the product of a Lorentzian and a Gaussian"},
    {"A smectic liquid crystal polymer in a shear flow", "producing a general tilt of the scattering",
     "Select the relevant pixels with 2 rectangles",
     "Radius of gyration determination, while a centre misset"},
    {"Central scattering by a liquid crystal polymer (Lorentzian)",
     "contaminated by anisotropic catalyser particles (power law)", "Data display in angular sectors",
     "to try answering the question: is the Lorentzian anisotropic ?"},
    {"Elongated bubbles in drawn & annealed W wires", "ILL data obtained at various distances",
     "embedded in a single picture", "Model: ellipsoids with dispersion"},
    {"2 data sets for a liquid crystal polymer", "with different anisotropy",
     "A single fit for 2 data sets with a single model:",
     "an interesting metrhod to check small parameter changes"},
    {"2 data sets from track etched mica:",
     "uniform rhomboedric channels rotated by 90\u00b0 versus their axis",
     "A single fit for 2 data sets with a single model:",
     " and a single set of parameters, thanks to cross-linking"},
}};

// The files in which the program keeps the user's settings for the next steps and the next start: the
// context files and these. The history and datv/FastStart.txt receive none of a demonstration's records in
// the first place (history.h).
constexpr const char* kOtherSettingsFiles[] = {
    "datv/MapIntensityType.txt", "datv/MapPalName.txt", "datv/DIR_Filename.txt",
    "datv/VRQfilter.txt",        "datv/Hole.txt",       "datv/MAPparameters.txt",
    "datv/GRAPHparameters.txt",  "datv/FITdat.txt",     "datv/FitContext.txt",
    "datv/store_seq.txt"};

std::vector<std::string> settingsFiles() {
    std::vector<std::string> paths;
    for (const std::string& name : contextFileNames()) paths.push_back(g.CurrentDir + name);
    for (const char* name : kOtherSettingsFiles) paths.push_back(g.CurrentDir + name);
    return paths;
}

} // namespace

UsersSettings::UsersSettings()
    : files_(settingsFiles()), tsmooth_(g.tsmooth), calThresh_(g.calThresh), binning_(g.binning),
      CadAv_(g.CadAv), CadMon_(g.CadMon), inormMonit_(g.inormMonit) {}

void UsersSettings::putBack() const {
    files_.putBack();
    g.tsmooth = tsmooth_;
    g.calThresh = calThresh_;
    g.binning = binning_;
    g.CadAv = CadAv_;
    g.CadMon = CadMon_;
    g.inormMonit = inormMonit_;
    // The input form showed the demonstration's input: its next load reads the user's context from the
    // files, as at a start, with the input held.
    forms::unload<FEnterData>();
}

std::string demoCaption(int index) {
    const auto& lines = kCaptions.at(static_cast<size_t>(index));
    return std::string(lines[0]) + "\n\r" + lines[1] + "\n\r" + lines[2] + "\n\r" + lines[3];
}

Demo::Demo() : forms::Form("Demo") {
    Caption("Form2");
    setGeometryTwips(0, 0, 14925, 5640);
    setCentred(true);
    Label1.Caption("Choose a demo among the list:");
    Label1.Alignment(forms::Label::Center);
    Label1.FontBold(true);
    Label1.Move(720, 240, 10000, 400);
    CDemo.onClick = [this](int index) { CDemo_Click(index); };
}

void Demo::Form_Load() {
    CDemo[0].Move(720, 800, 10000, 1000);
    for (int k = 2; k < kDemos; ++k) CDemo.Load(k);
    for (int k = 0; k < kDemos; ++k) CDemo[k].Caption(demoCaption(k));
    for (int k = 1; k < kDemos; ++k) {
        CDemo[k].Move(CDemo[0].Left(), CDemo[k - 1].Top() + 1000 + 200, CDemo[0].Width(), CDemo[0].Height());
        CDemo[k].Visible(true);
    }
    // Tall enough for the last button: at the designed height the lower six would lie below the edge.
    const forms::CommandButton& last = CDemo[kDemos - 1];
    setGeometryTwips(leftTwips(), topTwips(), widthTwips(), last.topTwips() + last.heightTwips() + 480);
}

// A choice hides the window, and the demonstration's end puts the mode back: only a window closed without
// a choice ends here while the start panel's button has put the program in the demonstration's mode, in
// which the user's own input would record nothing.
void Demo::Form_Unload() {
    g.iDemo = 0;
}

void Demo::CDemo_Click(int index) {
    g.demoFile = "datv/demo" + plainText(index + 1) + ".txt";
    g.oldPath = g.CurrentDir + g.demoFile;
    g.iOldProcess = 0;
    g.iDemo = 1;
    Hide();
    // A demonstration is no part of the user's work: it plays as in a fresh program, records nothing, and
    // leaves the user's settings as it found them. Its treatment stays on show until the next data input,
    // which begins the user's part as in a fresh program.
    const UsersSettings users;
    g.idsourceInForce = kDemonstrationData;
    forms::form<Form1>().startafile();
    users.putBack();
    g.idsourceInForce = kDemonstrationData;
}

FHelp1::FHelp1() : forms::Form("FHelp1") {
    Caption("Help1");
    // Below the picture a row for the button, which would otherwise cover the picture's corner.
    setGeometryTwips(0, 0, 12225, 7700);
    setCentred(true);
    ImageHelp1.Move(240, 240, 11892, 6732);
    ImageHelp1.Stretch(true);
    CHelp1cancel.Caption("cancel");
    CHelp1cancel.Move(10932, 7080, 1200, 375);
    CHelp1cancel.onClick = [this] { CHelp1cancel_Click(); };
}

// The window is kept, as the other help windows are: the next "?" shows it again.
void FHelp1::CHelp1cancel_Click() {
    Hide();
}

// ---- Explanation boxes

namespace {

// Beyond this a file is no explanation: only its start is read.
constexpr std::size_t kMaxExplanationBytes = std::size_t{1} << 20;
// A line longer than this many rows of the box is cut: it would fill the box alone.
constexpr int kRowsOfALine = 3;

// The code point of the UTF-8 sequence at `at` and its length; nothing when the bytes there are no valid
// sequence of a character above the control range.
std::optional<std::pair<char32_t, std::size_t>> utf8At(std::string_view s, std::size_t at) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
    const unsigned char lead = b(0);
    const std::size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (n == 0 || lead > 0xF4 || at + n > s.size()) return std::nullopt;
    char32_t cp = lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(k) & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    const char32_t least = n == 2 ? 0xA0 : n == 3 ? 0x800 : 0x10000;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return std::pair{cp, n};
}

// An 8-bit letter (0xA0 to 0xFF) as its Latin-1 character, in UTF-8.
std::string latin1Letter(unsigned char c) {
    return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
}

// Drops the last character of a UTF-8 text.
void dropLastCharacter(std::string& text) {
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty()) text.pop_back();
}

// A line as the characters a box can show, with its length in characters.
struct ShownLine {
    std::string text;
    int length = 0;
    bool cut = false; // the line goes on beyond what it holds
};

// At most `maxLines` lines of at most `maxLength` characters; `cut` tells that something was left out.
std::vector<ShownLine> shownLines(std::string_view bytes, std::size_t maxLines, int maxLength, bool& cut) {
    std::vector<ShownLine> lines;
    if (!bytes.empty()) lines.emplace_back();
    for (std::size_t at = 0; at < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[at]);
        if (c == '\r' || c == '\n') {
            at += c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
            if (at == bytes.size()) break;
            if (lines.size() == maxLines) {
                cut = true;
                break;
            }
            lines.emplace_back();
            continue;
        }
        ShownLine& line = lines.back();
        std::size_t step = 1;
        std::string character;
        if (c == '\t') {
            character = " ";
        } else if (c >= 0x20 && c < 0x7F) {
            character = static_cast<char>(c);
        } else if (const auto seq = utf8At(bytes, at)) {
            character = std::string(bytes.substr(at, seq->second));
            step = seq->second;
        } else if (c >= 0xA0) {
            character = latin1Letter(c);
        }
        at += step;
        if (character.empty() || line.cut) continue;
        if (line.length < maxLength) {
            line.text += character;
            ++line.length;
        } else {
            cut = line.cut = true;
        }
    }
    // Three dots take the place of the last three characters of a cut line.
    for (ShownLine& line : lines)
        if (line.cut) {
            for (int k = 0; k < 3; ++k) dropLastCharacter(line.text);
            line.text += "...";
        }
    return lines;
}

} // namespace

ExplanationLimits explanationLimits() {
    // A message box line of the system font is some 18 pixels high, and its frame and button take some
    // 160 pixels of the height; the box wraps its text at about half the screen's width, 500 pixels at
    // most, some 8 pixels a character.
    const forms::ScreenMetrics m = forms::Screen();
    const int width = m.widthTwips / std::max(m.twipsPerPixelX, 1);
    const int height = m.heightTwips / std::max(m.twipsPerPixelY, 1);
    return {std::max(10, (height - 160) / 18), std::max(40, std::min(width / 2, 500) / 8)};
}

std::string explanationText(std::string_view bytes, ExplanationLimits limits, const std::string& name,
                            bool goesOn) {
    const int columns = std::max(limits.columns, 4);
    auto rowsOf = [&](int length) { return std::max(1, (length + columns - 1) / columns); };
    bool cut = goesOn;
    const std::vector<ShownLine> lines =
        shownLines(bytes, static_cast<std::size_t>(std::max(limits.lines, 0)), kRowsOfALine * columns, cut);
    int rows = 0;
    for (const ShownLine& l : lines) rows += rowsOf(l.length);
    if (rows > limits.lines) cut = true;

    // When something is left out, the last rows say so.
    const std::string note = "... (the rest is in " + name + ")";
    const int room = limits.lines - (cut ? rowsOf(static_cast<int>(note.size())) : 0);
    std::string text;
    rows = 0;
    for (const ShownLine& l : lines) {
        if (rows + rowsOf(l.length) > room) break;
        rows += rowsOf(l.length);
        text += l.text + kNewLine;
    }
    if (cut) text += note + kNewLine;
    return text;
}

std::optional<std::string> demoExplanation(const std::string& relative) {
    const std::string path = g.CurrentDir + relative;
    // A pipe or a device under the name would never end: only an ordinary file is read.
    if (!textio::isOrdinaryFile(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(kMaxExplanationBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const bool goesOn = bytes.size() > kMaxExplanationBytes;
    if (goesOn) bytes.resize(kMaxExplanationBytes);
    return explanationText(bytes, explanationLimits(), relative, goesOn);
}
