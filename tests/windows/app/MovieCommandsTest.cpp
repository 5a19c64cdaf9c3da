// "View With &External Movie Player..." driven from its command id: the movie as ffprobe and ffmpeg read
// it, the MPEG stream beside pydicom's fragments, the place the user chose, asked again each time, the
// player's failures and what can be done while the movie is written.
#include "CDicomDoc.h"
#include "CDicomSeries.h"
#include "CDlgWaitProgress.h"
#include "CKelmoDicomApp.h"
#include "CMainFrame.h"
#include "CMovieCommands.h"
#include "CWinTestDriver.h"
#include "CommandIds.h"
#include "GuiTestSupport.h"
#include "MCDlgSelectVideoAnnotations.h"
#include "MenuChoice.h"
#include "QtConvert.h"
#include "ShellOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
QString MovieFiles()
{
    return ScriptFiles("tests/windows/app/make_movie_files.py");
}

struct RecordingOpener : IShellOpener
{
    RecordingOpener() { CShellOpen::SetOpener(this); }
    ~RecordingOpener() override { CShellOpen::SetOpener(nullptr); }
    int Open(const CString& path) override
    {
        opened.push_back(ToQString(path));
        return result;
    }
    std::vector<QString> opened;
    int result = SE_OPEN_DONE;
};

QByteArray Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// The maximum bit rate an ASF file's header declares (File Properties object, 100 bytes in).
uint32_t AsfDeclaredBitRate(const QByteArray& file)
{
    static const unsigned char kFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                      0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    const int at = file.indexOf(QByteArray(reinterpret_cast<const char*>(kFileProperties), 16));
    if (at < 0 || at + 104 > file.size()) return 0;
    uint32_t rate = 0;
    std::memcpy(&rate, file.constData() + at + 100, 4);
    return rate;
}

QString WrittenMessage(const QString& path)
{
    return "The movie was written to:\n" + path + "\n\nIt is being opened in the movie player.";
}

// Answers "Video Options": the layers and the bit-rate index given, then OK.
void AnswerVideoOptions(CWinTestDriver& driver, int bitRate, int layers = 0)
{
    driver.AnswerModal(
        [=](CDialog& d)
        {
            auto& dlg = static_cast<MCDlgSelectVideoAnnotations&>(d);
            EXPECT_EQ(dlg.m_nBitRate, 2);
            dlg.m_nBitRate = bitRate;
            std::fill(std::begin(dlg.m_bDrawLayers), std::end(dlg.m_bDrawLayers), layers);
            dlg.UpdateData(FALSE);
            d.SendMessage(WM_COMMAND, IDOK);
        });
}

struct MovieScope
{
    ~MovieScope()
    {
        std::fill(std::begin(g_bDrawVideoLayers), std::end(g_bDrawVideoLayers), 1);
        CMovieCommands::s_fnProgressShown = nullptr;
    }
};

class MovieCommands : public ::testing::Test
{
  protected:
    void Open(const char* folder)
    {
        ASSERT_TRUE(app.InitInstance({FromQString(MovieFiles() + "/" + folder)}));
        ASSERT_TRUE(app.GetDocument()->GetActiveSeries());
    }
    CMainFrame& Frame() { return *app.GetMainFrame(); }
    // Answers the next save question with a file of the test's folder.
    QString Choose(const QString& name)
    {
        const QString path = out.filePath(name);
        driver.fileAnswers.push_back(FromQString(path));
        return path;
    }
    // The folder's entries, hidden ones too: a movie left half-written would show here.
    QStringList Entries() const
    {
        return QDir(out.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    }

    ProfileScope profile;
    MovieScope movies;
    CWinTestDriver driver;
    RecordingOpener opener;
    QTemporaryDir out;
    CKelmoDicomApp app;
};
} // namespace

// Twenty flat frames at a Frame Time of 66.7 ms: WMV2 in ASF at 15 frames a second, all 20 frames at an
// even size, each decoding to its own grey in order, the 16,000,000 bit/s asked declared in the file;
// written where the user chose (proposed under the series file's name, in its folder), then handed to
// the player.
TEST_F(MovieCommands, WritesTheSeriesAsAWmv2MovieAndOpensIt)
{
    if (QStandardPaths::findExecutable("ffprobe").isEmpty()) GTEST_SKIP() << "ffmpeg is not installed";
    Open("grey");
    ASSERT_EQ(app.GetDocument()->GetActiveSeries()->GetFrameCount(), 20u);
    AnswerVideoOptions(driver, 5);
    bool bProgressSeen = false;
    CMovieCommands::s_fnProgressShown = [&](CDlgWaitProgress& progress)
    {
        bProgressSeen = true;
        CString title;
        progress.GetTitle(title);
        EXPECT_EQ(ToQString(title), "Creating Movie File");
        EXPECT_EQ(progress.m_nCount, 20);
        EXPECT_EQ(ToQString(progress.m_strFormat),
                  "Step 1: Create frame %d from %d\r\nAvailable memory: %.2f MB");
        // The views do not paint (and so build no frame bitmaps) while the workers run.
        EXPECT_FALSE(Frame().GetWidget()->updatesEnabled());
        EXPECT_TRUE(progress.GetWidget()->isVisible());
        EXPECT_TRUE(progress.GetWidget()->updatesEnabled());
    };
    ASSERT_TRUE(Frame().IsCommandEnabled(ID_EXTERNAL_MOVIE_PLAYER));
    const QString chosen = Choose("grey movie.wmv");
    EXPECT_TRUE(testsupport::ChooseFromMenu(Frame(), ID_EXTERNAL_MOVIE_PLAYER));
    ASSERT_EQ(driver.fileRequests.size(), 1u);
    EXPECT_FALSE(driver.fileRequests[0].open);
    EXPECT_TRUE(ToQString(driver.fileRequests[0].proposed).endsWith(".wmv"))
        << driver.fileRequests[0].proposed.ToUtf8();
    EXPECT_TRUE(bProgressSeen);
    EXPECT_TRUE(Frame().GetWidget()->updatesEnabled());
    EXPECT_EQ(driver.unansweredModals, 0);

    ASSERT_EQ(opener.opened.size(), 1u);
    const QString movie = opener.opened[0];
    EXPECT_EQ(movie, chosen);
    // The user is told where the movie is and that it is being opened.
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(ToQString(driver.messages[0].text), WrittenMessage(chosen));
    EXPECT_EQ(Entries(), QStringList{"grey movie.wmv"}); // no partial file left beside it
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(movie).constData(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);

    const QString probe = QString::fromUtf8(
        Tool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                         "stream=codec_name,width,height,avg_frame_rate,nb_read_frames:format=format_name",
                         "-of", "default=noprint_wrappers=1", movie}));
    for (const char* line : {"codec_name=wmv2", "width=80", "height=60", "avg_frame_rate=15/1",
                             "nb_read_frames=20", "format_name=asf"})
        EXPECT_TRUE(probe.contains(line)) << line << "\n" << probe.toStdString();

    QFile file(movie);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(AsfDeclaredBitRate(file.readAll()), 16000000u);

    const QByteArray grey =
        Tool("ffmpeg", {"-v", "error", "-i", movie, "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    const int frameBytes = 80 * 60;
    ASSERT_EQ(grey.size(), 20 * frameBytes);
    for (int f = 0; f < 20; ++f)
    {
        double sum = 0;
        for (int i = 0; i < frameBytes; ++i)
            sum += static_cast<unsigned char>(grey[f * frameBytes + i]);
        // Greys 10 apart: each frame is nearest to its own.
        EXPECT_NEAR(sum / frameBytes, 20 + 10 * f, 4.9) << "frame " << f;
    }
}

// Each request asks again for the layers, the bit rate and the place, and writes a new movie there, even
// while the first is still where it was written; each time the user is told where it is.
TEST_F(MovieCommands, EveryRequestAsksAgainAndSaysWhereTheMovieIs)
{
    Open("grey");
    AnswerVideoOptions(driver, 0, 1);
    const QString first = Choose("first.wmv");
    EXPECT_TRUE(testsupport::ChooseFromMenu(Frame(), ID_EXTERNAL_MOVIE_PLAYER));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], first);
    // The layers accepted are offered next time.
    EXPECT_EQ(g_bDrawVideoLayers[0], 1);

    AnswerVideoOptions(driver, 0, 0);
    const QString second = Choose("second.wmv");
    EXPECT_TRUE(testsupport::ChooseFromMenu(Frame(), ID_EXTERNAL_MOVIE_PLAYER));
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_EQ(driver.fileRequests.size(), 2u);
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[1], second);
    EXPECT_TRUE(QFileInfo(first).isFile());
    EXPECT_TRUE(QFileInfo(second).isFile());
    ASSERT_EQ(driver.messages.size(), 2u);
    EXPECT_EQ(ToQString(driver.messages[0].text), WrittenMessage(first));
    EXPECT_EQ(ToQString(driver.messages[1].text), WrittenMessage(second));

    // Cancel at the save question writes and opens nothing.
    AnswerVideoOptions(driver, 0);
    EXPECT_TRUE(testsupport::ChooseFromMenu(Frame(), ID_EXTERNAL_MOVIE_PLAYER));
    EXPECT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(Entries().size(), 2);
    EXPECT_EQ(driver.messages.size(), 2u);
}

// A series of one frame gives no movie: the command is off, and run anyway it writes and opens nothing.
TEST_F(MovieCommands, AOneFrameSeriesWritesNothing)
{
    Open("one");
    EXPECT_FALSE(Frame().IsCommandEnabled(ID_EXTERNAL_MOVIE_PLAYER));
    CMovieCommands::OnExternalMoviePlayer(*app.GetDocument());
    EXPECT_TRUE(opener.opened.empty());
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_TRUE(driver.messages.empty());
}

// An MPEG data set is written as it stands, every fragment, without asking: the bytes are the fragments
// pydicom reads from the file, joined.
TEST_F(MovieCommands, AnMpegDataSetGivesItsWholeStream)
{
    Open("mpeg");
    ASSERT_TRUE(Frame().IsCommandEnabled(ID_EXTERNAL_MOVIE_PLAYER));
    Choose("stream"); // the extension is added
    EXPECT_TRUE(Frame().RunCommand(ID_EXTERNAL_MOVIE_PLAYER));
    EXPECT_EQ(driver.unansweredModals, 0);
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_EQ(opener.opened[0], out.filePath("stream.mpg"));
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(ToQString(driver.messages[0].text), WrittenMessage(out.filePath("stream.mpg")));
    QFile written(opener.opened[0]), joined(MovieFiles() + "/mpeg.joined");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(joined.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_GT(bytes.size(), 4000);
    EXPECT_EQ(bytes, joined.readAll());
}

// A movie the writer cannot set up is reported with its reason; nothing is opened or left behind.
TEST_F(MovieCommands, ASetUpFailureIsReportedAndLeavesNothing)
{
    Open("wide");
    AnswerVideoOptions(driver, 2);
    // A file already at the chosen place stays as it was.
    const QString chosen = Choose("wide.wmv");
    {
        QFile before(chosen);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("kept");
    }
    driver.AnswerModal([](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK); }); // yes, replace it
    EXPECT_TRUE(Frame().RunCommand(ID_EXTERNAL_MOVIE_PLAYER));
    EXPECT_EQ(driver.unansweredModals, 0);
    EXPECT_TRUE(opener.opened.empty());
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_TRUE(ToQString(driver.messages[0].text).startsWith("The movie file could not be created\n\n"))
        << driver.messages[0].text.ToUtf8();
    EXPECT_EQ(Entries(), QStringList{"wide.wmv"});
    QFile after(chosen);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("kept"));
}

// A player that cannot be started is reported with the place of the movie and the shell's reason; the
// movie stays for the next try.
TEST_F(MovieCommands, APlayerFailureSaysWhereTheMovieIs)
{
    Open("mpeg");
    opener.result = SE_ERR_NOASSOC;
    const QString chosen = Choose("m.mpg");
    EXPECT_TRUE(Frame().RunCommand(ID_EXTERNAL_MOVIE_PLAYER));
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(ToQString(driver.messages[0].text),
              "The file is saved in the folder:\n" + chosen +
                  "\n\nThere is no application associated with the given \r\nfile name extension.");
    EXPECT_TRUE(QFileInfo(chosen).isFile());
    EXPECT_TRUE(CMovieCommands::OpenFailureReason(7).IsEmpty());
    EXPECT_EQ(ToQString(CMovieCommands::OpenFailureReason(2)), "The specified file was not found.");
}

// The desktop's own opener, xdg-open, finding no player (its exit 3, as on a desktop without one): the
// user is told where the movie lies and why it did not play.
TEST_F(MovieCommands, ThePlayerXdgOpenCouldNotStartIsReportedWithTheMoviesPlace)
{
    Open("mpeg");
    CShellOpen::SetOpener(nullptr);
    QTemporaryDir bin;
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 3\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ":" + saved);
    const QString chosen = Choose("m.mpg");
    EXPECT_TRUE(Frame().RunCommand(ID_EXTERNAL_MOVIE_PLAYER));
    qputenv("PATH", saved);
    CShellOpen::SetOpener(&opener);
    ASSERT_EQ(driver.messages.size(), 1u);
    EXPECT_EQ(ToQString(driver.messages[0].text),
              "The file is saved in the folder:\n" + chosen +
                  "\n\nThere is no application associated with the given \r\nfile name extension.");
    EXPECT_TRUE(QFileInfo(chosen).isFile());
    EXPECT_TRUE(opener.opened.empty());
}
