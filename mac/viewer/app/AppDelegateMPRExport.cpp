// The MPR menu's export: the coronal and sagittal reconstructions of the active series written as
// DICOM files, each volume in a folder of its own under a folder named after the patient, with a
// DICOMDIR per volume.
#include "AppDelegate.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "DatabaseImport.h"
#include "DicomNetUtilities.h"
#include "ModalWaitSession.h"
#include "FolderCopying.h"
#include "NSUserOptions.h"
#include "NSUtilities.h"
#include "NSWaitMessage.h"

#include <QFileInfo>
#include <sys/stat.h>

namespace
{
constexpr const char* kExplicitLittleEndian = "1.2.840.10008.1.2.1";

CStringA Bytes(const NSString& text)
{
    return CStringA(text.toUtf8().constData());
}

// Creates the folder (0775 under the umask) when it is missing; whether it is a folder afterwards.
bool MakeFolder(const NSString& path)
{
    ::mkdir(path.toUtf8().constData(), 0775);
    return QFileInfo(path).isDir();
}

void WaitWith(NSWaitMessage& wait, const char* text)
{
    wait.setMessageString(QString::fromLatin1(text));
}
} // namespace

void AppDelegate::onMenuMPRExportMPRPlanesAsDICOMFiles(NSObject*)
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    CDicomFile* first = series ? series->GetDicomFile(0) : nullptr;
    if (!first) return;

    if (!series->GetXZSeries() || !series->GetYZSeries())
    {
        NSWaitMessage wait;
        WaitWith(wait, "Creating coronal and sagittal volumes");
        ModalWaitSession session(wait);
        series->CreateCoronalAndSagittalSeries(false);
    }
    CDicomSeries* xz = series->GetXZSeries();
    CDicomSeries* yz = series->GetYZSeries();
    if (!xz || !yz)
    {
        NSUtilities::showWarningMessage(QStringLiteral("The MPR volumes couldn't be created!"));
        return;
    }

    // The chooser opens where the platform places it: the last folder stays as it was.
    const NSString chosen = FolderCopying::chooseDestination(QUrl());
    if (chosen.isEmpty()) return;

    // The patient's name made safe for a folder name; one that cleans to nothing (".", "..") gets a
    // fixed name, so the volumes always land inside the chosen folder.
    const NSString patient = GetPatientNameText(first->GetPatientName(), first->GetCodePageString());
    const NSString P = chosen + patient;
    if (!MakeFolder(P))
    {
        NSUtilities::showWarningMessage(QStringLiteral("The patient folder could not be created!"));
        return;
    }

    const int orientation = series->GetSeriesOrientation();
    const char* xzName = orientation == 1 || orientation == 2 ? "Axial" : "Coronal";
    const char* yzName = orientation == 2 ? "Coronal" : "Sagittal";

    struct Volume
    {
        CDicomSeries* series;
        const char* name;
        const char* noFolder;
        const char* notWritten;
    };
    const Volume volumes[2] = {
        {xz, xzName, "The XZ volume folder could not be created!", "The XZ volume could not be written completely!"},
        {yz, yzName, "The YZ volume folder could not be created!", "The YZ volume could not be written completely!"},
    };
    NSString failure;
    {
        NSWaitMessage wait;
        WaitWith(wait, "Export Of The MPR Series Volumes");
        ModalWaitSession session(wait);
        for (const Volume& v : volumes)
        {
            const NSString folder = P + QLatin1Char('/') + QString::fromLatin1(v.name);
            if (!MakeFolder(folder))
            {
                failure = QString::fromLatin1(v.noFolder);
                break;
            }
            // A file that is not written, or a DICOMDIR that does not list the volume, is no success.
            const bool copied = v.series->CopySeriesToFolder(Bytes(folder), CStringA(kExplicitLittleEndian));
            const bool indexed = copied && DNL_CreateDICOMDIR(Bytes(folder), false, false) == 1;
            if (!indexed)
            {
                failure = QString::fromLatin1(v.notWritten);
                break;
            }
        }
    }
    if (!failure.isEmpty())
    {
        NSUtilities::showWarningMessage(failure);
        return;
    }
    NSUtilities::showInformationMessage(
        LoadLocaleText(QStringLiteral("The XZ and YZ volumes are copied to folder %1")).arg(P));
}
