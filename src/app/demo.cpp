#include "app/demo.h"

#include <array>

#include "app/form1.h"
#include "platform/forms/forms.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

constexpr int kDemos = 8;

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

} // namespace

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

void Demo::CDemo_Click(int index) {
    g.demoFile = "datv/demo" + plainText(index + 1) + ".txt";
    g.oldPath = g.CurrentDir + g.demoFile;
    g.iOldProcess = 0;
    g.iDemo = 1;
    Hide();
    forms::form<Form1>().startafile();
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
