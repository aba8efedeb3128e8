#pragma once
// The replay of a history file, of the fast-start file and of the demonstrations (Form1::startafile).

// A fast start waiting for its new data files (iOldProcess 4) goes on with the rest of the fast-start
// file; the input forms' OK path calls it once the input is confirmed. Nothing in any other mode.
void resumeFastStart();

// Whether a replay, a demonstration or a fast start is under way (a fast start waiting for its data input
// among them).
bool replayGoesOn();
