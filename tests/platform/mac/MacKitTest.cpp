// The mac kit: the typed defaults store, keyed archives, text measuring, window controllers from .ui
// files, and modal runs and sessions as nested loops.
#include "BundleUi.h"
#include "MacTestSupport.h"
#include "NSAlert.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSFont.h"
#include "NSKeyedArchiver.h"
#include "NSKeyedUnarchiver.h"
#include "NSMacTestDriver.h"
#include "NSNib.h"
#include "NSPasteboard.h"
#include "NSStringDrawing.h"
#include "NSUserDefaults.h"
#include "NSWindowController.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QTimer>
#include <clocale>
#include <cstring>
#include <sys/stat.h>

namespace
{
// Takes part in archiving without any base class. The two methods must agree on each key and its
// kind, as a key read back as another kind makes the whole decoding fail.
struct Record
{
    NSString name;
    NSInteger number = 0;
    void encodeWithCoder(NSCoder& c) const
    {
        c.encodeObject_forKey(name, QStringLiteral("Name"));
        c.encodeInteger_forKey(number, QStringLiteral("Number"));
    }
    void initWithCoder(NSCoder& c)
    {
        name = c.decodeObjectForKey(QStringLiteral("Name"));
        number = c.decodeIntegerForKey(QStringLiteral("Number"));
    }
};
} // namespace

TEST(NSUserDefaultsTest, KeepsTypesAcrossReloadAndTellsAbsentFromZero)
{
    // Has to stand before the first use of the defaults, since the store's path, checked below,
    // lies under this home.
    MacHomeScope home;
    // A plain new file asks for 0666, and 0666 & ~027 = 0640, the mode checked below. The mask
    // belongs to the whole process, so it is set only around the writes and put back right after
    // them.
    const mode_t old = umask(027);
    {
        NSUserDefaults& d = NSUserDefaults::standardUserDefaults();
        // A stored 0 and a missing key both read as 0 through integerForKey, so only hasKey tells
        // them apart. It must also be written as 0 and not 0.0, which Python's json would load as
        // a float.
        d.setInteger_forKey(0, QStringLiteral("Zero"));
        d.setObject_forKey(QStringLiteral("12"), QStringLiteral("Text"));
        d.setObject_forKey(QJsonArray{1, 0, 1}, QStringLiteral("List"));
        d.setBool_forKey(true, QStringLiteral("Flag"));
        d.setURL_forKey(QUrl::fromLocalFile(QStringLiteral("/data/x")), QStringLiteral("Place"));
        d.setInteger_forKey(5, QStringLiteral("Gone"));
        d.removeObjectForKey(QStringLiteral("Gone"));
    }
    umask(old);
    // Makes the checks below read from the file and not from memory. The store is fetched anew
    // after it, and the earlier reference ended with its block.
    NSUserDefaults::resetStandardUserDefaults();
    NSUserDefaults& d = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(d.path(), home.path() + QStringLiteral("/MendrelTests/Defaults.json"));
    EXPECT_TRUE(d.objectForKey(QStringLiteral("Zero")).isDouble());
    EXPECT_TRUE(d.hasKey(QStringLiteral("Zero")));
    EXPECT_FALSE(d.hasKey(QStringLiteral("Missing")));
    EXPECT_FALSE(d.hasKey(QStringLiteral("Gone")));
    EXPECT_EQ(d.integerForKey(QStringLiteral("Missing")), 0);
    EXPECT_TRUE(d.objectForKey(QStringLiteral("Text")).isString());
    // Reading text as a number converts the result only: the entry "12" is still a string, as the
    // line before shows.
    EXPECT_EQ(d.integerForKey(QStringLiteral("Text")), 12);
    EXPECT_TRUE(d.stringForKey(QStringLiteral("Zero")).isNull()); // a number is no text
    EXPECT_EQ(d.arrayForKey(QStringLiteral("List"))->size(), 3);
    // Gives no array at all for an entry of another type, so a caller can tell that from a stored
    // empty list.
    EXPECT_FALSE(d.arrayForKey(QStringLiteral("Text")).has_value());
    EXPECT_TRUE(d.boolForKey(QStringLiteral("Flag")));
    EXPECT_EQ(d.URLForKey(QStringLiteral("Place")).toLocalFile(), QStringLiteral("/data/x"));
    // The file honours the umask: nothing is opened up to others.
    struct stat st
    {
    };
    ASSERT_EQ(stat(d.path().toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Python reads the same typed values.
    EXPECT_EQ(RunPython("import json,sys; d=json.load(open(sys.argv[1])); "
                        "print(type(d['Zero']).__name__, type(d['Text']).__name__, d['List'], d['Flag'])",
                        d.path()),
              "int str [1, 0, 1] True");
}

TEST(NSUserDefaultsTest, DamagedFileReadsEmptyAndIsRewritten)
{
    MacHomeScope home;
    const QString path = NSUserDefaults::standardPath();
    // The fresh home has no folder for the store yet, and QFile would not make it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    // Closed before the store is first asked for, so the broken text is on disk when it loads.
    f.close();
    NSUserDefaults& d = NSUserDefaults::standardUserDefaults();
    EXPECT_FALSE(d.hasKey(QStringLiteral("A")));
    d.setInteger_forKey(3, QStringLiteral("A"));
    // Without this the 3 could come from memory. Read again from disk, it shows that the write
    // replaced the broken text with a file that parses.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(NSUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("A")), 3);
}

TEST(NSKeyedArchiveTest, DecodesByKnownTypeAndRefusesWrongTypes)
{
    const QJsonValue data =
        NSKeyedArchiver::archivedDataWithRootObject(Record{QStringLiteral("CT \u00B0"), -500});
    const auto back = NSKeyedUnarchiver::unarchiveObjectWithData<Record>(data);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->name, QStringLiteral("CT \u00B0"));
    EXPECT_EQ(back->number, -500);

    // A missing key is fine, a present one of the wrong type is not: {} decodes to an empty name
    // and 0, while {"Name": 5} gives no Record at all, though its number alone would have read as
    // 0.
    struct Case
    {
        QJsonValue data;
        bool decodes;
    } cases[] = {
        {QJsonObject{}, true},                                  // missing keys read as empty and 0
        {QJsonObject{{"Name", 5}}, false},                      // a number where text belongs
        {QJsonObject{{"Number", "7"}}, false},                  // text where a number belongs
        {QJsonObject{{"$class", "Evil"}, {"Name", "x"}}, true}, // class names are not looked at
        {QJsonValue(QStringLiteral("not a record")), false},
        {QJsonArray{1, 2}, false},
    };
    // A failing row is printed inside an object because a QJsonDocument holds an object or an
    // array at its top, and one of the rows is a bare string.
    for (const Case& c : cases)
        EXPECT_EQ(NSKeyedUnarchiver::unarchiveObjectWithData<Record>(c.data).has_value(), c.decodes)
            << QJsonDocument(QJsonObject{{"v", c.data}}).toJson().toStdString();
}

TEST(NSTextMeasureTest, AliasesResolveAndSizesGrowWithThePointSize)
{
    EXPECT_EQ(NSFont::fontWithName_size(QStringLiteral("Geneva"), 12).toQFont().family(),
              QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(NSFont::fontWithName_size(QStringLiteral("Lucida Grande"), 16).toQFont().family(),
              QStringLiteral("DejaVu Sans"));
    const NSSize small =
        NSStringDrawing::sizeWithFont(QStringLiteral("Anonymous"), NSFont::fontWithName_size("Geneva", 10));
    const NSSize large =
        NSStringDrawing::sizeWithFont(QStringLiteral("Anonymous"), NSFont::fontWithName_size("Geneva", 40));
    EXPECT_GT(small.width(), 20);
    // Four times the point size should give about four times the width. Asking for more than three
    // leaves room for rounding and hinting in the real font.
    EXPECT_GT(large.width(), small.width() * 3);

    NSFixedTextMeasurer fixed(0.5, 1.25);
    NSStringDrawing::setMeasurer(&fixed);
    const NSSize two =
        NSStringDrawing::sizeWithFont(QStringLiteral("abcd\nab"), NSFont::fontWithName_size("Geneva", 10));
    // The measurer is a local object set for the whole process, so it must be taken out before it
    // goes.
    NSStringDrawing::setMeasurer(nullptr);
    EXPECT_EQ(two, NSSize(20, 25));
}

TEST(NSApplicationTest, StartUpPutsNumbersBackToTheCLocale)
{
    // A null locale only asks for the current one. Qt's start-up on Unix takes the locale from the
    // environment, and one with a decimal comma would change how printf and strtod treat numbers
    // such as 0.5.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
}

TEST(NSApplicationTest, NestedModalRunsEndInnermostFirstAndSessionsTurnOnce)
{
    QWidget outer, inner, progress;
    NSModalResponse innerCode = 0;
    int sessionTurns = 0;
    // Queued, so that it runs inside the loop of the outer run started below, which blocks until
    // stopModal() at the end of this body.
    QTimer::singleShot(0,
                       [&]
                       {
                           EXPECT_EQ(NSApp->modalWindow(), &outer);
                           // Queued before the inner run blocks. It fires in the inner loop and
                           // ends that run alone, so 7 goes to innerCode and the outer window is
                           // modal again.
                           QTimer::singleShot(0, [&] { NSApp->stopModalWithCode(7); });
                           innerCode = NSApp->runModalForWindow(&inner);
                           EXPECT_EQ(NSApp->modalWindow(), &outer);
                           NSModalSession session = NSApp->beginModalSessionForWindow(&progress);
                           EXPECT_EQ(NSApp->modalWindow(), &progress);
                           // The session is turned by hand and returns after each turn. The count
                           // is raised only after a turn that says continue, so it reaches 3 on
                           // the third turn and the loop ends there.
                           while (NSApp->runModalSession(session) == NSModalResponseContinue &&
                                  ++sessionTurns < 3)
                           {
                           }
                           // The session is now the innermost run, so it takes the 9 and reports
                           // it on its next turn.
                           NSApp->stopModalWithCode(9);
                           EXPECT_EQ(NSApp->runModalSession(session), 9);
                           // Must come before stopModal(), so that the stop meets the outer run
                           // and not the session. Without a code of its own, that stop makes the
                           // outer run return NSModalResponseStop.
                           NSApp->endModalSession(session);
                           NSApp->stopModal();
                       });
    EXPECT_EQ(NSApp->runModalForWindow(&outer), NSModalResponseStop);
    EXPECT_EQ(innerCode, 7);
    EXPECT_EQ(sessionTurns, 3);
    EXPECT_EQ(NSApp->modalWindow(), nullptr);
}

TEST(NSAlertTest, RealButtonsAnswerInOrderAndTheDriverRecordsTheAlert)
{
    NSMacTestDriver driver;
    // Button codes follow the order in which the buttons are added, so the third return stands for
    // "C".
    driver.alertAnswers = {NSAlertThirdButtonReturn};
    NSAlert alert;
    alert.setWindowTitle(QStringLiteral("Pellucor"));
    alert.setMessageText(QStringLiteral("Question"));
    alert.addButtonWithTitle(QStringLiteral("A"));
    alert.addButtonWithTitle(QStringLiteral("B"));
    alert.addButtonWithTitle(QStringLiteral("C"));
    EXPECT_EQ(alert.runModal(), NSAlertThirdButtonReturn);
    ASSERT_EQ(driver.alerts.size(), 1u);
    EXPECT_EQ(driver.alerts[0].title, QStringLiteral("Pellucor"));
    EXPECT_EQ(driver.alerts[0].buttons, QStringList({"A", "B", "C"}));
    // A window nobody answers is aborted and counted.
    QWidget w;
    EXPECT_EQ(NSApp->runModalForWindow(&w), NSModalResponseAbort);
    EXPECT_EQ(driver.unansweredModals, 1);
}

namespace
{
// Counts the calls of the two hooks, so that the test can tell one call from none and from two.
class LabelController : public NSWindowController
{
  public:
    LabelController() : NSWindowController(QStringLiteral("KitProbe")) {}
    int loads = 0;
    int closes = 0;

  protected:
    void windowDidLoad() override { ++loads; }
    void windowWillClose() override { ++closes; }
};

// Has no Q_OBJECT, so its meta-object is that of QLabel. Only a dynamic_cast can show that the
// loader made this class and not a plain label.
class ProbeWidget : public QLabel
{
  public:
    using QLabel::QLabel;
};
} // namespace

TEST(NSWindowControllerTest, LoadsTheNamedUiFromTheBundleOnceAndReportsEachClose)
{
    QTemporaryDir bundle;
    ASSERT_TRUE(InstallBundleUi(bundle, QStringLiteral("KitProbe"), R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>KitProbe</class>
<widget class="QWidget" name="KitProbe">
 <layout class="QVBoxLayout" name="layout">
  <item><widget class="ProbeWidget" name="probe"><property name="text"><string>hello</string></property></widget></item>
  <item><widget class="QPushButton" name="buttonOK"><property name="tag" stdset="0"><number>42</number></property></widget></item>
 </layout>
</widget>
<customwidgets><customwidget><class>ProbeWidget</class><extends>QLabel</extends></customwidget></customwidgets>
</ui>)"));
    // The loader cannot know a class of this test, so it has to be registered before window()
    // builds the widgets.
    NSNib::registerClass(QStringLiteral("ProbeWidget"),
                         [](QWidget* parent) { return new ProbeWidget(parent); });

    LabelController controller;
    // Making the controller loads nothing. The first window() does, and the second must return the
    // same window without calling windowDidLoad() again.
    EXPECT_FALSE(controller.isWindowLoaded());
    ASSERT_NE(controller.window(), nullptr);
    controller.window();
    EXPECT_EQ(controller.loads, 1);
    auto* probe = controller.outlet<QLabel>("probe");
    ASSERT_NE(probe, nullptr);
    EXPECT_NE(dynamic_cast<ProbeWidget*>(probe), nullptr);
    EXPECT_EQ(probe->text(), QStringLiteral("hello"));
    EXPECT_EQ(controller.outlet<QPushButton>("buttonOK")->property("tag").toInt(), 42);
    controller.showWindow();
    controller.close();
    EXPECT_EQ(controller.closes, 1);
    // The window is kept after a close and shown again. Closing it directly must reach the
    // controller just as its own close() did, and once only.
    controller.showWindow();
    controller.window()->close(); // the close box
    EXPECT_EQ(controller.closes, 2);

    // Made while the bundle is still set, but its window is first asked for after the path is
    // cleared. The null shows that the .ui file is looked up then and not in the constructor.
    LabelController missing;
    NSBundle::setMainBundlePath(QString());
    EXPECT_EQ(missing.window(), nullptr);
}

namespace
{
class FullScreenController : public NSWindowController
{
  public:
    FullScreenController() : NSWindowController(QStringLiteral("KitFullScreen")) {}
    QStringList told;

  protected:
    void windowWillChangeFullScreen() override { told << QStringLiteral("will"); }
    void windowDidChangeFullScreen() override { told << QStringLiteral("did"); }
};
} // namespace

TEST(NSWindowControllerTest, FullScreenChangesAreToldAsTheyBeginAndOnceTheyAreDone)
{
    QTemporaryDir bundle;
    ASSERT_TRUE(InstallBundleUi(bundle, QStringLiteral("KitFullScreen"), R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>KitFullScreen</class><widget class="QWidget" name="KitFullScreen"/></ui>)"));
    FullScreenController controller;
    ASSERT_NE(controller.window(), nullptr);
    NSBundle::setMainBundlePath(QString());
    controller.showWindow();

    // The change is announced within this call, while the end of it is told only when the pending
    // events have run. The list is therefore checked before and after sendPendingEvents().
    controller.window()->showFullScreen();
    EXPECT_EQ(controller.told, QStringList{QStringLiteral("will")});
    NSApp->sendPendingEvents();
    EXPECT_EQ(controller.told, (QStringList{QStringLiteral("will"), QStringLiteral("did")}));
    // Other state changes are no full-screen change.
    controller.window()->setWindowState(Qt::WindowFullScreen | Qt::WindowMaximized);
    NSApp->sendPendingEvents();
    // Adding the maximized flag leaves the full-screen flag set, so no hook runs and the list
    // keeps its 2 entries. showNormal() clears that flag and adds one more pair, 2 + 2 = 4.
    EXPECT_EQ(controller.told.size(), 2);
    controller.window()->showNormal();
    NSApp->sendPendingEvents();
    EXPECT_EQ(controller.told.size(), 4);
    EXPECT_EQ(controller.told.back(), QStringLiteral("did"));
    controller.close();
}

TEST(NSMacTestDriverTest, KeysAndWheelReachTheWidget)
{
    QLineEdit edit;
    NSMacTestDriver::pressKey(&edit, Qt::Key_A, QStringLiteral("a"));
    NSMacTestDriver::pressKey(&edit, Qt::Key_B, QStringLiteral("b"));
    NSMacTestDriver::pressKey(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("a"));
    QSpinBox spin;
    spin.setRange(0, 10);
    spin.resize(80, 30);
    // 120 is one notch of a usual wheel, and a spin box moves one step per notch, so two of them
    // take it from 0 to 2.
    NSMacTestDriver::wheel(&spin, 120);
    NSMacTestDriver::wheel(&spin, 120);
    EXPECT_EQ(spin.value(), 2);
}

TEST(MacKit, GeneralPasteboardHoldsPlainText)
{
    NSPasteboard& board = NSPasteboard::generalPasteboard();
    // The clipboard may have been used before, so the count is compared with its value here.
    // Clearing adds one and writing adds one; the reads must add nothing.
    const NSInteger before = board.changeCount();
    board.clearContents();
    EXPECT_TRUE(board.stringForType(NSPasteboardTypeString).isNull());
    EXPECT_TRUE(board.writeObjects({QStringLiteral("1.2.840.10008.1.2")}));
    EXPECT_EQ(board.stringForType(NSPasteboardTypeString), QStringLiteral("1.2.840.10008.1.2"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1.2.840.10008.1.2"));
    // A type that was not written gives a null string, not the text under another name.
    EXPECT_TRUE(board.stringForType(QStringLiteral("public.png")).isNull());
    EXPECT_EQ(board.changeCount(), before + 2);
}
