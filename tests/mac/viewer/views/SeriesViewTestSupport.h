// Helpers of the series and MPR view tests: series opened from folders of pydicom fixtures, and the
// numpy reference of where one image's plane cuts another.
#pragma once

#include "Application.h"
#include "CDicomDir.h"
#include "CDicomDirPatient.h"
#include "CDicomDirStudy.h"
#include "FramesViewTestSupport.h"

#include <QDir>
#include <QProcess>
#include <optional>

inline QString SeriesFixture(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/views/series_fixtures.py")} + args);
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Every series of the files under the folder, opened in the tree's order; the tree belongs to the
// core's application object.
inline std::vector<DICOMSeries*> OpenFolder(DICOMDocument& doc, const QString& folder)
{
    CDicomDir* dir = theAppl.CreateDicomDir();
    dir->CreateFromPath(CStringA((folder + QLatin1Char('/')).toUtf8().constData()), true, CStringA(), false);
    std::vector<DICOMSeries*> opened;
    for (unsigned long p = 0; p < dir->GetPatientCount(); ++p)
        for (unsigned long s = 0; s < dir->GetPatient(p)->GetStudyCount(); ++s)
            for (unsigned long r = 0; r < dir->GetPatient(p)->GetStudy(s)->GetSeriesCount(); ++r)
                if (DICOMSeries* series = doc.openSeriesFromDICOMDIR_ofPatient_andStudy_andSeries(dir, p, s, r))
                    opened.push_back(series);
    return opened;
}

// The ends of the reference's cut on the target in the target's stored pixels, with the target's row
// and column spacing; nothing when the planes do not cross along a segment.
struct PlaneCut
{
    double x1, y1, x2, y2, rowSpacing, columnSpacing;
};

inline std::optional<PlaneCut> ReferenceCut(const QString& target, const QString& reference)
{
    const QStringList v = SeriesFixture({QStringLiteral("line"), target, reference}).split(QLatin1Char(' '));
    if (v.size() != 6) return std::nullopt;
    return PlaneCut{v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble(), v[4].toDouble(),
                    v[5].toDouble()};
}
