// Makes a folder that received copied DICOM files a media folder: its DICOMDIR lists what it now holds.
#pragma once

#include "CString.h"

class CDicomDirWriteReport;

// Reads the DICOM files of the folder (and of its subfolders with bSubfolders) into a directory tree,
// with the header template file strTemplate applied when it is not empty, and writes the folder's
// DICOMDIR; an old one is replaced only once the new one is complete. Files in subfolders that the old
// DICOMDIR lists are read too, so a rescan never drops them. Returns -2 when no patient was found (no
// DICOMDIR is written), else 1 when the DICOMDIR was written and 0 when that failed. The report, when
// given, lists names and files the writer found wanting.
int WriteFolderDicomDir(const CString& strFolder, bool bSubfolders, const CString& strTemplate = CString(),
                        CDicomDirWriteReport* pReport = nullptr);
