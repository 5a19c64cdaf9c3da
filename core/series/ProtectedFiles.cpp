/*
 * Walks the directory depth first, patient to study to series to file, and returns the first path
 * that CDicomFile::IsEncryptedFile accepts.
 */
#include "ProtectedFiles.h"

#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirSeries.h"
#include "CDicomDirStudy.h"
#include "CDicomFile.h"
#include "CDicomSeries.h"

CStringA FirstProtectedFile(const CDicomDir& dir)
{
    for (unsigned long p = 0; p < dir.GetPatientCount(); ++p)
    {
        CDicomDirPatient* patient = dir.GetPatient(p);
        // The null test sits in the loop condition, so a missing record just ends its own loop and
        // the walk goes on.
        for (unsigned long s = 0; patient && s < patient->GetStudyCount(); ++s)
        {
            CDicomDirStudy* study = patient->GetStudy(s);
            for (unsigned long r = 0; study && r < study->GetSeriesCount(); ++r)
            {
                CDicomDirSeries* series = study->GetSeries(r);
                // Files are tested only in series flagged with exactly 1.
                if (!series || series->GetEncrypted() != 1) continue;
                for (unsigned long i = 0; i < series->GetFileCount(); ++i)
                {
                    const CStringA path = CDicomSeries::GetRecordFilePath(series, series->GetPath(), i);
                    if (!path.IsEmpty() && CDicomFile::IsEncryptedFile(path)) return path;
                }
            }
        }
    }
    return CStringA();
}
