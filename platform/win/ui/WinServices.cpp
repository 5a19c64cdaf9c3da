/*
 * Puts the real Qt services behind the small interfaces that windows use for message boxes,
 * choosers, clipboard, screen, memory, help pages, file dialogs and starting programs. A caller
 * asks CWinServices for a service and gets the object in that service's slot, or the Qt one while
 * the slot is null. The dialog classes translate Win32 flags and structures to Qt, run the dialog
 * modally and translate the answer back. When a chooser is cancelled it returns IDCANCEL and
 * leaves the caller's result as it was, apart from the custom colours.
 */
#include "WinServices.h"

#include "CFont.h"
#include "CFontDialog.h"
#include "CWinApp.h"
#include "CWnd.h"
#include "QtConvert.h"

#include <QClipboard>
#include <QMimeData>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFontDialog>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QProcess>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>

namespace
{
// Splits the Win32 type into two independent fields: bits 4 to 7 pick the icon and bits 0 to 3 the
// buttons. MB_YESNO | MB_ICONQUESTION is 0x24, so 0x20 reaches the first switch and 0x4 the
// second. Higher bits take no part in either.
class QtMessageBoxes : public IMessageBoxes
{
  public:
    int Show(CWnd* owner, const CString& text, const CString& caption, UINT type) override
    {
        // A null owner gives a box without a parent, so a message can be shown before any window
        // exists.
        QMessageBox box(owner ? owner->GetWidget() : nullptr);
        box.setWindowTitle(ToQString(caption));
        box.setText(ToQString(text));
        switch (type & 0xF0)
        {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        switch (type & 0xF)
        {
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MB_YESNOCANCEL:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        // Button sets not listed above come out as a single OK button, so the box can still be
        // answered.
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        }
        switch (box.exec())
        {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        // Cancel ends here. The ids must be translated because Qt's button values differ from the
        // Win32 ones callers compare with.
        default:
            return IDCANCEL;
        }
    }
};

// A COLORREF keeps red in its low byte (0x0000FF is pure red) while Qt's packed form keeps blue
// there, so the colour goes over channel by channel and not as a raw number.
QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The way back from ToQColor; a COLORREF has no room for alpha, so that is dropped.
COLORREF FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

class QtColorChooser : public IColorChooser
{
  public:
    int Choose(CWnd* owner, COLORREF initial, COLORREF custom[16], COLORREF& chosen) override
    {
        // Qt keeps the custom colours for the class, not for one dialog, so they are loaded before
        // the dialog is built and read back after it closes. Both bounds matter: 16 is the size of
        // the caller's array and customCount() that of Qt's table.
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, ToQColor(custom[i]));
        QColorDialog dialog(ToQColor(initial), owner ? owner->GetWidget() : nullptr);
        const int result = dialog.exec();
        // The custom colours are kept whatever the result, as the system dialog does.
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
            custom[i] = FromQColor(QColorDialog::customColor(i));
        // By now the caller's custom colours are already updated; only chosen stays untouched on
        // cancel.
        if (result != QDialog::Accepted) return IDCANCEL;
        chosen = FromQColor(dialog.selectedColor());
        return IDOK;
    }
};

class QtFontChooser : public IFontChooser
{
  public:
    // Converts LOGFONT pixel heights to the points Qt's dialog works in, and back. At 96 pixels
    // per inch a height of -16 becomes 16 * 72 / 96 = 12 points, and 12 points returns as -int(16
    // + 0.5) = -16.
    int Choose(CWnd* owner, LOGFONT& font, DWORD flags, int pixelsPerInch) override
    {
        // The resolution is a divisor further down, so zero or a negative value is replaced by 96.
        const int ppi = pixelsPerInch > 0 ? pixelsPerInch : 96;
        QFont initial;
        if (flags & CF_INITTOLOGFONTSTRUCT)
        {
            // The name is read up to its terminating zero, so a caller that sets
            // CF_INITTOLOGFONTSTRUCT must pass a terminated face name.
            initial.setFamily(QString::fromUtf16(font.lfFaceName));
            // The sign only tells character height from cell height; both are taken as a plain
            // size here. Zero asks for a default height, so Qt's own size is then kept.
            const int height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
            if (height > 0) initial.setPointSizeF(height * 72.0 / ppi);
            // Weight 0 means no preference and leaves Qt's default. Others are held to 1 to 1000,
            // the range Qt accepts, on the same scale as LOGFONT (400 normal, 700 bold).
            if (font.lfWeight > 0) initial.setWeight(QFont::Weight(qBound(1, font.lfWeight, 1000)));
            initial.setItalic(font.lfItalic != 0);
            initial.setUnderline(font.lfUnderline != 0);
            initial.setStrikeOut(font.lfStrikeOut != 0);
        }
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, owner ? owner->GetWidget() : nullptr);
        if (!ok) return IDCANCEL;
        // Negative by the GDI convention for a character height; the added 0.5 rounds to the
        // nearest pixel instead of cutting down.
        font.lfHeight = -int(chosen.pointSizeF() * ppi / 72.0 + 0.5);
        font.lfWeight = int(chosen.weight());
        font.lfItalic = chosen.italic() ? 1 : 0;
        // Qt's dialog offers underline and strike-out whatever the flags, so a choice made there
        // is dropped unless the caller asked for effects.
        if (flags & CF_EFFECTS)
        {
            font.lfUnderline = chosen.underline() ? 1 : 0;
            font.lfStrikeOut = chosen.strikeOut() ? 1 : 0;
        }
        // Cut to one unit less than the array, which leaves room for the terminator. The copy
        // below has no bound of its own and relies on this.
        const std::u16string face = chosen.family().left(LF_FACESIZE - 1).toStdU16String();
        // Clearing the whole array first terminates the new name and removes the tail of a longer
        // old one.
        std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
        std::copy(face.begin(), face.end(), font.lfFaceName);
        return IDOK;
    }
};

class QtClipboard : public IClipboard
{
  public:
    // False means there is no clipboard object, as before the Qt application exists.
    bool SetText(const CString& text) override
    {
        if (!QGuiApplication::clipboard()) return false;
        QGuiApplication::clipboard()->setText(ToQString(text));
        return true;
    }
    CString GetText() override
    {
        // An empty result stands both for no clipboard and for a clipboard without text.
        return QGuiApplication::clipboard() ? FromQString(QGuiApplication::clipboard()->text()) : CString();
    }
    bool SetRichText(const CString& text, const std::string& rtf) override
    {
        if (!QGuiApplication::clipboard()) return false;
        // All formats go into one QMimeData because each call that sets the clipboard replaces
        // what was there. The plain text serves programs that do not read RTF.
        auto* data = new QMimeData;
        data->setText(ToQString(text));
        const QByteArray bytes(rtf.data(), qsizetype(rtf.size()));
        // Word processors look for one or the other of these names.
        data->setData(QStringLiteral("text/rtf"), bytes);
        data->setData(QStringLiteral("application/rtf"), bytes);
        data->setData(QStringLiteral("Rich Text Format"), bytes);
        // The clipboard takes ownership of data here, so it must not be deleted or used
        // afterwards.
        QGuiApplication::clipboard()->setMimeData(data);
        return true;
    }
};

class QtDesktopMetrics : public IDesktopMetrics
{
  public:
    // The full area of the primary screen, panels included; a fixed size stands in when there is
    // no screen.
    CRect DesktopRect() override
    {
        QScreen* s = QGuiApplication::primaryScreen();
        return s ? FromQRect(s->geometry()) : CRect(0, 0, 1920, 1080);
    }
    int LogicalPixelsPerInch() override
    {
        QScreen* s = QGuiApplication::primaryScreen();
        // Rounded to the nearest whole number, so 95.6 gives 96 and not 95.
        return s ? static_cast<int>(s->logicalDotsPerInchY() + 0.5) : 96;
    }
};

class ProcMemoryStatus : public IMemoryStatus
{
  public:
    std::optional<uint64_t> AvailableBytes() override
    {
        QFile f(QStringLiteral("/proc/meminfo"));
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        while (!f.atEnd())
        {
            const QByteArray line = f.readLine();
            if (!line.startsWith("MemAvailable:")) continue;
            const QList<QByteArray> parts = line.simplified().split(' ');
            bool ok = false;
            const qulonglong kib = parts.value(1).toULongLong(&ok);
            // The figure is in KiB: a line with "2048 kB" gives 2048 * 1024 = 2097152 bytes. It is
            // widened to 64 bits before the multiplication.
            if (ok) return static_cast<uint64_t>(kib) * 1024u;
        }
        return std::nullopt;
    }
};

// Help pages are HTML files named by their context number in the program's
// "help" folder: beside the program in the build tree, under
// <prefix>/share/quillmere/<program>/help once installed; without one nothing is shown.
// Context 0 names no topic: the contents page (index.html) stands for it.
class HtmlHelpViewer : public IHelpViewer
{
  public:
    void Show(DWORD context, UINT command) override
    {
        // Other help commands are ignored. The application object is required because the
        // program's paths below come from it.
        if (command != HH_HELP_CONTEXT || !QCoreApplication::instance()) return;
        const QString name =
            context ? QStringLiteral("help/%1.html").arg(context) : QStringLiteral("help/index.html");
        // For context 12 and a program in /usr/bin, /usr/bin/help/12.html is tried first and the
        // share folder next to bin second. The first page that exists wins, and cleanPath folds
        // the ".." out before the URL is made. A missing topic does not fall back to the contents
        // page.
        const QDir program(QCoreApplication::applicationDirPath());
        const QString installed = QStringLiteral("../share/quillmere/%1/")
                                      .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        for (const QString& page : {program.filePath(name), program.filePath(installed + name)})
            if (QFile::exists(page))
            {
                const QUrl url = QUrl::fromLocalFile(QDir::cleanPath(page));
                // Without a desktop opener (no xdg-open) the page shows in the program's own window.
                if (!QDesktopServices::openUrl(url)) ShowInOwnWindow(url);
                return;
            }
    }

  private:
    // Reuses one window for page after page, and builds a new one only when none is open.
    void ShowInOwnWindow(const QUrl& page)
    {
        if (!m_window)
        {
            // The window deletes itself on close. It is also the context of the connection made
            // below, so closing it early drops that connection and the quit handler cannot delete
            // it twice.
            m_window = new QTextBrowser;
            m_window->setAttribute(Qt::WA_DeleteOnClose);
            m_window->setObjectName(QStringLiteral("HelpWindow"));
            m_window->setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" Help"));
            m_window->resize(760, 600);
            // A window left open goes with the event loop, before the application object.
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m_window,
                             [window = m_window.data()] { delete window; });
        }
        m_window->setSource(page);
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }

    // Becomes null by itself when the window is deleted, which is how ShowInOwnWindow knows to
    // build another. A plain pointer would dangle after the first close.
    QPointer<QTextBrowser> m_window;
};

// "Text Files (*.txt)|*.txt||" becomes "Text Files (*.txt)": every name, with its patterns.
QString QtFilter(const CString& filter)
{
    // The closing "||" leaves two empty parts, a pair whose empty name is skipped. "Images
    // (*.bmp)|*.bmp;*.png||" gives "Images (*.bmp *.png)": the patterns come from the second part,
    // and those in the name are cut off at the bracket.
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            out << QStringLiteral("%1 (%2)").arg(
                parts[i].section(QLatin1Char('('), 0, 0).trimmed(),
                QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out.join(QStringLiteral(";;"));
}

class QtFileDialogs : public IFileDialogs
{
  public:
    int ChooseFile(CWnd* owner, bool open, const CString& initialFolder, const CString& filter,
                   CString& path) override
    {
        QString start = ToQString(path);
        // An absolute proposed name overrides the folder, and an empty one leaves the folder
        // itself as the start.
        if (!initialFolder.IsEmpty()) start = QDir(ToQString(initialFolder)).filePath(start);
        QWidget* parent = owner ? owner->GetWidget() : nullptr;
        const QString chosen = open
                                   ? QFileDialog::getOpenFileName(parent, QString(), start, QtFilter(filter))
                                   : QFileDialog::getSaveFileName(parent, QString(), start, QtFilter(filter),
                                                                  nullptr, QFileDialog::DontConfirmOverwrite);
        // Qt reports a cancelled dialog as an empty string, so path is written only after this
        // test.
        if (chosen.isEmpty()) return IDCANCEL;
        path = FromQString(chosen);
        return IDOK;
    }

    int ChooseFolder(CWnd* owner, const CString& title, CString& folder) override
    {
        QWidget* parent = owner ? owner->GetWidget() : nullptr;
        const QString chosen = QFileDialog::getExistingDirectory(parent, ToQString(title), ToQString(folder));
        if (chosen.isEmpty()) return IDCANCEL;
        folder = FromQString(chosen);
        return IDOK;
    }
};

class QtProcessStarter : public IProcessStarter
{
  public:
    // Each argument stays a separate list entry, so "a b.txt" arrives as one argument and callers
    // must not add quotes. The result tells only about the start, not how the program ends.
    bool Start(const CString& program, const std::vector<CString>& arguments) override
    {
        QStringList args;
        for (const CString& a : arguments)
            args << ToQString(a);
        return QProcess::startDetached(ToQString(program), args);
    }
};

// The service a test has set, or else the real one, made on first use.
template <class Real, class Service> Service& SetOrReal(Service* set)
{
    // One object for each Real type, built at the first call and kept until the process exits.
    // Callers get a reference to it or to the set service, so a reference kept across a setter
    // call still means the earlier one.
    static Real real;
    return set ? *set : real;
}
} // namespace

// Each service: the one a test set (kept in slot), or the real one, and its setter.
#define QM_WIN_SERVICE(Interface, Name, Real, slot)                                                          \
    namespace                                                                                                \
    {                                                                                                        \
    Interface* slot = nullptr;                                                                               \
    }                                                                                                        \
    Interface& CWinServices::Name()                                                                          \
    {                                                                                                        \
        return SetOrReal<Real>(slot);                                                                        \
    }                                                                                                        \
    void CWinServices::Set##Name(Interface* s)                                                               \
    {                                                                                                        \
        slot = s;                                                                                            \
    }

// Each line defines a slot, a getter and a setter; a new service needs a line here and both
// declarations in CWinServices. The slot does not own its object, so whoever sets one must keep it
// alive until another, or null, is set.
QM_WIN_SERVICE(IMessageBoxes, MessageBoxes, QtMessageBoxes, g_messageBoxes)
QM_WIN_SERVICE(IColorChooser, ColorChooser, QtColorChooser, g_colorChooser)
QM_WIN_SERVICE(IFontChooser, FontChooser, QtFontChooser, g_fontChooser)
QM_WIN_SERVICE(IClipboard, Clipboard, QtClipboard, g_clipboard)
QM_WIN_SERVICE(IDesktopMetrics, DesktopMetrics, QtDesktopMetrics, g_desktop)
QM_WIN_SERVICE(IMemoryStatus, MemoryStatus, ProcMemoryStatus, g_memory)
QM_WIN_SERVICE(IHelpViewer, HelpViewer, HtmlHelpViewer, g_help)
QM_WIN_SERVICE(IFileDialogs, FileDialogs, QtFileDialogs, g_fileDialogs)
QM_WIN_SERVICE(IProcessStarter, ProcessStarter, QtProcessStarter, g_processStarter)
#undef QM_WIN_SERVICE

int AfxMessageBox(const CString& text, UINT type)
{
    // Goes through the service in force, so a test that replaces the message boxes answers these
    // calls too.
    return CWinServices::MessageBoxes().Show(AfxGetMainWnd(), text, g_strAppTitle, type);
}
