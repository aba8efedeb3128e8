#pragma once
// The store dialog: writes the data loaded in the workspace window to the folder data of the program
// directory, as corrected ORN files, as a corrected Berlin file, or as raw Berlin files converted from
// the loaded ORN files. A mode button arms the mode and shows the suffix box; Enter in the box stores.
// The dialog is modeless and only hidden by Cancel and by a store, so it keeps its suffix and its last
// caption for the next showing.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/forms/controls.h"

class fStoreFile : public forms::Form {
public:
    fStoreFile();

    forms::CommandButton StoreFileORN{this, "StoreFileORN"};
    forms::CommandButton StoreFileBerlin{this, "StoreFileBerlin"};
    forms::CommandButton StoreFileORNBer{this, "StoreFileORNBer"};
    forms::CommandButton CconvertORNtoBer{this, "CconvertORNtoBer"};
    forms::CommandButton CstorefileCancel{this, "CstorefileCancel"};
    forms::Label Lstorefile1{this, "Lstorefile1"};
    forms::TextBox Tstorefile{this, "Tstorefile"};
    forms::Label Lstorefile2{this, "Lstorefile2"};

    // Statuses of the store.
    static constexpr int16_t kStored = 0;
    static constexpr int16_t kRefused = 1;  // a message said why; nothing was written
    static constexpr int16_t kDeclined = 2; // the user kept the files already there

    void StoreFileORN_Click();
    void StoreFileBerlin_Click();
    void StoreFileORNBer_Click();
    void CconvertORNtoBer_Click();
    void CstorefileCancel_Click();
    void Tstorefile_KeyPress(int& key);

    // The store of the armed mode, as Enter in the suffix box runs it. An empty suffix only hides the
    // window; a refused suffix, a refused overwrite or a folder that cannot be made leave it shown.
    int16_t Tstorefile_f();

    // Mode 1: each data file (their sum when the files are added) as a corrected ORN file, with the
    // header records and trailer of its own raw file and its own context; data file 1 goes to
    // storeName(1), every other one to data/ + its base + the suffix. Also the batch correction's
    // writer. Returns 0, or 1 when a message said why nothing (or not everything) was written.
    int16_t StoreFileORN_f();
    // Mode 2: data file 1 as a corrected Berlin file at fileNameBer. Returns 0, or 1 as above.
    int16_t StoreFileBerlin_f();
    // Mode 3: the loaded raw ORN files, corrected, as Berlin files (with the correction record and
    // errors when a correction file was used). Returns 0, or 1 as above.
    int16_t StoreFileORNBer_f();
    // Mode 4: converts the loaded data files; while a serial run is prepared, records its steps first
    // and then starts the run, which converts every further file.
    int16_t CconvertORNtoBer_f();

private:
    // Arms the mode and shows the suffix box, unless the data in force cannot be stored in it.
    void arm(int16_t mode);
    // Whether the data in force cannot be stored in `mode` whatever the suffix (no data file, or, for a
    // corrected ORN file, data not of raw ORN files): a message says why.
    bool refusedFor(int16_t mode) const;
    // The files the armed mode writes (full paths).
    std::vector<std::string> outputsOfMode() const;
};

// Writes each loaded data file as a raw Berlin file data/D000<name>.txt of the program directory, with
// the trailer and count sum of its own raw ORN file when it has one. Run by the store dialog and, for
// each file of a serial run, by the step player. Returns 0, or 1 when a file could not be written.
int16_t CconvertORNtoBer_f();

// The parts of the names the store builds from a data file's name (without its folder).
// The name up to and including its last "." (empty without one): the suffix takes the extension's place.
std::string storeBase(const std::string& dataFileName);
// "D000" + the name without its extension and its first 2 characters + ".txt".
std::string berConversionName(const std::string& dataFileName);
// A suffix that keeps the file inside the data folder: no folder separator and no "..".
bool storeSuffixAccepted(const std::string& suffix);
