// Helpers of the viewer's tests: sample discs, pydicom fixtures and a bundle with the viewer's pictures.
#pragma once

#include "Application.h"
#include "CDicomDir.h"
#include "MacTestSupport.h"
#include "NSBundle.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

// A fresh sample disc in a folder of its own, protected by a password when one is given.
inline std::unique_ptr<QTemporaryDir> MakeSampleDisc(const QString& password = QString())
{
    auto disc = std::make_unique<QTemporaryDir>();
    QStringList args{disc->path()};
    if (!password.isEmpty()) args << QStringLiteral("--password") << password;
    const ProcessResult r = RunProcess(QStringLiteral(QM_SAMPLE_DISC_TOOL), args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return disc;
}

// The DICOMDIR of a disc's folder read into a tree the application keeps; null, with a failure, when it
// does not read.
inline CDicomDir* ReadSampleDir(const QString& folder)
{
    CDicomDir* dir = theAppl.CreateDicomDir();
    if (dir->CreateFromDICOMDIR(CStringA((folder + QLatin1Char('/')).toUtf8().constData()), "DICOMDIR"))
        return dir;
    ADD_FAILURE() << "the DICOMDIR of " << folder.toStdString() << " does not read";
    return nullptr;
}

// A disc of generated CT images (DICOM/S0001/IM000001 and so on, InstanceNumber counting from 1) in
// several series of one study, its DICOMDIR written by the core.
inline std::unique_ptr<QTemporaryDir> MakeGeneratedDisc(int images, int series)
{
    auto disc = std::make_unique<QTemporaryDir>();
    Python3Output({QStringLiteral(QM_SOURCE_DIR "/bench/make_tarnwick_disc.py"), disc->path(),
                   QString::number(images), QString::number(series)});
    CDicomDir dir;
    dir.CreateFromPath(CStringA((disc->path() + QLatin1Char('/')).toUtf8().constData()), true, CStringA(),
                       false);
    EXPECT_TRUE(CDicomDir::CreateDICOMDIRFile(dir, false));
    return disc;
}

// Runs viewer_fixtures.py with the arguments; its standard output.
inline std::string Fixture(const QStringList& args)
{
    return Python3Output(QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/mac/viewer/viewer_fixtures.py")} +
                         args);
}

// Writes an image with viewer_fixtures.py's options (key=value) into the folder; its path.
inline QString WriteImage(const QTemporaryDir& dir, const QString& name, const QStringList& options = {})
{
    const QString path = dir.filePath(name);
    Fixture(QStringList{QStringLiteral("image"), path} + options);
    return path;
}

// A main bundle holding the "text_icon" picture, for as long as the object lives.
class TextIconBundle
{
  public:
    TextIconBundle()
    {
        QDir().mkpath(m_dir.path() + QStringLiteral("/Contents/Resources"));
        QImage icon(32, 32, QImage::Format_RGB32);
        icon.fill(Qt::white);
        icon.save(m_dir.path() + QStringLiteral("/Contents/Resources/text_icon.png"));
        NSBundle::setMainBundlePath(m_dir.path());
    }
    ~TextIconBundle() { NSBundle::setMainBundlePath(QString()); }

  private:
    QTemporaryDir m_dir;
};
