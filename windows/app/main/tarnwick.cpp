// The viewer program: starts the application object, runs the event loop and writes the options at exit.
#include "CKelmoDicomApp.h"
#include "QtConvert.h"

#include <QApplication>
#include <QStringList>

#include <vector>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    InitWinApplication();
    CKelmoDicomApp app;
    app.m_fnQuit = [] { QCoreApplication::exit(0); };
    std::vector<CString> vArgs;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i)
        vArgs.push_back(FromQString(args[i]));
    if (!app.InitInstance(vArgs)) return 1;
    // A window closed while the disc was still loading has asked to end already.
    const int rc = app.IsQuitRequested() ? 0 : QApplication::exec();
    app.ExitInstance();
    return rc;
}
