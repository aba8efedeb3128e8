#pragma once
// Files chosen in the input form but not read yet. The form shows them, and its own reading takes them;
// until then the rest of the program works on the input last read: the workspace, the reading steps of
// next file, of the serial run and of the map settings, and the validation a workspace step asks for
// use, record and name the files of that input. Choosing or removing a file changes none of it.

#include <memory>
#include <span>

#include "formats/read_entry.h"

namespace chosen_files {

// An edit of the input in the form (a file chosen or removed, a value typed with Enter): while it lives the
// program's input is the input as the form shows it. When it leaves the form holding other files than the
// input in force, they stay the form's choice and the program's input is the one in force again;
// otherwise what it changed is in force at once, as a typed value always was.
class Edit {
public:
    Edit();
    ~Edit();
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;
};

// The form's own reading: while it lives the files chosen are the input the reading step reads. Once
// done(), a reading that went through has made them the input in force; one refused (a file that cannot
// be read) leaves them the form's choice, and the input in force is put back. Inside an InForce, nothing
// is taken: the reading is of the input in force.
class Reading {
public:
    Reading();
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    void done();

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};

// A step from outside the form that reads, validates or shows the input (a workspace step, a reading of
// the input in force): while it lives the form's rows show the input in force. After it they show the
// choice again, and the choice takes what the step changed of what it kept from the input in force (a
// typed centre, next file), so that its own reading does not undo it.
class InForce {
public:
    InForce();
    ~InForce();
    InForce(const InForce&) = delete;
    InForce& operator=(const InForce&) = delete;

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};

// The input the program holds, kept while it lives: the files of every role and their values, the data
// source they are read with, and what their choice set beside them (the number of data files, the serial
// run that more than 16 files make). putBack() gives it back to the program.
class HeldInput {
public:
    HeldInput();
    ~HeldInput();
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;
    void putBack() const;
    // Clears each value of kind `kinds` of every slot (value and text) the program holds as it was held.
    void forgetValuesAsHeld(std::span<const ReadValue> kinds) const;

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};

// A reading inside the present edit took its files (the program modes that read at once): they are the
// input in force.
void readInEdit();

// Whether the input form holds files (or a data source) chosen and not read yet.
bool holdsChoice();

// The input in force changed outside the form (a serial run over leaves its last file alone): the next
// choice adds to its data files, unless the form holds a choice, which counts its own.
void countInputInForce();

// The form loaded afresh shows its own input: a choice it held goes, and the count of data files the
// next choice appends to is that of the input in force.
void forget();

} // namespace chosen_files
