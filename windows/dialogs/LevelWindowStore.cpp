#include "LevelWindowStore.h"

#include "WinServices.h"
#include "DialogText.h"
#include "LevelWindowFile.h"
#include "ShellFolders.h"

namespace
{
constexpr char16_t kFileName[] = u"custwin.dat";
} // namespace

bool LoadLevelWindows(std::vector<LEVELWINDOW>& list)
{
    list.clear();
    CString folder;
    if (!GetAppDataFolder(folder))
    {
        ReadLevelWindows({}, list);
        return false;
    }
    LoadLevelWindowsFile((folder + kFileName).ToUtf8(), list);
    return true;
}

bool SaveLevelWindows(const std::vector<LEVELWINDOW>& list)
{
    CString folder;
    if (GetAppDataFolder(folder) && SaveLevelWindowsFile((folder + kFileName).ToUtf8(), list)) return true;
    AfxMessageBox(DialogText::Load(CString(u"The level-window presets could not be written")), MB_ICONERROR);
    return false;
}
