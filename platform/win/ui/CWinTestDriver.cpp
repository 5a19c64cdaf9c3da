/*
 * Stands in for the platform services and the dialog, menu and timer hooks while it lives, so
 * windows run without a user. Requests are recorded in the public lists, and the answers come from
 * queues or callbacks the test fills beforehand; an empty queue gives a fixed default. Input is
 * built as Qt mouse and key events that are either sent at once or posted for a later pump. The
 * hooks are global, so a second driver alive at the same time would replace the first one's, and
 * the first destructor to run would reset them for both.
 */
#include "CWinTestDriver.h"

#include "CDialog.h"
#include "CFileDialog.h"
#include "CMenu.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace
{
// A negative x asks for the middle and y is then ignored: a widget of 80 by 20 gives (40, 10).
QPoint Centre(QWidget* w, QPoint at)
{
    return at.x() < 0 ? QPoint(w->width() / 2, w->height() / 2) : at;
}

QMouseEvent* Mouse(QEvent::Type type, QWidget* w, QPoint at, Qt::MouseButton button)
{
    const QPointF local = Centre(w, at);
    const QPointF global = w->mapToGlobal(local.toPoint());
    // Qt reports the buttons still down after the event, so a release no longer counts its own
    // button.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    return new QMouseEvent(type, local, global, button, held, Qt::NoModifier);
}
} // namespace

CWinTestDriver::CWinTestDriver()
{
    CWinServices::SetMessageBoxes(this);
    CWinServices::SetColorChooser(this);
    CWinServices::SetFontChooser(this);
    CWinServices::SetClipboard(this);
    CWinServices::SetDesktopMetrics(this);
    CWinServices::SetMemoryStatus(this);
    CWinServices::SetHelpViewer(static_cast<IHelpViewer*>(this));
    CWinServices::SetFileDialogs(this);
    CWinServices::SetProcessStarter(this);
    CFileDialog::SetAnswerHook(
        [this](CFileDialog& dialog) -> INT_PTR
        {
            CString path = dialog.GetPathName();
            const int answer = ChooseFile(nullptr, dialog.m_bOpenFileDialog, dialog.m_strInitialFolder,
                                          dialog.m_strFilter, path);
            // ChooseFile has just appended its request, so back() is the one for this dialog. The
            // preview flag is noted before the answer is looked at, so cancelled dialogs record it
            // too.
            fileRequests.back().preview = dialog.HasPreview();
            if (answer != IDOK) return IDCANCEL;
            dialog.SetPathName(path);
            return IDOK;
        });
    CWnd::SetManualTimers(true);
    CDialog::SetModalHook(
        [this](CDialog& dialog)
        {
            if (m_modalHandlers.empty())
            {
                ++unansweredModals;
                dialog.EndDialog(IDCANCEL);
                return;
            }
            // The handler leaves the queue before it runs, so a modal dialog it opens itself takes
            // the next handler and not the same one again.
            auto handler = std::move(m_modalHandlers.front());
            m_modalHandlers.pop_front();
            handler(dialog);
        });
    CMenu::SetTrackHook(
        [this](CMenu& menu, CPoint at)
        {
            TrackedMenu tracked;
            tracked.at = at;
            // Only the texts of the top-level items are captured; the position i identifies each
            // item.
            for (int i = 0; i < menu.GetMenuItemCount(); ++i)
            {
                CString text;
                menu.GetMenuString(static_cast<UINT>(i), text, 0x400);
                tracked.items.push_back(text);
            }
            menus.push_back(tracked);
            return menuAnswer;
        });
}

CWinTestDriver::~CWinTestDriver()
{
    CWinServices::SetMessageBoxes(nullptr);
    CWinServices::SetColorChooser(nullptr);
    CWinServices::SetFontChooser(nullptr);
    CWinServices::SetClipboard(nullptr);
    CWinServices::SetDesktopMetrics(nullptr);
    CWinServices::SetMemoryStatus(nullptr);
    CWinServices::SetHelpViewer(nullptr);
    CWinServices::SetFileDialogs(nullptr);
    CWinServices::SetProcessStarter(nullptr);
    // The hooks for files, modal dialogs and menus capture this object, so they have to go before
    // it does.
    CFileDialog::SetAnswerHook(nullptr);
    CWnd::SetManualTimers(false);
    CDialog::SetModalHook(nullptr);
    CMenu::SetTrackHook(nullptr);
}

void CWinTestDriver::AnswerModal(std::function<void(CDialog&)> handler)
{
    m_modalHandlers.push_back(std::move(handler));
}

int CWinTestDriver::Show(CWnd*, const CString& text, const CString& caption, UINT type)
{
    messages.push_back({text, caption, type});
    if (messageAnswers.empty()) return IDOK;
    const int answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

int CWinTestDriver::Choose(CWnd*, COLORREF initial, COLORREF custom[16], COLORREF& chosen)
{
    return colorAnswer ? colorAnswer(initial, custom, chosen) : IDCANCEL;
}

int CWinTestDriver::Choose(CWnd*, LOGFONT& font, DWORD flags, int ppi)
{
    // The font is copied into the record before fontAnswer may change it, so the request shows
    // what the caller proposed.
    fontRequests.push_back({font, flags, ppi});
    return fontAnswer ? fontAnswer(font, flags) : IDCANCEL;
}

int CWinTestDriver::ChooseFile(CWnd*, bool open, const CString& initialFolder, const CString& filter,
                               CString& path)
{
    // The path is recorded as the caller proposed it, before an answer overwrites it; on Cancel it
    // stays untouched.
    fileRequests.push_back({open, initialFolder, filter, path});
    if (fileAnswers.empty()) return IDCANCEL;
    path = fileAnswers.front();
    fileAnswers.pop_front();
    return IDOK;
}

int CWinTestDriver::ChooseFolder(CWnd*, const CString& title, CString& folder)
{
    folderRequests.push_back(title);
    if (folderAnswers.empty()) return IDCANCEL;
    folder = folderAnswers.front();
    folderAnswers.pop_front();
    return IDOK;
}

bool CWinTestDriver::Start(const CString& program, const std::vector<CString>& arguments)
{
    // Element 0 of the record is the program and the arguments follow in order.
    std::vector<CString> line{program};
    line.insert(line.end(), arguments.begin(), arguments.end());
    startedProcesses.push_back(line);
    return startResult;
}

bool CWinTestDriver::SetText(const CString& text)
{
    clipboard = text;
    // Plain text replaces the whole clipboard, so the formatted form of an earlier copy must not
    // linger.
    clipboardRtf.clear();
    return true;
}

bool CWinTestDriver::SetRichText(const CString& text, const std::string& rtf)
{
    clipboard = text;
    clipboardRtf = rtf;
    return true;
}

CString CWinTestDriver::GetText()
{
    return clipboard;
}

void CWinTestDriver::Click(QWidget* widget, QPoint at)
{
    // sendEvent does not take ownership of the event, hence the unique_ptr; PostClick hands its
    // events over to Qt's queue instead. The widget has to survive the press, because the release
    // goes to the same pointer.
    std::unique_ptr<QMouseEvent> press(Mouse(QEvent::MouseButtonPress, widget, at, Qt::LeftButton));
    QCoreApplication::sendEvent(widget, press.get());
    std::unique_ptr<QMouseEvent> release(Mouse(QEvent::MouseButtonRelease, widget, at, Qt::LeftButton));
    QCoreApplication::sendEvent(widget, release.get());
}

void CWinTestDriver::RightClick(QWidget* widget, QPoint at)
{
    std::unique_ptr<QMouseEvent> press(Mouse(QEvent::MouseButtonPress, widget, at, Qt::RightButton));
    QCoreApplication::sendEvent(widget, press.get());
    std::unique_ptr<QMouseEvent> release(Mouse(QEvent::MouseButtonRelease, widget, at, Qt::RightButton));
    QCoreApplication::sendEvent(widget, release.get());
}

void CWinTestDriver::TypeText(QWidget* widget, const QString& text)
{
    for (QChar c : text)
    {
        // Qt's key codes for Latin letters are those of the capitals: 'a' is sent as key 0x41 with
        // the text "a". No Shift is reported for capitals either.
        int key = c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

void CWinTestDriver::PressKey(QWidget* widget, int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The bridge in CWnd.cpp tells characters from plain keys by the event's text, so these keys
    // carry the control character a keyboard would give. Other keys go out with empty text and
    // count as plain keys.
    QString text;
    if (qtKey == Qt::Key_Escape)
        text = QString(QChar(0x1B));
    else if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
        text = QStringLiteral("\r");
    else if (qtKey == Qt::Key_Backspace)
        text = QString(QChar(0x08));
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
}

void CWinTestDriver::PostClick(QWidget* widget, QPoint at)
{
    // The queue owns and deletes posted events. The position is worked out now, so a resize before
    // the pump does not move the click.
    QCoreApplication::postEvent(widget, Mouse(QEvent::MouseButtonPress, widget, at, Qt::LeftButton));
    QCoreApplication::postEvent(widget, Mouse(QEvent::MouseButtonRelease, widget, at, Qt::LeftButton));
}

void CWinTestDriver::PostKey(QWidget* widget, int qtKey, const QString& text)
{
    QString t = text;
    // Only Escape gets its text filled in here; for other keys the caller passes the text.
    if (t.isEmpty() && qtKey == Qt::Key_Escape) t = QString(QChar(0x1B));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, qtKey, Qt::NoModifier, t));
    QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, qtKey, Qt::NoModifier, t));
}
