#pragma once
// Recording of a serial run: the step names the first file's treatment goes through.

#include <cstdint>
#include <string>

// Appends the step name to datv/store_seq.txt and to SeqSteps. Returns 0.
int16_t storeSeqStep(const std::string& name);

// The serial run: the results table and the first file's row, then the next file and the step timer.
int16_t runSequence();
// Next, previous, typed or chosen file of the data folder (by inextfile), read and treated again.
// 1 when the dialog was cancelled, else 0.
int16_t nextprev();
// The treatment reached so far, run again on the file now in the first data slot.
int16_t rerunProcess();
