// The program around the application's delegate, shared by the full viewer and the disc viewer: the
// application object, the end of launching once the event loop runs, and the delegate's shutdown.
#pragma once

#include <QString>

// Runs the program named `name` to its end; the exit code. Paths on the command line are opened: files
// before launching finished (the launch shows them), DICOMDIRs once the windows are up. While a copy runs
// with the same settings, a new start hands its paths to it and ends with 0.
//
// With MENDREL_OPENED_SERIES set to a path, once launching (and the command line's DICOMDIRs) are done,
// the open series are written there as a JSON array of [files, frames], one pair per series in the
// document's order, and again after each start that handed paths over: scripts and benchmarks learn
// that way what the program opened, and when.
//
// With MENDREL_SHOWN_REPORT set to a path, the program makes the empty file "<path>.window" when its main
// window first paints and "<path>.image" when an image view first paints with a series shown.
int RunViewerProgram(int argc, char** argv, const QString& name);
