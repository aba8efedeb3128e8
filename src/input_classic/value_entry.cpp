// Entry of the per-file context values: the Enter key of each box stores its value into the per-file
// table, fills it down where the row asks for it, refills the boxes and moves on to the next box.

#include <QLineEdit>
#include <cctype>
#include <string>
#include <utility>

#include "app/numeric_text.h"
#include "app/value_ranges.h"
#include "formats/read_entry.h"
#include "input_classic/chosen_files.h"
#include "input_classic/enter_data_ok.h"
#include "input_classic/fenterdata.h"
#include "input_classic/layout.h"
#include "input_classic/value_entry.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

constexpr int kEnter = 13;
const char* const kInvalid = "There is an invalid character:  ";
const char* const kNewLine = "\n\r";
constexpr int kDataRows = 16;

enum class Field { Monitor, Transmission, Wavelength, Distance, Cell, CentreX, CentreY, Radius, Thickness };

ReadValue readValueOf(Field f) {
    switch (f) {
    case Field::Monitor:
        return ReadValue::Monitor;
    case Field::Transmission:
        return ReadValue::Transmission;
    case Field::Wavelength:
        return ReadValue::Wavelength;
    case Field::Distance:
        return ReadValue::Distance;
    case Field::CentreX:
        return ReadValue::CentreX;
    case Field::CentreY:
        return ReadValue::CentreY;
    case Field::Radius:
        return ReadValue::Radius;
    case Field::Thickness:
    case Field::Cell:
        break;
    }
    return ReadValue::Thickness;
}

ContextValue kindOf(Field f) {
    return f == Field::Cell ? ContextValue::CellSize : contextValueOf(readValueOf(f));
}

// The text twin and the value of a field of slot s (1..20 of the arrays).
std::string& twin(Field f, int s) {
    return readValueText(static_cast<int16_t>(s), readValueOf(f));
}

float& value(Field f, int s) {
    return readValue(static_cast<int16_t>(s), readValueOf(f));
}

// The user's value: it stands for the slot's next read, whatever its text.
void store(Field f, int s, const std::string& text) {
    twin(f, s) = text;
    value(f, s) = static_cast<float>(valText(text));
    noteGiven(static_cast<int16_t>(s), readValueOf(f));
}

// The row of a role row's box, as the message that refuses its value names it.
std::string roleRowOf(const forms::TextBox& box) {
    const std::string& name = box.Name();
    for (const auto& [part, row] : {std::pair<const char*, const char*>{"mpty", "The empty beam"},
                                    {"eference", "The reference"},
                                    {"Calibration", "The calibration"},
                                    {"Background", "The background"}})
        if (name.find(part) != std::string::npos) return row;
    return "The row";
}

// The slot of the arrays of the role row of a box (1 reference, 2 calibration, 3 background), 0 for the
// empty beam's row, which has none.
int ownSlotOf(const forms::TextBox& box) {
    const std::string row = roleRowOf(box);
    return row == "The reference" ? 1 : row == "The calibration" ? 2 : row == "The background" ? 3 : 0;
}

// A typed value outside what it can mean (a transmission of 5, a negative monitor) is refused with its row
// named, before anything is stored. `entry`: a role's row or a data file's.
bool refusedValue(Field f, const forms::TextBox& box, const std::string& row, ValueEntry entry) {
    std::optional<std::string> why = rowValueRefusal(row, box, kindOf(f), entry);
    // A centre left empty would be a centre of 0, the detector's corner.
    if (!why && (f == Field::CentreX || f == Field::CentreY) && takenText(box).empty())
        why = emptyCentreRefusal(row, f == Field::CentreX);
    if (why) forms::MsgBox(*why);
    return why.has_value();
}

// A value the OK would refuse in a row it goes to (an empty box of a role's row, the calibration's "0", a
// data file's empty monitor, a radius of 0) is refused at Enter as OK refuses it, before anything is stored:
// a value OK refuses is never in force. `own`: the slot of the row typed in (0 for the empty beam's row);
// its own row's refusal comes first, and a value that goes to every row names itself where another row
// refuses it.
bool refusedByOk(Field f, const std::string& text, int first, int last, int own) {
    const ReadValue kind = readValueOf(f);
    std::optional<ValueRefusal> why = own > 0 ? okRefusalOfValue(kind, text, own, own) : std::nullopt;
    if (!why) why = okRefusalOfValue(kind, text, first, last);
    if (!why) return false;
    std::string message = why->message;
    if (why->slot != own) {
        std::string name = contextValueName(kindOf(f));
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        message = name + " typed here goes to every row: " + message;
    }
    forms::MsgBox(message);
    return true;
}

void focusAndSelect(forms::TextBox* next) {
    if (next == nullptr || !next->Visible()) return;
    next->SetFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(next->widget())) edit->selectAll();
}

constexpr int kAllSlots = 0;
constexpr int kCellSize = -1;

// A box of a role row: `slot` the row's own slot of the arrays, kAllSlots or kCellSize.
void singleSlotEnter(FEnterData& f, forms::TextBox& box, Field field, int slot, forms::TextBox* next) {
    const chosen_files::Edit edit;
    // A refusal names the row as OK names it.
    const std::string row = roleRowOf(box);
    if (f.cvf(box.Text(), row + ": ") == 1 || refusedValue(field, box, row, ValueEntry::FileRow)) return;
    const std::string text = takenText(box);
    if (slot != kCellSize) {
        const bool every = slot == kAllSlots;
        if (refusedByOk(field, text, every ? 1 : slot, every ? 20 : slot, every ? ownSlotOf(box) : slot))
            return;
    }
    if (slot == kCellSize) {
        g.Ecell = static_cast<float>(valText(text));
        noteCellGiven();
    } else if (slot == kAllSlots) {
        for (int s = 1; s <= 20; ++s) store(field, s, text);
    } else {
        store(field, slot, text);
    }
    g.istat = Enterdatainit();
    focusAndSelect(next);
}

// A box of data row r: the value goes to the slots of rows r to 15 (the cell size to Ecell).
void dataRowEnter(forms::ControlArray<forms::TextBox>& boxes, int r, Field field, forms::TextBox* next) {
    if (r < 0 || r >= kDataRows) return;
    const chosen_files::Edit edit;
    // What the user typed is worked out by the exponent rule; a text the program put there stands.
    const std::string checked = takenText(boxes[r]);
    const bool bad = g.badChar != "0";
    // A refusal names the row as OK names it.
    const std::string row = "Data file " + std::to_string(r + 1);
    const std::string invalid = row + ": " + kInvalid + g.badChar;
    if (!bad && refusedValue(field, boxes[r], row, ValueEntry::DataFileRow)) return;
    const int own = g.Nbc + r + 1;
    if (!bad && field != Field::Cell && refusedByOk(field, checked, own, 20, own)) return;
    for (int row = r; row < kDataRows; ++row) {
        const int s = g.Nbc + row + 1;
        if (field == Field::Cell) {
            boxes[r].Text(checked);
            if (bad) {
                forms::MsgBox(invalid + kNewLine + boxes[r].Text());
                return;
            }
            g.Ecell = static_cast<float>(valText(checked));
            noteCellGiven();
            continue;
        }
        twin(field, s) = checked;
        if (bad) {
            if (field == Field::Monitor)
                forms::MsgBox(invalid + kNewLine + twin(field, s));
            else
                forms::MsgBox(invalid);
            // The radius box is the one whose refusal still moves on to the thickness.
            if (field == Field::Radius) focusAndSelect(next);
            return;
        }
        value(field, s) = static_cast<float>(valText(checked));
        noteGiven(static_cast<int16_t>(s), readValueOf(field));
        switch (field) {
        case Field::Wavelength:
            g.EWav = g.Wav(s);
            break;
        case Field::Distance:
            g.EDist = g.Dist(s);
            break;
        case Field::CentreX:
            g.ECentreX = g.Centre(s);
            g.ECentreY = g.Centre(s + 20);
            break;
        case Field::CentreY:
            g.ECentreY = g.Centre(s + 20);
            break;
        case Field::Radius:
            g.EradBC = g.Centre(s + 40);
            break;
        default:
            break;
        }
    }

    if ((field == Field::CentreX || field == Field::CentreY) && g.centreOff == 0 &&
        (g.ECentreX < 0 || g.ECentreX > g.nx || g.ECentreY < 0 || g.ECentreY > g.ny)) {
        g.centreOff = 1;
        forms::MsgBox(std::string("At least one of the centre coordinates is off limits,") + kNewLine +
                      "You may correct it or keep it");
    }
    g.istat = Enterdatainit();

    switch (field) {
    case Field::Wavelength:
        writeMKQWavDist();
        g.wavflag = 1;
        break;
    case Field::Distance:
        writeMKQWavDist();
        g.distflag = 1;
        break;
    case Field::CentreX:
    case Field::CentreY:
        writeMKQcentre();
        break;
    case Field::Radius:
        writeMKQradBC();
        g.radBCflag = 1;
        break;
    default:
        break;
    }
    focusAndSelect(next);
}

forms::TextBox* rowBox(forms::ControlArray<forms::TextBox>& boxes, int r) {
    return r >= 0 && r < kDataRows ? &boxes[r] : nullptr;
}

} // namespace

int16_t FEnterData::cvf(const std::string& text, const std::string& naming) {
    const std::string checked = checkNumText(text, g.nValidNum);
    if (g.badChar == "0") return 0;
    forms::MsgBox(naming + kInvalid + g.badChar + kNewLine + checked);
    return 1;
}

// Empty-beam row: centre, radius and thickness go to every slot.
void FEnterData::CentrXEmptyBeam_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, CentrXEmptyBeam, Field::CentreX, kAllSlots, &CentrYEmptyBeam);
}
void FEnterData::CentrYEmptyBeam_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, CentrYEmptyBeam, Field::CentreY, kAllSlots, &CentrSEmptyBeam);
}
void FEnterData::CentrSEmptyBeam_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, CentrSEmptyBeam, Field::Radius, kAllSlots, &ThEmptybeam);
}
void FEnterData::ThEmptybeam_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, ThEmptybeam, Field::Thickness, kAllSlots, nullptr);
}

// Reference row (slot 1 of the arrays).
void FEnterData::MReference_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, MReference, Field::Monitor, 1, &TReference);
}
void FEnterData::TReference_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, TReference, Field::Transmission, 1, &Wreference);
}
void FEnterData::Wreference_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, Wreference, Field::Wavelength, 1, &DReference);
}
void FEnterData::DReference_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, DReference, Field::Distance, 1, &Creference);
}
void FEnterData::Creference_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, Creference, Field::Cell, kCellSize, &CentrXReference);
}
void FEnterData::CentrXReference_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, CentrXReference, Field::CentreX, kAllSlots, &CentrYReference);
}
void FEnterData::CentrYReference_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, CentrYReference, Field::CentreY, kAllSlots, &CentrSReference);
}
void FEnterData::CentrSReference_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, CentrSReference, Field::Radius, kAllSlots, &ThReference);
}
void FEnterData::ThReference_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, ThReference, Field::Thickness, kAllSlots, nullptr);
}

// Calibration row (slot 2).
void FEnterData::MCalibration_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, MCalibration, Field::Monitor, 2, &TCalibration);
}
void FEnterData::TCalibration_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, TCalibration, Field::Transmission, 2, &WCalibration);
}
void FEnterData::WCalibration_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, WCalibration, Field::Wavelength, 2, &DCalibration);
}
void FEnterData::DCalibration_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, DCalibration, Field::Distance, 2, &CCalibration);
}
void FEnterData::CCalibration_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, CCalibration, Field::Cell, kCellSize, &CentrXCalibration);
}
void FEnterData::CentrXCalibration_KeyPress(int& key) {
    if (key == kEnter)
        singleSlotEnter(*this, CentrXCalibration, Field::CentreX, kAllSlots, &CentrYCalibration);
}
void FEnterData::CentrYCalibration_KeyPress(int& key) {
    if (key == kEnter)
        singleSlotEnter(*this, CentrYCalibration, Field::CentreY, kAllSlots, &CentrSCalibration);
}
void FEnterData::CentrSCalibration_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, CentrSCalibration, Field::Radius, kAllSlots, &ThCalibration);
}
void FEnterData::ThCalibration_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, ThCalibration, Field::Thickness, kAllSlots, nullptr);
}

// Background row (slot 3).
void FEnterData::MBackground_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, MBackground, Field::Monitor, 3, &TBackground);
}
void FEnterData::TBackground_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, TBackground, Field::Transmission, 3, &WBackground);
}
void FEnterData::WBackground_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, WBackground, Field::Wavelength, 3, &DBackground);
}
void FEnterData::DBackground_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, DBackground, Field::Distance, 3, &CBackground);
}
void FEnterData::CBackground_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, CBackground, Field::Cell, kCellSize, &CentrXBackground);
}
void FEnterData::CentrXBackground_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, CentrXBackground, Field::CentreX, kAllSlots, &CentrYBackground);
}
void FEnterData::CentrYBackground_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, CentrYBackground, Field::CentreY, kAllSlots, &CentrSBackground);
}
void FEnterData::CentrSBackground_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, CentrSBackground, Field::Radius, kAllSlots, &ThBackground);
}
void FEnterData::ThBackground_KeyPress(int& key) {
    if (key == kEnter) singleSlotEnter(*this, ThBackground, Field::Thickness, kAllSlots, nullptr);
}

// Data rows: the value fills down to the last row.
void FEnterData::Mdata1_KeyPress(int index, int& key) {
    if (key == kEnter) dataRowEnter(Mdata1, index, Field::Monitor, rowBox(TData1, index));
}
void FEnterData::TData1_KeyPress(int index, int& key) {
    if (key == kEnter) dataRowEnter(TData1, index, Field::Transmission, rowBox(WData1, index));
}
void FEnterData::WData1_KeyPress(int index, int& key) {
    if (key == kEnter) dataRowEnter(WData1, index, Field::Wavelength, rowBox(DData1, index));
}
void FEnterData::DData1_KeyPress(int index, int& key) {
    if (key == kEnter) dataRowEnter(DData1, index, Field::Distance, rowBox(CData1, index));
}
void FEnterData::CData1_KeyPress(int index, int& key) {
    if (key == kEnter) dataRowEnter(CData1, index, Field::Cell, rowBox(CentrXData, index));
}
void FEnterData::CentrXData_KeyPress(int index, int& key) {
    if (key == kEnter) dataRowEnter(CentrXData, index, Field::CentreX, rowBox(CentrYData, index));
}
void FEnterData::CentrYData_KeyPress(int index, int& key) {
    if (key == kEnter) dataRowEnter(CentrYData, index, Field::CentreY, rowBox(CentrSData, index));
}
void FEnterData::CentrSData_KeyPress(int index, int& key) {
    if (key == kEnter) dataRowEnter(CentrSData, index, Field::Radius, rowBox(ThData1, index));
}
void FEnterData::ThData1_KeyPress(int index, int& key) {
    if (key == kEnter) dataRowEnter(ThData1, index, Field::Thickness, nullptr);
}

std::string withoutBlanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

std::string emptyCentreRefusal(const std::string& row, bool x) {
    return row + ": The centre " + (x ? "X" : "Y") + " box is empty: the beam centre is needed";
}

std::string takenText(const forms::TextBox& box) {
    return checkNumText(withoutBlanks(box.Text()), g.nValidNum, sourceOf(box));
}

std::optional<std::string> rowValueRefusal(const std::string& row, const forms::TextBox& box,
                                           ContextValue kind, ValueEntry entry) {
    const std::string plain = withoutBlanks(box.Text());
    if (plain.empty()) return std::nullopt;
    const TypedNumber n = checkContextValue(kind, plain, entry, sourceOf(box));
    if (n.value) return std::nullopt;
    return row + ": " + n.refusal;
}
