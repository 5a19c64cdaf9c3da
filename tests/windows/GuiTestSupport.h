// Helpers of the GUI tests: a private profile folder, the INI read by an independent parser, and modal
// dialogs answered as the class they are.
#pragma once

#include "CDialog.h"
#include "CWinApp.h"
#include "CWinTestDriver.h"
#include "ITextMeasurer.h"

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

// Points the profile at a fresh folder for one test and puts the measurer back afterwards.
class ProfileScope
{
  public:
    ProfileScope() { qputenv("TARNWICK_HOME", m_dir.path().toLocal8Bit()); }
    ~ProfileScope() { qunsetenv("TARNWICK_HOME"); }
    QString IniPath() const { return m_dir.filePath(QStringLiteral("Quillmere LTD/Tarnwick.ini")); }

  private:
    QTemporaryDir m_dir;
};

class MeasurerScope
{
  public:
    MeasurerScope(int charWidth, int lineHeight)
        : m_fixed(charWidth, lineHeight), m_previous(GetTextMeasurer())
    {
        SetTextMeasurer(&m_fixed);
    }
    ~MeasurerScope() { SetTextMeasurer(m_previous); }
    FixedTextMeasurer& Measurer() { return m_fixed; }

  private:
    FixedTextMeasurer m_fixed;
    ITextMeasurer* m_previous;
};

// The class of dialog a check takes (its one parameter, by reference).
template <class Check>
struct CheckedDialog : CheckedDialog<decltype(&Check::operator())>
{
};
template <class Lambda, class Dialog>
struct CheckedDialog<void (Lambda::*)(Dialog&) const>
{
    using type = Dialog;
};

// Answers the next modal dialog with the check, run inside the dialog's loop with the dialog as the class
// the check takes (the test knows which dialog comes).
template <class Check>
void AnswerModalAs(CWinTestDriver& driver, Check check)
{
    using Dialog = typename CheckedDialog<Check>::type;
    driver.AnswerModal([check = std::move(check)](CDialog& shown) { check(static_cast<Dialog&>(shown)); });
}

// Shows the dialog modally with the check run inside its loop; returns what DoModal returned.
template <class Dialog, class Check>
INT_PTR ShowModal(CWinTestDriver& driver, Dialog& dialog, Check check)
{
    static_assert(std::is_base_of_v<typename CheckedDialog<Check>::type, Dialog>,
                  "the check takes the dialog shown");
    AnswerModalAs(driver, std::move(check));
    return dialog.DoModal();
}

// The INI as {section: {key: value}} JSON, read by Python's RawConfigParser.
inline std::string ReadIniWithPython(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(QM_SOURCE_DIR "/tests/tools/read_ini.py"), path});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput().trimmed().toStdString();
}

// The folder that a fixture script (a path under the source tree) has written its files into, run as
// `python3 script args... folder`: once per test program, script and arguments, into a temporary folder
// that lasts until the program ends.
inline QString ScriptFiles(const char* script, const QStringList& args = {})
{
    static std::map<QStringList, std::unique_ptr<QTemporaryDir>> folders;
    const QStringList argv = QStringList{QStringLiteral(QM_SOURCE_DIR "/") + QString::fromUtf8(script)} + args;
    std::unique_ptr<QTemporaryDir>& dir = folders[argv];
    if (!dir)
    {
        dir = std::make_unique<QTemporaryDir>();
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), argv + QStringList{dir->path()});
        p.waitForFinished(60000);
        EXPECT_EQ(p.exitCode(), 0) << script << ": " << p.readAllStandardError().toStdString();
    }
    return dir->path();
}
