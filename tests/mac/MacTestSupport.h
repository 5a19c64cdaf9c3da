// Helpers of the mac tests: a private home for the defaults and data folders, and Python's view of a
// JSON file.
#pragma once

#include "NSBundle.h"
#include "NSUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

// Moves the defaults store and the data folders into a fresh folder for one test.
class MacHomeScope
{
  public:
    MacHomeScope()
    {
        qputenv("MENDREL_HOME", m_dir.path().toLocal8Bit());
        NSUserDefaults::resetStandardUserDefaults();
    }
    ~MacHomeScope()
    {
        qunsetenv("MENDREL_HOME");
        NSUserDefaults::resetStandardUserDefaults();
    }
    QString path() const { return m_dir.path(); }

  private:
    QTemporaryDir m_dir;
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

// Runs a Python snippet with the file's path as sys.argv[1]; returns its standard output.
inline std::string RunPython(const std::string& code, const QString& argument)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromStdString(code), argument});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().trimmed().toStdString();
}

// Writes small DICOM files with the media tests' fixture writer: one spec per file,
// "relative path|key=value|...".
inline void WriteFixtureFiles(const QString& folder, const QStringList& specs)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(QM_SOURCE_DIR "/tests/core/fixtures/dicomdir/make_files.py"), folder} +
                specs);
    p.waitForFinished(120000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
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
