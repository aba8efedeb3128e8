#pragma once
// Whose input is in force: the classic input's, the user's own, or the batch input's. This is the one place
// that says when each takes over; the program asks whose it is here.
//
// The classic input's is in force at the start, from "classic" on the start panel, in the fast start (the
// user chooses and confirms its data files in the classic input), and with a replayed data input the classic
// input recorded. The batch input's is in force from "Full run new", again whenever the batch correction or
// the run viewer puts the batch's files in force, and with a replayed data input the batch recorded. Once the
// run viewer has run its files, its run is in force: its next run goes on from it. A replay's name stays in
// the banners while the replayed input is in force; the user's own input taking over after it ends it.
//
// While the batch's is in force, the classic input's OK is the batch's own use of it: it leaves the rows, the
// water factor and the cadmium constants to the batch and records the batch's block, without files (for a
// replay, a part to leave out); a file read gives the batch window its wavelength and distance; a centre
// typed in the workspace's file table is taken alone, with no row of the classic input to validate; and the
// run viewer's raw and transmission files are drawn as read.

// Whether the batch input's is in force (the run viewer's run among it).
bool batchInputInForce();

// The batch input takes over: "Full run new", the batch correction, the run viewer's run.
void batchInputTakesOver();

// Whether the run viewer's run is in force; its run takes over once its files are read.
bool viewerRunInForce();
void viewerRunTakesOver();

// The classic input takes over: "classic", the fast start. Whether the batch's was in force.
bool classicInputTakesOver();

// A replayed data input takes over as it was recorded: the batch's when its block is the batch's.
void recordedInputTakesOver(bool batchsBlock);
