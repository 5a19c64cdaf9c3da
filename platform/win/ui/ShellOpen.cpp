#include "ShellOpen.h"

#include "QtConvert.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace
{
class DesktopOpener : public IShellOpener
{
  public:
    int Open(const CString& path) override
    {
        const QFileInfo info(ToQString(path));
        if (!info.dir().exists()) return SE_ERR_PNF;
        if (!info.exists()) return SE_ERR_FNF;
        if (!info.isReadable()) return SE_ERR_ACCESSDENIED;
        // A file URL: the handler gets the path as one argument, whatever characters it holds.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())) ? SE_OPEN_DONE
                                                                                       : SE_ERR_NOASSOC;
    }
};

IShellOpener* g_opener = nullptr;
} // namespace

IShellOpener& CShellOpen::Opener()
{
    static DesktopOpener desktop;
    return g_opener ? *g_opener : desktop;
}

void CShellOpen::SetOpener(IShellOpener* opener)
{
    g_opener = opener;
}
