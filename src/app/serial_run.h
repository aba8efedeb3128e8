#pragma once
// Recording of a serial run: the step names the first file's treatment goes through; the run itself and
// the stepping through the files of the data folder.

#include <cstdint>
#include <optional>
#include <string>

// The recorded list holds this many step names at most.
inline constexpr int16_t kMaxSeqSteps = 50;

// Appends the step name to datv/store_seq.txt and to SeqSteps. Returns 0; 1 when the list is full
// (the name is refused with a message). While a run plays nothing is recorded: the steps it plays are
// the list's own; once it is over neither: no run plays them.
int16_t storeSeqStep(const std::string& name);

// A serial run prepared for the data list in force ("Serial run" chosen for several data files, or more than
// 16 of them taken by the input): its first file is treated by hand and each step recorded. A run prepared
// after another one was started records its own steps from an empty list; one being prepared keeps those
// recorded so far. The list begins with the reading of the next file ("DrawMap").
void prepareSerialRun();
// The data input taken: more than 16 data files are a serial run, prepared here as the several-files choice
// "Serial run" prepares one (they ask no question), unless a run plays, live or replayed, whose further files
// are taken one by one.
void inputPreparesSerialRun();
// Empties the recorded step list, in memory and in datv/store_seq.txt.
void clearSeqSteps();

// The run is over, live or replayed: the input in force is the file it shows last, alone, as the input form
// shows it. The next data-file choice adds to that file, and the input's OK takes and records it.
void serialRunOver();
// A data input read (the input form's reading, a replay's, the run viewer's, next file): once a run is over,
// the input is no part of it, as in a program that ran none: its rank and its several-files choice go,
// "serial run" is no longer offered, and its steps are not recorded (store_seq.txt keeps those of the run
// prepared last). A run that plays or was stopped on a file goes on.
void dataInputRead();

// The serial run: the results table and the first file's row, then the next file and the step timer.
int16_t runSequence();
// Next, previous, typed or chosen file of the data folder (by inextfile), read and treated again.
// 1 when the dialog was cancelled, else 0.
int16_t nextprev();
// The treatment reached so far, run again on the file now in the first data slot.
int16_t rerunProcess();
// Reads the files of the input in force again: with the file stepped to in the first data slot (next,
// previous, other file, each further file of a serial run), or the same files for a transmission typed in
// the map settings. They are treated as the files before: with the cell size in force. A reading gives the
// format's (a curve's 1, an ORN file's 5 mm), where the files before may have taken one the user typed or
// the context's; the input's OK takes the first data row's box. lsuccess as the reading step leaves it (10
// or 11: the files were not read, nothing changed).
void readInputInForce();

// Whether the serial run's step timer is playing steps.
bool serialRunPlaying();
// Whether a serial run goes on over its files: its step timer plays them, or a replay plays them as the
// run did.
bool serialRunGoesOn();
// Whether the program plays what it did not get from the user just now: a replay, a demonstration or
// a serial run. Messages that only inform the user are held back then.
bool replayingOrPlaying();

// The path of data file f (from 1) of the data in force, the one each name the program writes of it is
// taken from: in a serial run, which treats one file at a time, the file the run read into the first data
// slot; otherwise entry f of the list of data files.
std::string dataFilePath(int32_t f);

// Puts data file `rank` of the list in the first data slot and shows its short name on the serial-run
// button. Returns the path.
std::string placeSeqFile(int16_t rank);
// The row of the results table at the end of a further file of the run: its picture and its values, or,
// for a file that could not be read, its short name and "read error". Each row the run writes is recorded
// in the history ("EndSeq"), where the replay writes it again.
void endOfFileRow(bool unreadable);
// A data input of a replayed history, naming the one file `path` of a list whose last file is `lastSample`
// (from 0), where a history written before the rows of a serial run were recorded went on to the run's next
// file: when it is that file, the run goes on to it as it did (its start recorded, the file in place).
// Whether it did.
bool replayedRunGoesOnTo(const std::string& path, int16_t lastSample);
// The end of such a replay: a run on its last file is over, as the run was after that file.
void endReplayedRun();
// Plays the line of an "EndSeq" record: the row the run wrote there (the first makes the table, named as
// the run named it), then the next file of the list in place, or the run's end. The reason when the line is
// none the run writes.
std::optional<std::string> replaySeqRowRecord(const std::string& line);
