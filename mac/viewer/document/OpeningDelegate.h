// What the opening windows ask of the application shell: to open series of a tree they show, or to
// build a tree from a folder. Each call returns once the series' files are read.
#pragma once

#include "MacTypes.h"
#include "NSIndexSet.h"

class CDicomDir;

class OpeningDelegate
{
  public:
    virtual ~OpeningDelegate() = default;
    // Every series record of the study, one after the other behind a progress window.
    virtual void openStudyFromDICOMDIR_ofPatient_andStudy(CDicomDir* dir, unsigned long patient,
                                                          unsigned long study) = 0;
    // The series records with those indexes of one study, each read as it stands at the call.
    virtual void openSeriesFromDICOMDIR_ofPatient_andStudy_andSeriesIndex(CDicomDir* dir,
                                                                          unsigned long patient,
                                                                          unsigned long study,
                                                                          const NSIndexSet& indexes) = 0;
    // One series record; an open series of the same UID is shown again instead of being read twice.
    virtual void openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(CDicomDir* dir, unsigned long patient,
                                                                     unsigned long study,
                                                                     unsigned long series) = 0;
    // The tree of the DICOM files in the folder and its subfolders (asking for a password when
    // protected files are found), kept by the core's application object; null when none.
    virtual CDicomDir* createDICOMDIRFromPath(const NSString& path) = 0;

    // The application's delegate when it is such a shell; null otherwise (tests of single windows).
    static OpeningDelegate* current();
};
