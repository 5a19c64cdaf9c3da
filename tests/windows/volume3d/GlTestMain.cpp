// Runs the OpenGL tests in one QApplication on a real display (xvfb-run gives one, Mesa draws in
// software); contexts share objects, as in the program, so windows can share one volume texture.
#include <QApplication>
#include <gtest/gtest.h>

#include "CWinApp.h"
#include "GlContexts.h"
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
    PrepareSharedGlContexts();
    QApplication app(argc, argv);
    InitWinApplication();
    PrintedMessageBoxes boxes;
    CWinServices::SetMessageBoxes(&boxes);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
