// Helpers of the mac tests: a private home for the defaults and data folders, and the programs the
// tests check against (pydicom's Python above all).
#pragma once

#include "NSBundle.h"
#include "NSUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>
#include <string>
#include <sys/resource.h>

// Moves the defaults store and the data folders into a fresh folder for one test, or into a folder the
// caller keeps: a program started again over the same home finds the folders its stored defaults name.
class MacHomeScope
{
  public:
    explicit MacHomeScope(const QString& folder = QString())
        : m_owned(folder.isEmpty() ? std::make_unique<QTemporaryDir>() : nullptr),
          m_path(m_owned ? m_owned->path() : folder)
    {
        qputenv("MENDREL_HOME", m_path.toLocal8Bit());
        NSUserDefaults::resetStandardUserDefaults();
    }
    ~MacHomeScope()
    {
        qunsetenv("MENDREL_HOME");
        NSUserDefaults::resetStandardUserDefaults();
    }
    QString path() const { return m_path; }

  private:
    std::unique_ptr<QTemporaryDir> m_owned;
    QString m_path;
};

// A main bundle whose information names the help book "Book", for the panels' help buttons.
class HelpBookScope
{
  public:
    HelpBookScope()
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("Contents/Resources")));
        QFile info(m_dir.filePath(QStringLiteral("Contents/Info.json")));
        if (info.open(QIODevice::WriteOnly)) info.write(R"({"CFBundleHelpBookName": "Book"})");
        info.close();
        NSBundle::setMainBundlePath(m_dir.path());
    }
    ~HelpBookScope() { NSBundle::setMainBundlePath(QString()); }
    QString path() const { return m_dir.path(); }

  private:
    QTemporaryDir m_dir;
};

// Lowers the file size limit for the scope, so that writing a file of more bytes fails (and no signal
// ends the test).
class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_applied = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = m_old;
        lower.rlim_cur = bytes;
        m_applied = m_applied && setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // Whether the limit could be read and lowered.
    bool applied() const { return m_applied; }

  private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
    bool m_applied = false;
};

// The bytes of a file, none when it cannot be read.
inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes bytes as a file's whole content; false when the file cannot be written whole.
inline bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// How a program the tests ran ended and what it printed.
struct ProcessResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program (no shell) and waits for it, two minutes at most.
inline ProcessResult RunProcess(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// The program's standard output.
inline QString ToolOutput(const QString& program, const QStringList& args)
{
    return QString::fromUtf8(RunProcess(program, args).out);
}

// Runs the program with its two streams in one text, as a terminal shows them; its exit code when asked.
inline std::string RunMerged(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(120000);
    if (exitCode) *exitCode = p.exitCode();
    return p.readAll().toStdString();
}

// Runs the python3 that has pydicom (a script of the tests and its arguments, or "-c" and code).
inline ProcessResult RunPython3(const QStringList& args)
{
    return RunProcess(QStringLiteral("/usr/bin/python3"), args);
}

// The same, its standard output trimmed; a failure when it does not end cleanly.
inline std::string Python3Output(const QStringList& args)
{
    const ProcessResult r = RunPython3(args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out.trimmed().toStdString();
}

// The font families fc-list lists, each once by its first name (fc-list joins a family's names with
// commas), in fc-list's order; a failure when fc-list does not run.
inline QStringList FcListFamilies()
{
    const ProcessResult r = RunProcess(QStandardPaths::findExecutable(QStringLiteral("fc-list")),
                                       {QStringLiteral(":"), QStringLiteral("family")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList families;
    for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n')))
    {
        const QString first = line.section(QLatin1Char(','), 0, 0).trimmed();
        if (!first.isEmpty() && !families.contains(first)) families << first;
    }
    return families;
}

// The error lines dciodvfy reports for the file, on either of its streams.
inline int DciodvfyErrorCount(const QString& path)
{
    const ProcessResult r = RunProcess(QStringLiteral("dciodvfy"), {path});
    const QString out = QString::fromLocal8Bit(r.err + r.out);
    return int(out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^Error"))).size());
}

// dciodvfy on a DICOMDIR that names files by the names they had: a Basic Directory whose only errors are
// about the Referenced File IDs (and the VR note that comes with them).
inline void ExpectDicomdirErrorsOnlyInFileIDs(const QString& dicomdir)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("dciodvfy"), {dicomdir});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString report = QString::fromUtf8(p.readAll());
    EXPECT_TRUE(report.contains(QStringLiteral("BasicDirectory"))) << report.toStdString();
    for (const QString& line : report.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Error")) &&
            !line.contains(QStringLiteral("contains invalid data values for Value Representations")))
        {
            EXPECT_TRUE(line.contains(QStringLiteral("Referenced File ID"))) << line.toStdString();
        }
}

// dciodvfy on a DICOMDIR whose files are named as a file set allows: a Basic Directory without errors.
inline void ExpectDicomdirWithoutErrors(const QString& dicomdir)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("dciodvfy"), {dicomdir});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString report = QString::fromUtf8(p.readAll());
    EXPECT_TRUE(report.contains(QStringLiteral("BasicDirectory"))) << report.toStdString();
    for (const QString& line : report.split(QLatin1Char('\n')))
        EXPECT_FALSE(line.startsWith(QStringLiteral("Error"))) << line.toStdString();
}

// The Referenced File IDs of a DICOMDIR as dcmdump reads them, with '/' between their values, sorted.
inline QStringList DcmtkFileIDs(const QString& dicomdir)
{
    const ProcessResult r = RunProcess(QStringLiteral("dcmdump"), {QStringLiteral("-q"), dicomdir});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList ids;
    for (const QString& line : QString::fromUtf8(r.out).split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("(0004,1500)")))
            ids << line.section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0).replace(QLatin1Char('\\'), QLatin1Char('/'));
    ids.sort();
    return ids;
}

// Runs a Python snippet with the file's path as sys.argv[1]; returns its standard output.
inline std::string RunPython(const std::string& code, const QString& argument)
{
    return Python3Output({QStringLiteral("-c"), QString::fromStdString(code), argument});
}

// Sets top-level elements of a file with pydicom (keyword=value; an empty value stores an empty element).
inline void SetElements(const QString& path, const QStringList& assignments)
{
    RunPython("import sys, pydicom\n"
              "path, *pairs = sys.argv[1].split('|')\n"
              "ds = pydicom.dcmread(path)\n"
              "for a in pairs:\n"
              "    k, v = a.split('=', 1)\n"
              "    setattr(ds, k, v)\n"
              "ds.save_as(path)\n",
              (QStringList{path} + assignments).join(u'|'));
}

// Writes small DICOM files with the media tests' fixture writer: one spec per file,
// "relative path|key=value|...".
inline void WriteFixtureFiles(const QString& folder, const QStringList& specs)
{
    const ProcessResult r = RunPython3(
        QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/core/fixtures/dicomdir/make_files.py"), folder} +
        specs);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// Shows the window, saves its picture as screenshots/<file> beside the tests and checks that each named
// control is visible and drawn inside it.
inline void ExpectScreenshotShows(QWidget* window, const QString& file, std::initializer_list<const char*> controls)
{
    ASSERT_NE(window, nullptr);
    window->show();
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QDir().mkpath(QStringLiteral("screenshots"));
    EXPECT_TRUE(shot.save(QStringLiteral("screenshots/") + file));
    for (const char* name : controls)
    {
        const auto* control = window->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_TRUE(control->isVisible()) << name;
        const QRect r(control->mapTo(window, QPoint(0, 0)), control->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), shot.size() / shot.devicePixelRatio()).contains(r)) << name;
        EXPECT_GT(r.width() * r.height(), 0) << name;
    }
}
