#include "ShellOpen.h"

#include "DesktopOpener.h"
#include "QtConvert.h"

#include <QDir>
#include <QFileInfo>

namespace
{
// The shell's reasons for the opener's answers: 2 the file is missing, 3 no program takes it (or a tool
// the opener needs is missing), 4 the program it chose failed; no opener at all, nothing takes it.
int ResultOfExit(int code)
{
    switch (code)
    {
    case DesktopOpener::kOpened:
        return SE_OPEN_DONE;
    case 2:
        return SE_ERR_FNF;
    default:
        return SE_ERR_NOASSOC;
    }
}

class DesktopShellOpener : public IShellOpener
{
  public:
    int Open(const CString& path) override
    {
        const QFileInfo info(ToQString(path));
        if (!info.dir().exists()) return SE_ERR_PNF;
        if (!info.exists()) return SE_ERR_FNF;
        if (!info.isReadable()) return SE_ERR_ACCESSDENIED;
        // The path as one argument, whatever characters it holds.
        return ResultOfExit(DesktopOpener::run(info.absoluteFilePath()));
    }
};

IShellOpener* g_opener = nullptr;
} // namespace

IShellOpener& CShellOpen::Opener()
{
    static DesktopShellOpener desktop;
    return g_opener ? *g_opener : desktop;
}

void CShellOpen::SetOpener(IShellOpener* opener)
{
    g_opener = opener;
}
