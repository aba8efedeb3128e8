#pragma once
// Recording of a serial run: the step names the first file's treatment goes through.

#include <cstdint>
#include <string>

// Appends the step name to datv/store_seq.txt and to SeqSteps. Returns 0.
int16_t storeSeqStep(const std::string& name);
