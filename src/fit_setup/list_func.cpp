#include "fit_setup/list_func.h"

#include <algorithm>
#include <string>

#include "app/logs.h"
#include "fit/model_layouts.h"
#include "fit_setup/fit_codes.h"
#include "fit_setup/fit_form.h"
#include "platform/forms/forms.h"
#include "state/program_state.h"

namespace {

constexpr int kLastEntry = 40;
constexpr double kPitch = 280;
constexpr int32_t kLightBlue = forms::RGB(116, 208, 241);

// The fit class of the fit-type text, 0 for any other text.
int16_t classOf(const std::string& fitType) {
    if (fitType == "1_dimension") return 1;
    if (fitType == "2_dim._XY") return 2;
    if (fitType == "2_dim._polar") return 3;
    return 0;
}

std::string currentFitType() {
    return forms::form<FFit>().ComboFitType.Text();
}

} // namespace

ListFunc::ListFunc() : forms::Form("ListFunc") {
    Caption("Form2");
    setGeometryTwips(0, 0, 12915, 11610);
    setCentred(true);
    CFunc[0].Move(250, 500, 2000, 250);
    CFunc[1].Move(250, 780, 2000, 250);
    descriptor[0].Move(2450, 500, 500, 250);
    descriptor[1].Move(2450, 780, 500, 250);
    Ldescriptor.Caption("description");
    Ldescriptor.Alignment(forms::Label::Center);
    Ldescriptor.FontBold(true);
    Ldescriptor.Width(1200);
    Ldescriptor.Height(250);
    Image2.Stretch(true);
    Image3.Stretch(true);
    Image2.Move(3900, 500, 9000, 6750);
    Image3.Move(13100, 500, 4215, 2175);
    CCancel.Caption("cancel");
    CCancel.Width(1200);
    CCancel.Height(375);

    CFunc.onClick = [this](int index) { CFunc_Click(index); };
    descriptor.onClick = [this](int index) { descriptor_Click(index); };
    CCancel.onClick = [this] { CCancel_Click(); };
}

void ListFunc::Form_Load() {
    g.lstat = Cfunc_f();
}

int16_t ListFunc::Cfunc_f() {
    // The column of entries with their description buttons; the pictures to the right.
    forms::CommandButton& e0 = CFunc[0];
    forms::CommandButton& d0 = descriptor[0];
    e0.Move(250, 500, 2000, 250);
    d0.Move(e0.Left() + e0.Width() + 200, e0.Top(), 500, e0.Height());
    Ldescriptor.Move(d0.Left(), e0.Top() - 300);
    Image2.Move(Ldescriptor.Left() + Ldescriptor.Width() + 250, d0.Top(), 9000, 6750);
    Image3.Move(Image2.Left() + Image2.Width() + 200, Image2.Top(), 4215, 2175);
    for (int k = 2; k <= kLastEntry; ++k) {
        CFunc.Load(k);
        descriptor.Load(k);
    }
    for (int k = 0; k <= kLastEntry; ++k) {
        CFunc[k].Move(e0.Left(), e0.Top() + kPitch * k, e0.Width(), e0.Height());
        descriptor[k].Move(d0.Left(), d0.Top() + kPitch * k, d0.Width(), d0.Height());
        CFunc[k].Caption("");
        CFunc[k].Visible(false);
        descriptor[k].Visible(false);
        // Built again for another fit type, an entry keeps no highlight of the model it showed before.
        CFunc[k].BackColor(forms::kDefaultColor);
        descriptor[k].BackColor(forms::kDefaultColor);
    }

    const std::string fitType = currentFitType();
    const int16_t fitClass = classOf(fitType);
    setFitTypeCodes(fitType);
    const bool notCentred = g.sCnotC == "not_centered";
    // Only the models the fit can evaluate and lay out are offered; the others stay hidden.
    const int lastEntry = fitClass == 0 ? 1 : layouts::entryCount(fitClass) - 1;
    // The entries shown stand one under the other, without the gaps of those left out.
    int lastShown = 1, row = 0;
    for (int k = 0; k <= lastEntry; ++k) {
        const bool offered = fitClass == 0 ? true : layouts::isOffered(fitClass, static_cast<int16_t>(k + 1));
        CFunc[k].Caption(std::string(layouts::modelName(fitClass, static_cast<int16_t>(k + 1))));
        CFunc[k].Visible(offered);
        descriptor[k].Visible(offered && layouts::hasDescriptionButton(fitClass, notCentred, k));
        if (!offered) continue;
        CFunc[k].Top(e0.Top() + kPitch * row);
        descriptor[k].Top(d0.Top() + kPitch * row);
        ++row;
        lastShown = k;
    }

    // Cancel under the last entry shown, the window around everything. Only the two-dimensional
    // entries have pictures.
    CCancel.Move(d0.Left(), descriptor[lastShown].Top() + 2 * kPitch);
    const bool pictures = fitClass >= 2;
    Image2.Visible(pictures);
    Image3.Visible(pictures);
    double bottom = CCancel.Top() + CCancel.Height(), right = CCancel.Left() + CCancel.Width();
    if (pictures) {
        bottom = std::max(bottom, Image2.Top() + Image2.Height());
        right = Image3.Left() + Image3.Width();
    }
    setGeometryTwips(Left(), Top(), right + 250, bottom + 400);
    return 0;
}

void ListFunc::CFunc_Click(int index) {
    const int16_t slot = g.ipic;
    const bool inTable = slot >= g.ityp.lbound() && slot <= g.ityp.ubound();
    const int16_t previous = inTable ? g.ityp(slot) : 0;
    if (inTable) g.ityp(slot) = static_cast<int16_t>(index + 1);
    FFit& f = forms::form<FFit>();
    g.lstat = f.prpakt3();
    if (g.lstat == 2) {
        // Refused with a message: a slot that held a model keeps it; a new slot was given back, and
        // the user asks for a function again.
        if (inTable && f.CFuncName.exists(slot)) g.ityp(slot) = previous;
        Hide();
        g.iFuncSel = 0;
        return;
    }
    const std::string caption = CFunc[index].Caption();
    if (f.CFuncName.exists(slot)) f.CFuncName[slot].Caption(caption);

    f.offerProposal();

    Hide();
    g.iFuncSel = 0;
    // Also after a set-up was refused, which hid the actions with the model it cleared.
    f.showFitActions();
}

void ListFunc::descriptor_Click(int index) {
    g.istat = descriptor_f(index);
}

int16_t ListFunc::descriptor_f(int index) {
    Image2.Picture("");
    Image3.Picture("");
    const layouts::Pictures p =
        layouts::picturesOf(classOf(currentFitType()), g.sCnotC == "not_centered", index);
    for (auto [image, name] : {std::pair{&Image2, p.image2}, std::pair{&Image3, p.image3}}) {
        if (name.empty()) continue;
        const std::string path = g.CurrentDir + std::string(name);
        if (!image->Picture(path)) {
            g.strlog = "The description picture " + path + " cannot be read";
            g.istat = writeLog(g.strlog);
        }
    }
    return 0;
}

int16_t ListFunc::showModel(const std::string& name, int16_t fallback) {
    g.iFuncSel = fallback;
    for (int i = 0; i <= 39 && !name.empty(); ++i)
        if (CFunc.exists(i) && CFunc[i].Caption() == name) g.iFuncSel = static_cast<int16_t>(i + 1);
    if (g.iFuncSel <= 0) return 0;
    if (CFunc.exists(g.iFuncSel - 1)) CFunc[g.iFuncSel - 1].BackColor(forms::RGB(255, 0, 0));
    Show();
    return Cfunc2_f();
}

int16_t ListFunc::Cfunc2_f() {
    if (g.iFuncSel <= 0) return 0;
    const int entry = g.iFuncSel - 1;
    g.istat = descriptor_f(entry);
    if (CFunc.exists(entry)) CFunc[entry].BackColor(kLightBlue);
    if (descriptor.exists(entry)) descriptor[entry].BackColor(kLightBlue);
    g.iFuncSel = 0;
    return 0;
}

void ListFunc::CCancel_Click() {
    Image2.Picture("");
    Image3.Picture("");
}
