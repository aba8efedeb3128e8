#include "app/input_record.h"

#include <optional>

#include "app/kept_files.h"
#include "app/logs.h"

namespace {

// The files the record of the input that waits was written to, as they were before it.
std::optional<KeptFiles> before;

} // namespace

void InputRecord::awaitCorrection(const std::vector<std::string>& files) {
    before.emplace(files);
}

void InputRecord::dataNow(Uncorrected state) {
    if (!before) return;
    switch (state) {
    case Uncorrected::awaitingInputOK:
    case Uncorrected::awaitingMultChoice:
        return; // not corrected yet
    case Uncorrected::correctionRefused:
        logLine("The input the correction refused is not recorded");
        before->putBack();
        break;
    case Uncorrected::no:
    case Uncorrected::contextUnusable:
    case Uncorrected::noCalibrationAverage:
        break;
    }
    before.reset();
}

bool InputRecord::awaiting() {
    return before.has_value();
}

void InputRecord::reset() {
    before.reset();
}
