// Commands reach the active view, then its document, then the frame, then the application; menus and
// toolbar buttons take their state from the same route.
#include "CDocument.h"
#include "CFrameWnd.h"
#include "CMenu.h"
#include "CView.h"
#include "CWinApp.h"
#include "ICanvas.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <string>

namespace
{

// Records what the framework calls on a view: paints counts the draws, and size holds only the
// latest size reported.
class TestView : public CView
{
  public:
    void OnDraw(ICanvas&) override { ++paints; }
    void OnSize(UINT, int cx, int cy) override { size = CSize(cx, cy); }
    int paints = 0;
    CSize size;
};

// One complete command route whose handlers write their names to a shared log. The handlers
// capture this, so a Route must stay where it was built. Members are destroyed in reverse order,
// so the view goes before the document and frame it was created with.
struct Route
{
    std::string log;
    CWinApp app;
    CDocument doc;
    CFrameWnd frame;
    TestView view;

    Route()
    {
        // Command 1 is handled everywhere, 2 from the document down, 3 by the frame and the application,
        // 4 only by the application; 5 by nobody.
        view.MapCommand(1, [this] { log += "view1 "; });
        doc.MapCommand(1, [this] { log += "doc1 "; });
        doc.MapCommand(2, [this] { log += "doc2 "; });
        frame.MapCommand(2, [this] { log += "frame2 "; });
        frame.MapCommand(3, [this] { log += "frame3 "; });
        app.MapCommand(3, [this] { log += "app3 "; });
        app.MapCommand(4, [this] { log += "app4 "; });
        // The frame comes first because the view is created on its widget; the document enters the
        // route only through the active view.
        frame.CreateFrame(u"Test");
        view.Create(frame.GetWidget(), &doc);
        frame.SetActiveView(&view);
    }
};

} // namespace

TEST(CommandRouting, ActiveViewThenDocumentThenFrameThenApplication)
{
    Route r;
    for (UINT id : {1u, 2u, 3u, 4u, 5u})
        r.frame.SendMessage(WM_COMMAND, id);
    // One entry for each handled command shows that the first handler found ends the route: the
    // document also maps 1 and the frame also maps 2, yet neither ran. Command 5 leaves no entry.
    EXPECT_EQ(r.log, "view1 doc2 frame3 app4 ");
    EXPECT_TRUE(r.frame.IsCommandEnabled(4));
    EXPECT_FALSE(r.frame.IsCommandEnabled(5));

    // Without an active view the document is out of the route too.
    r.log.clear();
    r.frame.SetActiveView(nullptr);
    for (UINT id : {1u, 2u})
        r.frame.SendMessage(WM_COMMAND, id);
    // Command 1 was mapped only by the view and the document, so it now runs nowhere, while 2
    // falls through to the frame.
    EXPECT_EQ(r.log, "frame2 ");
}

TEST(CommandRouting, UpdateHandlersDecideStateAndDisabledCommandsDoNotRun)
{
    Route r;
    bool bOn = false;
    // The handler reads bOn by reference at each query, so flipping the variable changes the
    // command's state without mapping it again.
    r.doc.MapUpdateCommandUI(2,
                             [&](CCmdUI* ui)
                             {
                                 ui->Enable(bOn);
                                 ui->SetCheck(bOn ? 1 : 0);
                             });
    EXPECT_FALSE(r.frame.IsCommandEnabled(2));
    // The document does handle 2, but the update handler is asked first, so the command is refused
    // and the log stays empty.
    EXPECT_FALSE(r.frame.RunCommand(2));
    EXPECT_EQ(r.log, "");
    bOn = true;
    EXPECT_TRUE(r.frame.IsCommandEnabled(2));
    EXPECT_EQ(r.frame.GetCommandCheck(2), 1);
    EXPECT_TRUE(r.frame.RunCommand(2));
    EXPECT_EQ(r.log, "doc2 ");
    // Ranges map a run of ids onto one handler that is told which.
    r.frame.MapCommandRange(100, 110, [&](UINT id) { r.log += std::to_string(id) + " "; });
    EXPECT_TRUE(r.frame.RunCommand(104));
    EXPECT_EQ(r.log, "doc2 104 ");
}

TEST(CommandRouting, MenuBarItemsAndShortcutsRunTheirCommands)
{
    Route r;
    auto menu = std::make_unique<CMenu>();
    menu->CreatePopupMenu();
    auto file = std::make_unique<CMenu>();
    file->CreatePopupMenu();
    file->AppendMenu(MF_STRING, 4, u"&Four\tCtrl+F");
    file->AppendMenu(MF_SEPARATOR);
    file->AppendMenu(MF_STRING, 5, u"&Five");
    // The popup is handed over with its items, so it must be filled before this call; file is
    // empty afterwards.
    menu->AppendPopup(u"&File", std::move(file));
    r.frame.SetMenu(std::move(menu));

    // The text after the tab names the shortcut; of the three entries only the first has one.
    ASSERT_EQ(r.frame.GetAccelerators().size(), 1u);
    EXPECT_EQ(r.frame.GetAccelerators()[0].first, CString(u"Ctrl+F"));
    EXPECT_EQ(r.frame.GetAccelerators()[0].second, 4u);

    QMenuBar* bar = r.frame.GetMainWindow()->menuBar();
    ASSERT_EQ(bar->actions().size(), 1);
    QMenu* fileMenu = bar->actions()[0]->menu();
    ASSERT_NE(fileMenu, nullptr);
    // Stands in for the user opening the menu, the moment at which the items' states are brought
    // up to date. The separator counts as items[1], so command 5 is items[2].
    emit fileMenu->aboutToShow();
    const QList<QAction*> items = fileMenu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_FALSE(items[2]->isEnabled()); // nobody handles 5
    // Qt ignores trigger on a disabled action, so the log entry also confirms that the item was
    // enabled.
    items[0]->trigger();
    EXPECT_EQ(r.log, "app4 ");
}

TEST(CommandRouting, ViewWindowPaintsAndReportsItsSize)
{
    Route r;
    r.frame.GetMainWindow()->setCentralWidget(r.view.GetWidget());
    r.frame.GetMainWindow()->show();
    // Resized after the window is shown, since the main window's layout may size its central
    // widget first.
    r.view.GetWidget()->resize(320, 200);
    EXPECT_EQ(r.view.size, CSize(320, 200));
    // Grabbing renders the widget at once, without waiting for the event loop; showing may have
    // painted it already, hence at least one.
    r.view.GetWidget()->grab();
    EXPECT_GE(r.view.paints, 1);
}
