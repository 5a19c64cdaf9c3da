// The end of a DICOMDIR written over a user's own files, which keep their names: the alert that says so
// names the files a strict DICOM reader may refuse and offers to write a copy of the set whose names
// keep the rules (ConformingCopy), into an empty folder the user chooses.
#pragma once

#include "MacTypes.h"
#include "NSAlert.h"

class CDicomDir;
class CDicomDirWriteReport;

// Shows `message` with `informative` (the alert of a written DICOMDIR). When the report names file
// IDs that break the rules, the alert lists the first of them and offers "Write Conforming Copy...";
// choosing it asks for the folder and writes the copy of `tree` there. Returns true when a copy was
// written.
bool TellDicomdirWritten(const CDicomDir& tree, const CDicomDirWriteReport& report, const NSString& message,
                         const NSString& informative);

// The informative text on the names that break the rules (empty when there are none).
NSString NonConformingNamesText(const CDicomDirWriteReport& report);
