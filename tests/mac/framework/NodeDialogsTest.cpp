// The DICOM node dialogs against the node validator and a real storescp, and the study status dialog;
// OK and Echo follow the validator, and every close box answers 0.
#include "DicomNetSettings.h"
#include "NSEditDicomSCP.h"
#include "NSInsertDicomSCP.h"
#include "NSMacTestDriver.h"
#include "NSSetStudyStatus.h"
#include "NSTextField.h"
#include "NetTestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// Makes one TCP connect to the loopback address and reports whether something accepted it. The
// socket is closed again either way, so the echo test can call this over and over while it waits
// for storescp to open its port.
bool Listening(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Address and port go into the structure in network byte order, hence htonl and htons; the
    // cast narrows the port to the 16 bits of the field.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// Types into a field the way a user would. ASSERT_NE returns from this helper alone, not from the
// test that called it: a missing field is recorded as a failure and skipped, and the test goes on
// with its next step.
void Type(NSTextField* field, const QString& text)
{
    ASSERT_NE(field, nullptr);
    field->typeStringValue(text);
}

// Returns the state of OK after checking that Echo has the same one, so each place that asks about
// OK tests both buttons. The check is an EXPECT, which lets the caller still get its answer when
// the two differ.
bool Enabled(NSDicomNodePanel& panel)
{
    const bool ok = panel.buttonOKControl()->isEnabled();
    EXPECT_EQ(panel.buttonEchoControl()->isEnabled(), ok);
    return ok;
}
} // namespace

// One panel takes the whole table of entries in turn, so the buttons must go off again after a
// valid entry as well as come on. They are read after the third field is typed, because the states
// in between mix the old row with the new one.
TEST(NodeDialogsTest, OkAndEchoFollowTheValidator)
{
    // A refused row spoils one field and leaves the other two valid, so a failure points at one
    // rule. The valid rows sit on the limits: 16 characters of title and port 65535 pass, while 17
    // characters and the ports 0 and 70000 do not.
    const struct
    {
        const char *title, *address, *port;
        bool valid;
    } cases[] = {
        {"PACS", "10.0.0.1", "104", true},
        {"ABCDEFGHIJKLMNOP", "192.168.1.20", "65535", true},
        {"ABCDEFGHIJKLMNOPQ", "10.0.0.1", "104", false}, // 17 characters
        {"PA\\CS", "10.0.0.1", "104", false},
        {"    ", "10.0.0.1", "104", false},
        {"", "10.0.0.1", "104", false},
        {"PACS", "10.0.0", "104", false},
        {"PACS", "pacs.example", "104", false},
        {"PACS", "", "104", false},
        {"PACS", "10.0.0.1", "70000", false},
        {"PACS", "10.0.0.1", "0", false},
        {"PACS", "10.0.0.1", "", false},
        {"PACS", "10.0.0.1", "104abc", false},
    };
    NSInsertDicomSCP panel;
    ASSERT_NE(panel.window(), nullptr);
    EXPECT_FALSE(Enabled(panel)); // empty at first, Echo too
    for (const auto& c : cases)
    {
        Type(panel.textAETitle(), QString::fromLatin1(c.title));
        Type(panel.textIPAddress(), QString::fromLatin1(c.address));
        Type(panel.textPort(), QString::fromLatin1(c.port));
        EXPECT_EQ(Enabled(panel), c.valid) << c.title << " " << c.address << " " << c.port;
    }

    // A refused entry cannot be confirmed; the close box answers 0.
    NSMacTestDriver driver;
    NSInsertDicomSCP refused;
    bool stayedOpen = false;
    // The answer has to be registered before runModal, which does not return until the dialog has
    // ended. The lambda works on the open dialog and captures by reference, so the panel and the
    // flag must outlive the run.
    driver.answerModal(
        [&](QWidget* window)
        {
            Type(refused.textAETitle(), QStringLiteral("ABCDEFGHIJKLMNOPQ"));
            Type(refused.textIPAddress(), QStringLiteral("10.0.0.1"));
            Type(refused.textPort(), QStringLiteral("104"));
            NSMacTestDriver::click(refused.buttonOKControl());
            // The click goes to a button the 17-character title has disabled, which says nothing
            // about the handler behind it. The direct call checks that the handler refuses the
            // entry too.
            refused.buttonOK(); // even when called directly
            // Visibility is read before close(), since afterwards the window would be gone whether
            // or not OK had ended the dialog.
            stayedOpen = window->isVisible();
            window->close();
        });
    EXPECT_EQ(refused.runModal(), 0);
    EXPECT_TRUE(stayedOpen);

    NSInsertDicomSCP accepted;
    driver.answerModal(
        [&](QWidget*)
        {
            Type(accepted.textAETitle(), QStringLiteral("PACS"));
            Type(accepted.textIPAddress(), QStringLiteral("10.0.0.1"));
            Type(accepted.textPort(), QStringLiteral("104"));
            NSMacTestDriver::click(accepted.buttonOKControl());
        });
    // The counterpart of the refused run: the same click on a valid entry ends the dialog with 1,
    // and the getters give the typed values after the window is done, the port as a number.
    EXPECT_EQ(accepted.runModal(), 1);
    EXPECT_EQ(accepted.aeTitle(), QStringLiteral("PACS"));
    EXPECT_EQ(accepted.ipAddress(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(accepted.port(), 104);
}

// Both dialogs say where the address is typed that it must be a dotted IPv4 address, and tell why an
// entry is refused as it is typed: a host name is refused at entry, not at the first echo.
TEST(NodeDialogsTest, TheAddressFieldSaysItTakesIPv4OnlyAndARefusalSaysWhy)
{
    NSInsertDicomSCP insert;
    NSEditDicomSCP edit;
    // Both dialogs are driven through their common base class, so they have to meet the same
    // texts. The casts give the braced list a single element type.
    for (NSDicomNodePanel* panel :
         {static_cast<NSDicomNodePanel*>(&insert), static_cast<NSDicomNodePanel*>(&edit)})
    {
        ASSERT_NE(panel->window(), nullptr);
        EXPECT_TRUE(panel->textIPAddress()->toolTip().contains(QStringLiteral("dotted IPv4 address")));
        EXPECT_TRUE(panel->textIPAddress()->toolTip().contains(QStringLiteral("localhost")));
        ASSERT_NE(panel->labelEntryProblem(), nullptr);
        const struct
        {
            const char *title, *address, *port, *problem;
        } cases[] = {
            {"", "", "", ""},
            {"PACS", "localhost", "104", "The IP address must be a dotted IPv4 address"},
            {"PACS", "10.0.0.01", "104", "The IP address must be a dotted IPv4 address"},
            {"PA\\CS", "localhost", "104", "The AE title must be"},
            {"PACS", "10.0.0.1", "70000", "The port must be a whole number from 1 to 65535"},
            {"PACS", "10.0.0.1", "104", ""},
        };
        for (const auto& c : cases)
        {
            Type(panel->textAETitle(), QString::fromLatin1(c.title));
            Type(panel->textIPAddress(), QString::fromLatin1(c.address));
            Type(panel->textPort(), QString::fromLatin1(c.port));
            const QString shown = panel->labelEntryProblem()->text();
            // Compares the first character with the terminator, which is a test for the empty
            // string, not for a null pointer.
            if (*c.problem == 0)
            {
                EXPECT_TRUE(shown.isEmpty()) << c.address << ": " << shown.toStdString();
            }
            else
            {
                EXPECT_TRUE(shown.startsWith(QString::fromLatin1(c.problem)))
                    << c.address << ": " << shown.toStdString();
                // Checked just for rows with a message. A blank label does not mean that OK is on:
                // the untouched, empty entry of the first row shows no problem, yet it cannot be
                // confirmed.
                EXPECT_FALSE(Enabled(*panel));
            }
        }
        panel->close();
    }
}

TEST(NodeDialogsTest, EditKeepsTheStoredNodeUnlessConfirmed)
{
    NSMacTestDriver driver;
    for (int ending = 0; ending < 3; ++ending) // OK, Cancel, the close box
    {
        NSEditDicomSCP panel;
        // The stored node is handed over before the dialog runs, and the lambda then finds it in
        // the three fields, with the port 11112 turned into text.
        panel.insertServer_withIP_andPort(QStringLiteral("ARCHIVE"), QStringLiteral("10.1.2.3"), 11112);
        driver.answerModal(
            [&](QWidget* window)
            {
                EXPECT_EQ(panel.textAETitle()->stringValue(), QStringLiteral("ARCHIVE"));
                EXPECT_EQ(panel.textIPAddress()->stringValue(), QStringLiteral("10.1.2.3"));
                EXPECT_EQ(panel.textPort()->stringValue(), QStringLiteral("11112"));
                EXPECT_TRUE(Enabled(panel));
                // The port field takes whole numbers only.
                EXPECT_FALSE(panel.textPort()->typeStringValue(QStringLiteral("104.5")));
                // The new values are typed for each of the three endings, so that Cancel and the
                // close box have something to throw away.
                Type(panel.textAETitle(), QStringLiteral("NEWPACS"));
                Type(panel.textIPAddress(), QStringLiteral("10.9.9.9"));
                Type(panel.textPort(), QStringLiteral("4242"));
                if (ending == 0) NSMacTestDriver::click(panel.buttonOKControl());
                if (ending == 1) NSMacTestDriver::click(panel.outlet<QPushButton>("buttonCancel"));
                if (ending == 2) window->close();
            });
        EXPECT_EQ(panel.runModal(), ending == 0 ? 1 : 0);
        EXPECT_EQ(panel.strAETitle, ending == 0 ? QStringLiteral("NEWPACS") : QStringLiteral("ARCHIVE"));
        EXPECT_EQ(panel.strIPAddress, ending == 0 ? QStringLiteral("10.9.9.9") : QStringLiteral("10.1.2.3"));
        EXPECT_EQ(panel.nPort, ending == 0 ? 4242 : 11112);
    }
    // A stored node the validator refuses opens with OK and Echo off.
    NSEditDicomSCP stale;
    // The address has three parts instead of four. Preset values go through the same validation as
    // typed ones, so nobody has to touch a field before the buttons go off.
    stale.insertServer_withIP_andPort(QStringLiteral("OLD"), QStringLiteral("10.0.0"), 104);
    ASSERT_NE(stale.window(), nullptr);
    EXPECT_FALSE(Enabled(stale));
}

TEST(NodeDialogsTest, EchoReportsStorescpAndAClosedPortInASheet)
{
    // storescp comes from DCMTK and may not be installed; the test is then skipped rather than
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("storescp")).isEmpty()) GTEST_SKIP() << "no storescp";
    QTemporaryDir logs;
    // The temporary directory serves twice, as log folder here and through -od as the place where
    // storescp puts received files. It is deleted with its content when the test ends.
    DNL_SetLogFolder(CStringA(logs.path().toUtf8().constData()));
    DNL_SetAETitle("QMNODES");
    const int port = nettest::FreePort();
    QProcess scp;
    scp.start(QStringLiteral("storescp"), {QStringLiteral("-aet"), QStringLiteral("STORESCP"),
                                           QStringLiteral("-od"), logs.path(), QString::number(port)});
    ASSERT_TRUE(scp.waitForStarted(10000));
    // A started process does not yet have its port open, so the port is polled: 250 tries with 20
    // ms between them, about 5 seconds at most. The assertion after the loop tells a late start
    // from none at all.
    for (int i = 0; i < 250 && !Listening(port); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(Listening(port));
    // Picked while storescp already holds its own port. Nothing in this test listens on this one,
    // so the second echo has to fail.
    const int closed = nettest::FreePort();

    NSMacTestDriver driver;
    NSInsertDicomSCP panel;
    // Remembers the dialog's window, which the lambda alone receives, so that it can be compared
    // with the parent of the alerts after the run.
    QWidget* dialog = nullptr;
    bool openAfter = false;
    driver.answerModal(
        [&](QWidget* window)
        {
            dialog = window;
            Type(panel.textAETitle(), QStringLiteral("STORESCP"));
            Type(panel.textIPAddress(), QStringLiteral("127.0.0.1"));
            Type(panel.textPort(), QString::number(port));
            NSMacTestDriver::click(panel.buttonEchoControl());
            Type(panel.textPort(), QString::number(closed));
            NSMacTestDriver::click(panel.buttonEchoControl());
            // An echo, successful or not, must leave the dialog open. This is read before Cancel
            // ends it.
            openAfter = window->isVisible();
            NSMacTestDriver::click(panel.outlet<QPushButton>("buttonCancel"));
        });
    EXPECT_EQ(panel.runModal(), 0);
    // The server is stopped before the assertions, because the ASSERT_EQ below would leave the
    // test at once when it fails.
    scp.terminate();
    scp.waitForFinished(5000);
    EXPECT_TRUE(openAfter);
    // An assertion rather than an expectation, since both alerts are indexed below. Their order is
    // that of the clicks: the listening port first, then the closed one.
    ASSERT_EQ(driver.alerts.size(), 2u);
    EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("Successful C-ECHO request"));
    EXPECT_EQ(driver.alerts[0].informativeText,
              QStringLiteral("AE Title: STORESCP\nIP: 127.0.0.1\nPort: %1").arg(port));
    // The alert has to hang on the dialog as a sheet and not stand as a window of its own.
    EXPECT_EQ(driver.alerts[0].sheetParent, dialog);
    EXPECT_EQ(driver.alerts[1].messageText, QStringLiteral("Failed C-ECHO request"));
    // The failure says why below the node's lines.
    EXPECT_TRUE(driver.alerts[1].informativeText.startsWith(
        QStringLiteral("AE Title: STORESCP\nIP: 127.0.0.1\nPort: %1\n\n").arg(closed)))
        << driver.alerts[1].informativeText.toStdString();
    EXPECT_TRUE(driver.alerts[1].informativeText.contains(QStringLiteral("the connection was refused")))
        << driver.alerts[1].informativeText.toStdString();
    EXPECT_EQ(driver.alerts[1].sheetParent, dialog);
}

TEST(NodeDialogsTest, StudyStatusShowsTheValueAndOnlyOkAnswersOne)
{
    NSMacTestDriver driver;
    // Looks a button up by name at the moment of use, as the buttons are not to be had before the
    // window is loaded.
    const auto radio = [](NSSetStudyStatus& panel, const char* name)
    { return panel.outlet<QRadioButton>(name); };
    {
        NSSetStudyStatus panel;
        // Selections count from 0, so 1 stands for radioButton2. The panel must remember the value
        // until its buttons exist.
        panel.setSelection(1); // before the window loads
        driver.answerModal(
            [&](QWidget*)
            {
                EXPECT_FALSE(radio(panel, "radioButton1")->isChecked());
                EXPECT_TRUE(radio(panel, "radioButton2")->isChecked());
                panel.setSelection(7); // no status: the buttons stay
                EXPECT_TRUE(radio(panel, "radioButton2")->isChecked());
                NSMacTestDriver::click(radio(panel, "radioButton1"));
                EXPECT_TRUE(radio(panel, "radioButton1")->isChecked());
                EXPECT_FALSE(radio(panel, "radioButton2")->isChecked());
                NSMacTestDriver::click(panel.outlet<QPushButton>("buttonOK"));
            });
        EXPECT_EQ(panel.runModal(), 1);
        // Read after the run: radioButton1 was clicked last, which gives 0, not the 1 set at the
        // start.
        EXPECT_EQ(panel.getSelection(), 0);
        panel.close(); // the caller closes the window after reading: no second answer
    }
    for (int ending = 0; ending < 2; ++ending) // Cancel, the close box
    {
        NSSetStudyStatus panel;
        panel.setSelection(0);
        driver.answerModal(
            [&](QWidget* window)
            {
                // Changes the choice before leaving, so that the answer 0 is also shown for a
                // panel with an edited value.
                NSMacTestDriver::click(radio(panel, "radioButton2"));
                if (ending == 0)
                    NSMacTestDriver::click(panel.outlet<QPushButton>("buttonCancel"));
                else
                    window->close();
            });
        EXPECT_EQ(panel.runModal(), 0);
    }
    // Covers the three runs above: no dialog came up that the test had not prepared an answer for.
    EXPECT_EQ(driver.unansweredModals, 0);
}

TEST(NodeDialogsTest, TheTLSCheckBoxIsPresetCopiedByOkOnlyAndHiddenForPrinters)
{
    NSMacTestDriver driver;
    for (const bool confirm : {true, false})
    {
        NSEditDicomSCP panel;
        panel.insertServer_withIP_andPort(QStringLiteral("ARCHIVE"), QStringLiteral("10.1.2.3"), 11112);
        // Set before the run, this presets the check box. The value true matters, because
        // unchecking the box then makes OK and Cancel end differently.
        panel.bTLS = true;
        driver.answerModal(
            [&](QWidget*)
            {
                ASSERT_NE(panel.checkTLS(), nullptr);
                EXPECT_TRUE(panel.checkTLS()->isChecked());
                EXPECT_TRUE(panel.useTLS());
                panel.checkTLS()->setChecked(false);
                NSMacTestDriver::click(confirm ? panel.buttonOKControl()
                                               : panel.outlet<QPushButton>("buttonCancel"));
            });
        EXPECT_EQ(panel.runModal(), confirm ? 1 : 0);
        // OK copies the unchecked box, so bTLS becomes false; Cancel leaves the true set above.
        // That makes the expected value the opposite of confirm.
        EXPECT_EQ(panel.bTLS, !confirm);
    }
    // A list without TLS flags (the printers) hides the box, and a checked box never counts there.
    NSInsertDicomSCP printer;
    // Both calls come before the window loads. Not offering TLS outweighs the request to use it,
    // so the true passed next has no effect on useTLS().
    printer.setOffersTLS(false);
    printer.setUseTLS(true);
    ASSERT_NE(printer.window(), nullptr);
    EXPECT_TRUE(printer.checkTLS()->isHidden());
    // Even a box checked by code does not count, so useTLS() has to look at the offer and not just
    // at the box.
    printer.checkTLS()->setChecked(true);
    EXPECT_FALSE(printer.useTLS());
    // A panel with no TLS calls shows the box, unchecked.
    NSInsertDicomSCP node;
    ASSERT_NE(node.window(), nullptr);
    EXPECT_FALSE(node.checkTLS()->isHidden());
    EXPECT_FALSE(node.useTLS());
}
