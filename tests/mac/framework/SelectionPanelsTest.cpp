#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "MacTestSupport.h"
#include "NSApplication.h"
#include "NSMacTestDriver.h"
#include "NSPhysicalDelta.h"
#include "NSPixelSpacing.h"
#include "NSTextField.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace
{
const QString kScript = QStringLiteral(QM_SOURCE_DIR "/tests/mac/framework/model/selection_files.py");

// The selection fixtures: "wide" and "tall" series folders and "us.dcm".
class Fixtures
{
  public:
    Fixtures()
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {kScript, QStringLiteral("make"), m_dir.path()});
        p.waitForFinished(120000);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

  private:
    QTemporaryDir m_dir;
};

std::unique_ptr<CDicomSeries> OpenFiles(QStringList paths)
{
    paths.sort();
    std::vector<CDicomFile*> files;
    for (const QString& path : paths)
    {
        auto* file = new CDicomFile;
        const CStringA p(QFile::encodeName(path).constData());
        EXPECT_TRUE(file->ReadFile(p, false)) << path.toStdString();
        file->CreatePathStrings(p);
        files.push_back(file);
    }
    return std::make_unique<CDicomSeries>(files);
}

QStringList FilesIn(const QString& folder)
{
    QStringList paths;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        paths << QDir(folder).filePath(name);
    return paths;
}

QByteArray Digest(const QStringList& paths)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& path : paths)
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) hash.addData(f.readAll());
    }
    return hash.result();
}

std::string Dump(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("dcmdump"), {QStringLiteral("+P"), QStringLiteral("0028,0030"), QStringLiteral("+P"),
                                        QStringLiteral("0018,0050"), path});
    p.waitForFinished(60000);
    return p.readAllStandardOutput().toStdString();
}

// Types into a field as the user would and leaves it.
void Type(QLineEdit* line, const QString& text)
{
    auto* field = dynamic_cast<NSTextField*>(line);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->typeStringValue(text)) << text.toStdString();
    emit field->editingFinished();
}

// Writes each file of the series into the folder under its own name.
void WriteAll(CDicomSeries& series, const QString& folder)
{
    for (unsigned long i = 0; i < series.GetDicomFileCount(); ++i)
    {
        CDicomFile* file = series.GetDicomFile(i);
        const QString path = QDir(folder).filePath(QString::fromUtf8(file->GetFileName().GetString()));
        ASSERT_TRUE(file->WriteFile(CStringA(QFile::encodeName(path).constData()))) << path.toStdString();
    }
}
} // namespace

// "From Header" is off while the three values are those read, on once any differs, and brings them all back.
TEST(NSPixelSpacingTest, FromHeaderFollowsTheValuesAndRestoresThem)
{
    HelpBookScope help;
    NSMacTestDriver driver;
    NSPixelSpacing panel;
    panel.dPixelSpacingX = panel.dOrgPixelSpacingX = 0.5;
    panel.dPixelSpacingY = panel.dOrgPixelSpacingY = 1.0;
    panel.dSliceThickness = panel.dOrgSliceThickness = 2.5;
    driver.answerModal(
        [&](QWidget*)
        {
            auto* fromHeader = panel.outlet<QPushButton>("buttonFromHeader");
            ASSERT_NE(fromHeader, nullptr);
            EXPECT_EQ(panel.outlet<QLineEdit>("textFieldPixelSpacingX")->text(), QStringLiteral("0.5"));
            EXPECT_EQ(panel.outlet<QLineEdit>("textFieldPixelSpacingY")->text(), QStringLiteral("1"));
            EXPECT_EQ(panel.outlet<QLineEdit>("textFieldSliceThickness")->text(), QStringLiteral("2.5"));
            EXPECT_FALSE(fromHeader->isEnabled());
            for (const char* name : {"textFieldPixelSpacingX", "textFieldPixelSpacingY", "textFieldSliceThickness"})
            {
                QLineEdit* field = panel.outlet<QLineEdit>(name);
                const QString old = field->text();
                Type(field, QStringLiteral("0.123456789"));
                EXPECT_TRUE(fromHeader->isEnabled()) << name;
                Type(field, old);
                EXPECT_FALSE(fromHeader->isEnabled()) << name;
            }
            Type(panel.outlet<QLineEdit>("textFieldSliceThickness"), QStringLiteral("3"));
            Type(panel.outlet<QLineEdit>("textFieldPixelSpacingX"), QStringLiteral("0.7"));
            fromHeader->click();
            EXPECT_FALSE(fromHeader->isEnabled());
            EXPECT_EQ(panel.outlet<QLineEdit>("textFieldPixelSpacingX")->text(), QStringLiteral("0.5"));
            EXPECT_EQ(panel.outlet<QLineEdit>("textFieldSliceThickness")->text(), QStringLiteral("2.5"));
            panel.outlet<QPushButton>("buttonHelp")->click();
            panel.outlet<QPushButton>("buttonCancel")->click();
        });
    EXPECT_EQ(panel.runModal(), 0);
    ASSERT_EQ(driver.helpPages.size(), 1u);
    EXPECT_TRUE(driver.helpPages[0].toString().endsWith(QStringLiteral("pixel_spacing_slice_thickness_setup.html")));
}

// OK writes the typed values into every file: DCMTK reads them back from the saved files. Cancel, and the
// close box, write nothing: the files saved afterwards hold the old values and the originals are untouched.
TEST(NSPixelSpacingTest, OkWritesEveryFileAndCancelNone)
{
    Fixtures fixtures;
    const QStringList originals = FilesIn(fixtures.path(QStringLiteral("wide")));
    const QByteArray before = Digest(originals);
    NSMacTestDriver driver;
    for (int how = 0; how < 2; ++how)
    {
        auto series = OpenFiles(originals);
        series->SetActiveFrame(1);
        driver.answerModal(
            [&](QWidget* window)
            {
                Type(window->findChild<QLineEdit*>(QStringLiteral("textFieldPixelSpacingX")), QStringLiteral("0.3"));
                Type(window->findChild<QLineEdit*>(QStringLiteral("textFieldPixelSpacingY")), QStringLiteral("0.4"));
                Type(window->findChild<QLineEdit*>(QStringLiteral("textFieldSliceThickness")),
                     QStringLiteral("1.25"));
                if (how == 0)
                    window->close();
                else
                    window->findChild<QPushButton*>(QStringLiteral("buttonCancel"))->click();
            });
        EXPECT_FALSE(NSPixelSpacing::applyToSeries(series.get()));
        QTemporaryDir saved;
        WriteAll(*series, saved.path());
        for (const QString& path : FilesIn(saved.path()))
        {
            const std::string dump = Dump(path);
            EXPECT_NE(dump.find("[1.0\\0.5]"), std::string::npos) << dump;
            EXPECT_NE(dump.find("[2.5]"), std::string::npos) << dump;
        }
    }
    EXPECT_EQ(Digest(originals), before);

    auto series = OpenFiles(originals);
    driver.answerModal(
        [&](QWidget* window)
        {
            Type(window->findChild<QLineEdit*>(QStringLiteral("textFieldPixelSpacingX")), QStringLiteral("0.3"));
            Type(window->findChild<QLineEdit*>(QStringLiteral("textFieldPixelSpacingY")), QStringLiteral("0.4"));
            window->findChild<QLineEdit*>(QStringLiteral("textFieldSliceThickness"))->setText(QStringLiteral("1.25"));
            window->findChild<QPushButton*>(QStringLiteral("buttonOK"))->click();
        });
    EXPECT_TRUE(NSPixelSpacing::applyToSeries(series.get()));
    QTemporaryDir saved;
    WriteAll(*series, saved.path());
    const QStringList written = FilesIn(saved.path());
    ASSERT_EQ(written.size(), 3);
    for (const QString& path : written)
    {
        const std::string dump = Dump(path);
        EXPECT_NE(dump.find("(0028,0030) DS [0.400000\\0.300000]"), std::string::npos) << dump;
        EXPECT_NE(dump.find("(0018,0050) DS [1.250000]"), std::string::npos) << dump;
    }
    EXPECT_EQ(driver.unansweredModals, 0);
    CDicomSeries empty;
    EXPECT_FALSE(NSPixelSpacing::applyToSeries(&empty));
    EXPECT_FALSE(NSPixelSpacing::applyToSeries(nullptr));
}

TEST(NSPhysicalDeltaTest, FieldsShowSixDecimalsAndKeepOnlyNumberCharacters)
{
    NSMacTestDriver driver;
    NSPhysicalDelta panel;
    ASSERT_NE(panel.window(), nullptr);
    auto* x = panel.outlet<QLineEdit>("textFieldDeltaX");
    auto* y = panel.outlet<QLineEdit>("textFieldDeltaY");
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->text(), QStringLiteral("0.0"));
    panel.setDeltaX_andY(0, 0);
    EXPECT_EQ(x->text(), QStringLiteral("0.000000"));
    EXPECT_EQ(y->text(), QStringLiteral("0.000000"));
    panel.setDeltaX_andY(0.01, -0.5);
    EXPECT_EQ(y->text(), QStringLiteral("-0.500000"));

    x->setText(QStringLiteral("a1b.2,c+3-d4e"));
    panel.controlTextDidChange(NSNotification(NSControlTextDidChangeNotification, x));
    EXPECT_EQ(x->text(), QStringLiteral("1.2,+3-4"));
    y->setText(QStringLiteral("abc"));
    panel.controlTextDidChange(NSNotification(NSControlTextDidChangeNotification, y));
    EXPECT_EQ(y->text(), QString());
    EXPECT_EQ(NSPhysicalDelta::FilterDeltaText(QStringLiteral("\b9x")), QStringLiteral("\b9"));

    driver.answerModal(
        [&](QWidget*)
        {
            x->setText(QStringLiteral("0.02"));
            y->setText(QStringLiteral("0.03"));
            panel.outlet<QPushButton>("buttonOK")->click();
        });
    EXPECT_EQ(panel.runModal(), 1);
    double dx = 0, dy = 0;
    panel.getDeltaX_andY(dx, dy);
    EXPECT_DOUBLE_EQ(dx, 0.02);
    EXPECT_DOUBLE_EQ(dy, 0.03);
}
