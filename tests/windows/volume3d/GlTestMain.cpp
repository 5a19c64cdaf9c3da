// Runs the OpenGL tests in one QApplication on a real display (xvfb-run gives one, Mesa draws in
// software); contexts share objects, as in the program, so windows can share one volume texture.
#include <QApplication>
#include <QSurfaceFormat>
#include <gtest/gtest.h>

#include "CWinApp.h"
#include "WinServices.h"

#include <cstdio>

namespace
{
// No message box may wait for a click here: each is printed and fails the test that raised it.
class PrintedMessageBoxes : public IMessageBoxes
{
  public:
    int Show(CWnd*, const CString& text, const CString& caption, UINT) override
    {
        ADD_FAILURE() << caption.ToUtf8() << ": " << text.ToUtf8();
        return IDOK;
    }
};
} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", qgetenv("DISPLAY").isEmpty() ? QByteArray("offscreen") : QByteArray("xcb"));
    // Contexts share objects only with a global context of the same kind, made before the application.
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    InitWinApplication();
    PrintedMessageBoxes boxes;
    CWinServices::SetMessageBoxes(&boxes);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
