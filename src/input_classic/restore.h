#pragma once
// Restoring the input from an "EnterData" block of a replayed file (FEnterData::restoreEnterData_f).

#include "reduction/read_files.h"

namespace history {
struct EnterDataRecord;
}

// The files the reading step reads once `block` is restored into the input: the roles the block gives
// (a role it has no file for is cleared, a block of the batch input keeps the roles and data files in
// force), its data files up to 16 (the first alone for a serial run), with its data source and binning.
ReadingSet readingSetOf(const history::EnterDataRecord& block);
