// The image commands both viewers share: the image size dialog learns the bytes per pixel of the image,
// and the MPR view's layout button switches between its layouts and stores the choice.
#include "AppTestSupport.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "ImageCommandsTestSupport.h"
#include "MCImage.h"
#include "NSTagImageSize.h"
#include "NSViewMPR.h"
#include "ViewerTestSupport.h"

#include <QTemporaryDir>

namespace
{
using imagetest::OpenActive;

using Launched = apptest::LaunchedShell;
} // namespace

TEST(AppImageCommandsTest, ImageSizeHandsTheDialogTheImagesBytesPerPixelAndCancelChangesNothing)
{
    QTemporaryDir dir;
    // The expected values follow from the sample layout: 8 bits make 1 byte, 16 bits make 2, and
    // three colour samples of 8 bits make 3. The geometry is the same in all three files.
    const struct
    {
        QString path;
        double bytesPerPixel;
    } cases[] = {
        {WriteImage(dir, QStringLiteral("8.dcm"),
                    {QStringLiteral("bits=8"), QStringLiteral("rows=4"), QStringLiteral("cols=6")}),
         1},
        {WriteImage(dir, QStringLiteral("16.dcm"),
                    {QStringLiteral("bits=16"), QStringLiteral("rows=4"), QStringLiteral("cols=6")}),
         2},
        {WriteImage(dir, QStringLiteral("rgb.dcm"),
                    {QStringLiteral("rgb=1"), QStringLiteral("rows=4"), QStringLiteral("cols=6")}),
         3},
    };
    for (const auto& c : cases)
    {
        Launched shell;
        CDicomSeries* series = OpenActive(shell.delegate, c.path);
        ASSERT_NE(series, nullptr) << c.path.toStdString();
        // No case expects -1, so the comparison below fails if the handler never gets as far as
        // reading the dialog.
        double handed = -1;
        // Registered before the command is sent, because the command opens the dialog modally and
        // the handler runs inside that call. When it returns, the value has been read and the
        // dialog cancelled.
        shell.driver.answerModal(
            [&](QWidget* window)
            {
                auto* dialog = dynamic_cast<NSTagImageSize*>(NSWindowController::controllerOfWindow(window));
                ASSERT_NE(dialog, nullptr);
                handed = dialog->size.dBytesPerPixel;
                dialog->onButtonCancel();
            });
        shell.delegate.onMenuImageImageSize(nullptr);
        EXPECT_EQ(handed, c.bytesPerPixel) << c.path.toStdString();
        EXPECT_EQ(series->GetImage()->GetWidth(), 6u);
        EXPECT_EQ(series->GetImage()->GetHeight(), 4u);
    }
}

TEST(AppImageCommandsTest, TheMPRViewsLayoutButtonTogglesTheStoredMode)
{
    QTemporaryDir dir;
    const QString path = imagetest::MakeCT(dir, 6, 40, 400);
    Launched shell;
    // Starting from mode 0 fixes the expected sequence: the three clicks store 1, 0 and 1. It is
    // written before the view opens, so the view begins from this value.
    shell.defaults().setInteger_forKey(0, QStringLiteral("MPR Mode"));
    ASSERT_NE(OpenActive(shell.delegate, path), nullptr);
    shell.delegate.onMenuWindowViewMPR(nullptr);
    NSViewMPR* view = shell.delegate.getMPRView();
    ASSERT_NE(view, nullptr);
    view->resize(900, 400);
    view->grab(); // draws the header strip with its buttons
    // The layout button sits at the left of the header strip.
    for (const long mode : {1, 0, 1})
    {
        NSMacTestDriver::click(view, QPoint(13, 11));
        EXPECT_EQ(shell.defaults().integerForKey(QStringLiteral("MPR Mode")), mode);
        // Mode 1 shows four tiles and mode 0 three, so this catches a click that stores the choice
        // but leaves the view as it was.
        EXPECT_EQ(view->getTilesCount(), mode ? 4 : 3);
        view->grab();
    }
}
