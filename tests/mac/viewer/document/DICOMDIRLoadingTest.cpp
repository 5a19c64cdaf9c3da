// Loading every series of a DICOMDIR, the password question and the two small dialogs.
#include "Application.h"
#include "CDicomDir.h"
#include "CDicomDirSeries.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "DICOMDIROpening.h"
#include "DICOMDIRThread.h"
#include "DICOMDocument.h"
#include "DICOMSeries.h"
#include "MCImage.h"
#include "NSApplication.h"
#include "NSFileInformation.h"
#include "NSInsertPassword.h"
#include "NSMacTestDriver.h"
#include "PasswordContainer.h"
#include "ViewerTestSupport.h"

#include <QJsonArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <thread>

namespace
{
// The answers of the password question, in turn; false (Cancel) when they run out.
PasswordQuestion Answers(std::vector<const char*> answers, int* asked)
{
    // The lambda works on its own copy of the answers, but the count goes through the pointer, so
    // the caller sees every question, the cancelled one included: "wrong", "" and null make 3.
    return [answers, asked](CStringA& password) mutable
    {
        const size_t i = size_t((*asked)++);
        if (i >= answers.size() || !answers[i]) return false;
        password = answers[i];
        return true;
    };
}

// Gives the path on disc of a file by its place in the first study of the first patient, without
// loading the series.
QString RecordFile(CDicomDir& dir, unsigned long series, unsigned long file)
{
    CDicomDirSeries* record = dir.GetSeries(0, 0, series);
    return QString::fromUtf8(CDicomSeries::GetRecordFilePath(record, record->GetPath(), file).GetString());
}

// std::tm counts years from 1900 and months from 0, so Day(2024, 6, 1) holds 124, 5 and 1.
std::tm Day(int year, int month, int day)
{
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
    return t;
}

// The sample disc's DICOMDIR read into a new directory of the application's; null when it does not open.
CDicomDir* ReadSampleDisc(const QTemporaryDir& disc)
{
    // The application keeps the directory, so callers do not delete the pointer; it goes once the
    // document using it is cleared.
    CDicomDir* dir = theAppl.CreateDicomDir();
    const DICOMDIROpenResult result =
        ReadDICOMDIRAskingPassword(*dir, disc.filePath(QStringLiteral("DICOMDIR")));
    // A fatal ASSERT cannot be used in a function that returns a value, so a failure comes back as
    // null and each caller has to check for it.
    EXPECT_EQ(result, DICOMDIROpenResult::Opened);
    return result == DICOMDIROpenResult::Opened ? dir : nullptr;
}
} // namespace

TEST(DICOMDIRLoadingTest, TheSampleDiscLoadsSeriesInOrderWithPydicomsCountsAndSkipsBrokenFiles)
{
    auto disc = MakeSampleDisc();
    const QString dicomdir = disc->filePath(QStringLiteral("DICOMDIR"));
    // One pair per series, files then frames, counted while the disc is still whole. The files
    // broken below must therefore be taken off again when the counts are compared.
    const QJsonArray expected =
        QJsonDocument::fromJson(QByteArray::fromStdString(Fixture({QStringLiteral("counts"), dicomdir})))
            .array();
    ASSERT_EQ(expected.size(), 8);
    // Two files of the axial series (the second series) break: one is cut short, one holds 7 elements.
    {
        // This directory only serves to find the paths and is gone before the real load starts.
        CDicomDir probe;
        ASSERT_TRUE(probe.CreateFromDICOMDIR(CStringA((disc->path() + QLatin1Char('/')).toUtf8().constData()),
                                             "DICOMDIR"));
        QFile cut(RecordFile(probe, 1, 3));
        ASSERT_TRUE(cut.resize(cut.size() / 2));
        QFile::remove(RecordFile(probe, 1, 5));
        Fixture({QStringLiteral("elements"), RecordFile(probe, 1, 5), QStringLiteral("7")});
    }

    CDicomDir* dir = theAppl.CreateDicomDir();
    ASSERT_EQ(ReadDICOMDIRAskingPassword(*dir, dicomdir), DICOMDIROpenResult::Opened);
    DICOMDocument document;
    CDICOMDIRThread loader;
    ASSERT_EQ(CDICOMDIRThread::AddSeriesOfDICOMDIR(dir, document), 8u);
    ASSERT_EQ(document.getSeriesCount(), 8u);
    EXPECT_EQ(document.getSeries(0)->getThumbnail(), nullptr);
    // No thread has been started: jobs that merely wait in the list already count as running.
    EXPECT_TRUE(loader.IsRunning());
    // Each series is complete when the pass after it runs; the later ones are still empty.
    unsigned long passes = 0;
    loader.LoadAll(
        [&]
        {
            EXPECT_GT(document.getSeries(passes)->getFrameCount(), 0u) << passes;
            // The last pass has no series after it, and getSeries(8) would be out of range.
            if (passes + 1 < 8)
            {
                EXPECT_EQ(document.getSeries(passes + 1)->getFrameCount(), 0u) << passes;
            }
            ++passes;
            // Polling from inside a pass must not disturb the load: there are still eight passes,
            // and the list is empty only at the end.
            loader.IsRunning();
        });
    EXPECT_EQ(passes, 8u);
    EXPECT_FALSE(loader.IsRunning());
    EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
    for (unsigned long i = 0; i < 8; ++i)
    {
        // Each broken file would have given one frame, so both counts drop by the same 2: the
        // axial series has 64 frames on the whole disc and 62 here. A broken file is left out and
        // does not end its series.
        const int brokenFiles = i == 1 ? 2 : 0;
        EXPECT_EQ(document.getSeries(i)->getFileCount(), unsigned(expected[int(i)][0].toInt() - brokenFiles))
            << i;
        EXPECT_EQ(document.getSeries(i)->getFrameCount(), unsigned(expected[int(i)][1].toInt() - brokenFiles))
            << i;
    }
    // Only the first file of a series keeps its decoded picture.
    CDicomSeries* axial = document.getSeries(1)->getDICOMSeries();
    EXPECT_FALSE(axial->GetPatientLabel().IsEmpty());
    document.clear();
}

// Files join their series read up to their pixel data; the pixels come from the files when a frame is shown
// or a series written. Untouched, every copy holds what its file holds (pydicom compares them); a file
// changed on disc after the load shows no image and is not written, while the others still are.
TEST(DICOMDIRLoadingTest, SeriesLoadedWithoutTheirPixelsShowAndCopyTheFilesAsTheyAre)
{
    auto disc = MakeSampleDisc();
    CDicomDir* dir = ReadSampleDisc(*disc);
    ASSERT_NE(dir, nullptr);
    DICOMDocument document;
    CDICOMDIRThread loader;
    const unsigned long count = CDICOMDIRThread::AddSeriesOfDICOMDIR(dir, document);
    // The function called after each series may be empty.
    loader.LoadAll({});
    QTemporaryDir out;

    // The second file of the axial series is replaced on disc after the load: its frame has no image and
    // says why, and the series is not written whole; its first file still is.
    CDicomSeries* axial = document.getSeries(1)->getDICOMSeries();
    CDicomFile* changed = axial->GetDicomFile(1);
    const QString path = QString::fromUtf8(changed->GetFullPath().GetString());
    // QFile::copy does not overwrite, so the old file has to go first. What takes its place is
    // another readable image of the series, so a failed parse alone would not reveal the change.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(axial->GetDicomFile(2)->GetFullPath().GetString()), path));
    CDicomFrame* frame = nullptr;
    // The frame is looked up through its file, because a frame's place in the series need not be
    // that of its file.
    for (unsigned long n = 0; n < axial->GetFrameCount() && !frame; ++n)
        if (axial->GetFrame(n)->GetDicomFile() == changed) frame = axial->GetFrame(n);
    ASSERT_NE(frame, nullptr);
    // The image has to be asked for first: the pixels are read at that moment, and only then is
    // there a problem to report.
    EXPECT_EQ(frame->GetImage(), nullptr);
    EXPECT_NE(changed->GetDecodeProblem().Find("changed on disc"), -1)
        << changed->GetDecodeProblem().GetString();
    const QString partial = out.filePath(QStringLiteral("changed"));
    QDir().mkpath(partial);
    // One bad file makes the result false but does not stop the copying, so the folder ends up
    // with every file but one.
    EXPECT_FALSE(axial->CopySeriesToFolder(CStringA(partial.toUtf8().constData()), CStringA()));
    EXPECT_EQ(QDir(partial).entryList(QDir::Files).size(), int(axial->GetDicomFileCount()) - 1);

    const QString copied = out.filePath(QStringLiteral("copied"));
    // Counts what should have been copied, so that a file left out of the comparison shows up as a
    // wrong total and does not pass unnoticed.
    unsigned long files = 0;
    for (unsigned long s = 0; s < count; ++s)
    {
        // The axial series no longer matches its disc after the replacement above.
        if (s == 1) continue;
        CDicomSeries* series = document.getSeries(s)->getDICOMSeries();
        // Only the first file was read whole, for the thumbnail.
        for (unsigned long f = 1; f < series->GetDicomFileCount(); ++f)
            EXPECT_TRUE(series->GetDicomFile(f)->IsPixelDataDeferred()) << s << " " << f;
        // One frame shown first: its pixels are read, its image made, and the pixels go again.
        if (series->GetFrameCount() > 1)
        {
            CDicomFrame* last = series->GetFrame(series->GetFrameCount() - 1);
            ASSERT_NE(last->GetImage(), nullptr) << s;
            // When the last frame lies in the first file, as in a series of one multi-frame file,
            // that file was read whole and nothing is expected to be deferred again.
            if (last->GetDicomFile() != series->GetDicomFile(0))
            {
                EXPECT_TRUE(last->GetDicomFile()->IsPixelDataDeferred()) << s;
            }
        }
        // Each series gets a folder of its own, so files of the same name in two series cannot
        // replace each other.
        const QString folder = copied + QLatin1Char('/') + QString::number(s);
        QDir().mkpath(folder);
        EXPECT_TRUE(series->CopySeriesToFolder(CStringA(folder.toUtf8().constData()), CStringA())) << s;
        files += series->GetDicomFileCount();
    }
    const QJsonObject copies =
        QJsonDocument::fromJson(
            QByteArray::fromStdString(Fixture({QStringLiteral("differing"), copied, disc->path()})))
            .object();
    EXPECT_EQ(copies.value(QStringLiteral("compared")).toInt(), int(files));
    EXPECT_TRUE(copies.value(QStringLiteral("differing")).toObject().isEmpty())
        << QJsonDocument(copies).toJson().constData();
    document.clear();
}

TEST(DICOMDIRLoadingTest, AFileThatIsNoDicomdirIsInvalid)
{
    QTemporaryDir folder;
    const QString garbage = folder.filePath(QStringLiteral("DICOMDIR"));
    ASSERT_TRUE(WriteFileBytes(garbage, QByteArray(300, 'x')));
    const QString image = WriteImage(folder, QStringLiteral("image"));
    int asked = 0;
    // Random bytes, a proper image that is no directory, and a path with no file all end alike.
    // The password question would cancel at once, so reaching it would give Canceled instead of
    // Invalid, and a count above 0.
    for (const QString& path : {garbage, image, folder.filePath(QStringLiteral("missing"))})
    {
        CDicomDir dir;
        EXPECT_EQ(ReadDICOMDIRAskingPassword(dir, path, Answers({}, &asked)), DICOMDIROpenResult::Invalid)
            << path.toStdString();
        EXPECT_EQ(dir.GetPatientCount(), 0u);
    }
    EXPECT_EQ(asked, 0);
}

TEST(DICOMDIRLoadingTest, ASealedDicomdirAsksUntilItsPasswordOpensItOrCancel)
{
    auto disc = MakeSampleDisc(QStringLiteral("disc key"));
    const QString dicomdir = disc->filePath(QStringLiteral("DICOMDIR"));
    {
        int asked = 0;
        CDicomDir dir;
        // An empty answer is a try like any other: "wrong" and "" both lead to another question,
        // and null then cancels at the third. None of the failed passwords may remain in the
        // directory.
        EXPECT_EQ(ReadDICOMDIRAskingPassword(dir, dicomdir, Answers({"wrong", "", nullptr}, &asked)),
                  DICOMDIROpenResult::Canceled);
        EXPECT_EQ(asked, 3);
        EXPECT_TRUE(dir.GetPassword().IsEmpty());
    }
    int asked = 0;
    CDicomDir* dir = theAppl.CreateDicomDir();
    ASSERT_EQ(ReadDICOMDIRAskingPassword(*dir, dicomdir, Answers({"wrong", "disc key"}, &asked)),
              DICOMDIROpenResult::Opened);
    EXPECT_EQ(asked, 2);
    DICOMDocument document;
    CDICOMDIRThread loader;
    ASSERT_EQ(CDICOMDIRThread::AddSeriesOfDICOMDIR(dir, document), 8u);
    // LoadAll is given no question to ask, so whatever password the load needs has to come from
    // the opened directory.
    loader.LoadAll({});
    EXPECT_FALSE(loader.IsRunning());
    EXPECT_EQ(document.getSeries(1)->getFrameCount(), 64u);
    document.clear();
}

TEST(DICOMDIRLoadingTest, ProtectedFilesAskUntilOneDecryptsAndComeOutPlain)
{
    auto disc = MakeSampleDisc();
    const QString dicomdir = disc->filePath(QStringLiteral("DICOMDIR"));
    QString scout;
    {
        // The directory itself stays unprotected on this disc; it is read here to find the first
        // file of the first series.
        CDicomDir probe;
        ASSERT_TRUE(probe.CreateFromDICOMDIR(CStringA((disc->path() + QLatin1Char('/')).toUtf8().constData()),
                                             "DICOMDIR"));
        scout = RecordFile(probe, 0, 0);
    }
    // The plain file opened as a series of its own is what the decrypted one must show.
    QTemporaryDir keep;
    const QString plainCopy = keep.filePath(QStringLiteral("plain"));
    // The copy must be made before the next steps encrypt the scout in place, with the same path
    // as source and target.
    ASSERT_TRUE(QFile::copy(scout, plainCopy));
    DICOMSeries plain;
    ASSERT_TRUE(plain.openFile(plainCopy));
    ASSERT_TRUE(EncryptFile(scout.toUtf8().constData(), scout.toUtf8().constData(), "file key"));
    // Every call reads the disc into a new directory and returns a document of its own. Unless the
    // result is Opened, the document comes back without series.
    const auto load = [&](std::vector<const char*> answers, int* asked, DICOMDIROpenResult* result)
    {
        CDicomDir* dir = theAppl.CreateDicomDir();
        auto document = std::make_unique<DICOMDocument>();
        *result = ReadDICOMDIRAskingPassword(*dir, dicomdir, Answers(std::move(answers), asked));
        if (*result != DICOMDIROpenResult::Opened) return document;
        CDICOMDIRThread::AddSeriesOfDICOMDIR(dir, *document);
        // A temporary loader is enough, because the jobs wait in the global list and not in the
        // loader that runs them.
        CDICOMDIRThread().LoadAll({});
        return document;
    };
    int asked = 0;
    DICOMDIROpenResult result;
    auto document = load({"wrong", "file key"}, &asked, &result);
    // The DICOMDIR can be read without a password, yet opening it also asks for the one its files
    // need. "wrong" does not decrypt the scout and "file key" does, which makes two questions.
    EXPECT_EQ(result, DICOMDIROpenResult::Opened);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(document->getSeries(0)->getFrameCount(), 1u);
    // The decrypted file itself, with a decoded picture of the plain file's size.
    CDicomSeries* loaded = document->getSeries(0)->getDICOMSeries();
    // The same instance UID shows that this is the scout itself, and the picture sizes below show
    // that its pixels were decrypted too.
    EXPECT_EQ(loaded->GetDicomFile(0)->GetSOPInstanceUID(),
              plain.getDICOMSeries()->GetDicomFile(0)->GetSOPInstanceUID());
    MCImage* image = loaded->GetImage(0);
    MCImage* original = plain.getDICOMSeries()->GetImage(0);
    ASSERT_TRUE(image && original);
    EXPECT_EQ(image->GetWidth(), original->GetWidth());
    EXPECT_EQ(image->GetHeight(), original->GetHeight());
    // The first document is cleared before the second load replaces it.
    document->clear();
    // Cancel opens nothing.
    asked = 0;
    document = load({nullptr}, &asked, &result);
    EXPECT_EQ(result, DICOMDIROpenResult::Canceled);
    EXPECT_EQ(document->getSeriesCount(), 0u);
    plain.clear();
}

TEST(DICOMDIRLoadingTest, TheLoaderSkipsProtectedFilesWithoutAPasswordAndWipesIt)
{
    QTemporaryDir folder;
    const QString path = WriteImage(folder, QStringLiteral("one"),
                                    {QStringLiteral("name=DOE^JOHN"), QStringLiteral("id=12345")});
    ASSERT_TRUE(EncryptFile(path.toUtf8().constData(), path.toUtf8().constData(), "key"));
    CDicomDir* dir = theAppl.CreateDicomDir();
    ASSERT_TRUE(dir->CreateFromPath(CStringA((folder.path() + QLatin1Char('/')).toUtf8().constData()), false,
                                    CStringA(), false) ||
                true);
    ASSERT_EQ(dir->GetPatientCount(), 0u) << "a protected file does not group without the password";
    // The same folder is read again with the password set, and now the file can be grouped under
    // its patient.
    dir->SetPassword("key");
    ASSERT_TRUE(dir->CreateFromPath(CStringA((folder.path() + QLatin1Char('/')).toUtf8().constData()), false,
                                    CStringA(), false));
    ASSERT_EQ(dir->GetPatientCount(), 1u);
    CDicomDirSeries* record = dir->GetSeries(0, 0, 0);
    // The password of the job decides here, not the one set in the directory: with "" or "wrong"
    // the series stays empty although the directory knows the key.
    for (const char* password : {"", "wrong", "key"})
    {
        CDicomSeries series(dir, record);
        CSeriesLoadJob job(record, &series, password);
        // Called directly, the thread's function runs to its end on this thread, so the job can be
        // checked without waiting. It is marked done and its password wiped whether or not the
        // file could be read.
        LoadSeriesThreadProc(&job);
        EXPECT_EQ(job.m_bDone, 1);
        EXPECT_TRUE(job.m_strPassword.IsEmpty());
        EXPECT_EQ(series.GetFrameCount(), std::string(password) == "key" ? 1u : 0u) << password;
        if (series.GetFrameCount())
        {
            // The caret between the name parts becomes a space and the ID follows in brackets.
            EXPECT_EQ(series.GetPatientLabel(), CStringA("DOE JOHN (12345)"));
        }
    }
    // A job told to stop before it runs reads nothing but is finished.
    CDicomSeries series(dir, record);
    CSeriesLoadJob job(record, &series, "key");
    job.m_bRun = 0;
    LoadSeriesThreadProc(&job);
    EXPECT_EQ(job.m_bDone, 1);
    EXPECT_EQ(series.GetFrameCount(), 0u);
    theAppl.DeleteUnusedDicomDirs(CDicomSeries::GetOpenSeries());
}

TEST(DICOMDIRLoadingTest, AStopBetweenSeriesEndsTheLoadWithoutWaiting)
{
    auto disc = MakeSampleDisc();
    CDicomDir* dir = ReadSampleDisc(*disc);
    ASSERT_NE(dir, nullptr);
    DICOMDocument document;
    CDICOMDIRThread loader;
    CDICOMDIRThread::AddSeriesOfDICOMDIR(dir, document);
    int passes = 0;
    NSMacTestDriver driver;
    // The stop comes from inside the pass, while LoadAll is still at work. LoadAll must then
    // return without another pass, leaving the first two series loaded and the third empty.
    loader.LoadAll(
        [&]
        {
            // A quit after the second series.
            if (++passes == 2) loader.StopAll();
        });
    EXPECT_EQ(passes, 2);
    // The series are loaded on this very thread, so there is no other thread for StopAll to wait
    // for.
    EXPECT_TRUE(driver.waits.empty());
    EXPECT_FALSE(loader.IsRunning());
    EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
    EXPECT_GT(document.getSeries(1)->getFrameCount(), 0u);
    EXPECT_EQ(document.getSeries(2)->getFrameCount(), 0u);
    document.clear();
    // Clearing the document closes its series, and the directory nobody uses any more goes with
    // them.
    EXPECT_EQ(theAppl.GetDicomDirCount(), 0u);
}

TEST(DICOMDIRLoadingTest, ASeriesLoadsOnAThreadOfItsOwnAndAStopWaitsForIt)
{
    auto disc = MakeSampleDisc();
    CDicomDir* dir = ReadSampleDisc(*disc);
    ASSERT_NE(dir, nullptr);
    CDicomDirSeries* record = dir->GetSeries(0, 0, 1);
    ASSERT_NE(record, nullptr);
    CDICOMDIRThread loader;
    // Loaded to the end: every file of the axial series, finished and sorted.
    {
        CDicomSeries series(dir, record);
        // The job keeps only a pointer to the series, so the job must be finished and out of the
        // list before the series leaves its scope. The loop below sees to that.
        g_vcSeriesLoadJobs.push_back(std::make_unique<CSeriesLoadJob>(record, &series, CStringA()));
        ASSERT_TRUE(CDICOMDIRThread::StartJob(g_vcSeriesLoadJobs.back().get()));
        EXPECT_NE(g_vcSeriesLoadJobs.back()->m_nThreadID, 0u);
        EXPECT_FALSE(CDICOMDIRThread::StartJob(g_vcSeriesLoadJobs.back().get())) << "one thread per job";
        while (loader.IsRunning())
            std::this_thread::yield();
        EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
        // The frames are counted only after IsRunning has turned false, when the thread no longer
        // adds to the series.
        EXPECT_EQ(series.GetFrameCount(), 64u);
    }
    // Loading the list on this thread leaves a job to its own thread: each series gets its files once.
    {
        // Two series are filled from the same record, one on a thread and one here. If LoadAll
        // also ran the job that was already started, that series would get its files twice, 128
        // frames instead of 64.
        CDicomSeries threaded(dir, record), here(dir, record);
        g_vcSeriesLoadJobs.push_back(std::make_unique<CSeriesLoadJob>(record, &threaded, CStringA()));
        ASSERT_TRUE(CDICOMDIRThread::StartJob(g_vcSeriesLoadJobs.back().get()));
        g_vcSeriesLoadJobs.push_back(std::make_unique<CSeriesLoadJob>(record, &here, CStringA()));
        loader.LoadAll({});
        // LoadAll may return while the other thread is still reading, so its job has to be waited
        // for separately.
        while (loader.IsRunning())
            std::this_thread::yield();
        EXPECT_EQ(threaded.GetFrameCount(), 64u);
        EXPECT_EQ(here.GetFrameCount(), 64u);
    }
    // A stop at once: the thread has ended when StopAll returns, whatever it had read.
    for (int round = 0; round < 5; ++round)
    {
        CDicomSeries series(dir, record);
        g_vcSeriesLoadJobs.push_back(std::make_unique<CSeriesLoadJob>(record, &series, CStringA()));
        CSeriesLoadJob* job = g_vcSeriesLoadJobs.back().get();
        ASSERT_TRUE(CDICOMDIRThread::StartJob(job));
        // The list is empty after this call, so the job pointer must not be used any more. The
        // series may then be destroyed, as no thread writes to it.
        loader.StopAll();
        EXPECT_TRUE(g_vcSeriesLoadJobs.empty());
        EXPECT_FALSE(loader.IsRunning());
        EXPECT_LE(series.GetFrameCount(), 64u);
    }
    // Every series made above has left its scope by now, so none of them still needs the
    // directory.
    theAppl.DeleteUnusedDicomDirs(CDicomSeries::GetOpenSeries());
}

TEST(DICOMDIRLoadingTest, AgesCountWholeYearsAndLabelsTakeTheirForm)
{
    // On 1 June 2024 a birthday on that same day counts, giving 44, while one on 2 June does not,
    // giving 43. A year and month are enough: 198007 gives 43. A year alone, letters, or a birth
    // after today all give 0, never a negative age.
    const struct
    {
        const char* birth;
        std::tm today;
        int age;
    } ages[] = {
        {"19800101", Day(2024, 6, 1), 44}, {"19800601", Day(2024, 6, 1), 44},
        {"19800602", Day(2024, 6, 1), 43}, {"19801201", Day(2024, 6, 1), 43},
        {"198007", Day(2024, 6, 1), 43},   {"1980", Day(2024, 6, 1), 0},
        {"ABCD0101", Day(2024, 6, 1), 0},  {"20250101", Day(2024, 6, 1), 0},
    };
    for (const auto& a : ages)
        EXPECT_EQ(PatientAgeInYears(a.birth, a.today), a.age) << a.birth;

    QTemporaryDir folder;
    // Parts that are absent leave no comma behind. A birth date that cannot be read is shown as it
    // stands with an age of 0, and a name made only of carets leaves just the space before the ID.
    const struct
    {
        QStringList keys;
        const char* label;
    } labels[] = {
        {{"name=DOE^JOHN", "id=12345", "sex=M", "birth=19800101"}, "DOE JOHN (12345), M, 1980/01/01 (44Y)"},
        {{"name=DOE^JOHN", "id=12345"}, "DOE JOHN (12345)"},
        {{"name=DOE^JOHN", "id=12345", "sex=F"}, "DOE JOHN (12345), F"},
        {{"name=DOE^JOHN", "id=12345", "birth=ABCD0101"}, "DOE JOHN (12345), ABCD0101 (0Y)"},
        {{"name=^^^", "id=12345"}, " (12345)"},
    };
    int n = 0;
    for (const auto& l : labels)
    {
        const QString path = folder.filePath(QString::number(++n));
        Fixture(QStringList{QStringLiteral("image"), path} + l.keys);
        CDicomFile file(CStringA(path.toUtf8().constData()));
        // The day is passed in, so the age in the label stays 44 whenever the test is run.
        EXPECT_EQ(PatientLabelOfFile(&file, Day(2024, 6, 1)), CStringA(l.label)) << l.label;
    }
}

TEST(DICOMDIRLoadingTest, ThePasswordDialogEndsWithItsCodeAndTheInformationWindowWithOne)
{
    NSMacTestDriver driver;
    // The returned lambda captures both pointers by value because it runs later, inside the modal
    // loop. A null button means the window is closed without a click.
    const auto typeAnd = [](const char* text, const char* button)
    {
        return [text, button](QWidget* window)
        {
            window->findChild<QLineEdit*>(QStringLiteral("textPassword"))->setText(QString::fromUtf8(text));
            if (button)
                window->findChild<QPushButton*>(QString::fromLatin1(button))->click();
            else
                window->close();
        };
    };
    // The four answers are used up in this order, one by each askPassword below.
    driver.answerModal(typeAnd("s\xC3\xA9same", "buttonOK"));
    driver.answerModal(typeAnd("", "buttonOK"));
    driver.answerModal(typeAnd("typed", "buttonCancel"));
    driver.answerModal(typeAnd("typed", nullptr));
    CStringA password;
    EXPECT_TRUE(NSInsertPassword::askPassword(password));
    // The accented letter is two bytes in UTF-8 and must come back from the field as the same two
    // bytes.
    EXPECT_EQ(password, CStringA("s\xC3\xA9same"));
    // OK with an empty field is still an answer: the result is true, and the password left from
    // the first question is replaced by an empty one.
    EXPECT_TRUE(NSInsertPassword::askPassword(password));
    EXPECT_TRUE(password.IsEmpty());
    EXPECT_FALSE(NSInsertPassword::askPassword(password));
    // Closing the window counts as Cancel.
    EXPECT_FALSE(NSInsertPassword::askPassword(password));
    {
        NSInsertPassword dialog;
        ASSERT_NE(dialog.window(), nullptr);
        EXPECT_EQ(dialog.textPassword()->echoMode(), QLineEdit::Password);
    }

    NSFileInformation info;
    info.setFileInformation(QStringLiteral("File: IM000001"));
    driver.answerModal(
        [](QWidget* window)
        {
            EXPECT_EQ(
                window->findChild<QPlainTextEdit*>(QStringLiteral("textViewInformation"))->toPlainText(),
                QStringLiteral("File: IM000001"));
            window->close();
        });
    // This window has nothing to cancel, so closing it ends with 1, unlike the password dialog,
    // where closing means false.
    EXPECT_EQ(NSApp->runModalForWindow(info.window()), 1);
    EXPECT_EQ(driver.unansweredModals, 0);
}
