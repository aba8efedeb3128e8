#pragma once
// The one entry through which every detector file is read.

#include <cstdint>
#include <string>

#include "app/value_ranges.h"

// A format reader: full path and slot (1 to 20); 0 or 1 when read, 10 not a file of its kind, 11
// missing. It fills the shared buffer (nx, ny, inxny, buffer ...) and the values of its slot only.
using FormatReader = int32_t (*)(const std::string& path, int16_t slot);

// The reader of a data-source id, or nullptr when the id has none.
FormatReader readerOf(int16_t idsource);

// Reads the file into slot jfich with the reader of the current data source, then completes the slot's
// context (wavelength, distance, centre, beam-catcher radius, thickness) from the context files.
// Returns 1 or 0 when read, 10 when the file is not of the chosen kind (also for an id without a reader
// and a slot outside 1..20), 11 when it is missing; lsuccess keeps the reader's own result.
int16_t FVread(const std::string& path, int16_t jfich);

// The values a read may leave in a slot beside its data, in the order of FormatsState::SlotRead.
enum class ReadValue { Monitor, Transmission, Wavelength, Distance, Thickness, CentreX, CentreY, Radius };
inline constexpr ReadValue kReadValueList[] = {
    ReadValue::Monitor,   ReadValue::Transmission, ReadValue::Wavelength, ReadValue::Distance,
    ReadValue::Thickness, ReadValue::CentreX,      ReadValue::CentreY,    ReadValue::Radius};
// The value of slot s (1 to 20) and its text twin.
float& readValue(int16_t s, ReadValue k);
std::string& readValueText(int16_t s, ReadValue k);
// What the value is, for the rule of what it can be.
ContextValue contextValueOf(ReadValue k);
// The value of slot s was given since the slot's last read, by the user (typed), a record (restored), the
// context files or the batch input: it stands for the slot's next read as it is, whatever its text, until a
// read of the slot takes its place. A value the program only shows again is not given.
void noteGiven(int16_t s, ReadValue k);
// The user typed the cell size (or a record restored it).
void noteCellGiven();
// No file is in slot s of the input any more: its values go back to what they were apart from the file read
// into it (a value typed since stands), and no read of it is noted. The header texts stay with the data in
// force until a file is read into the slot.
void forgetRead(int16_t s);
