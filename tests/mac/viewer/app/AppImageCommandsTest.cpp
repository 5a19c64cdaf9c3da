// The image commands both viewers share: the image size dialog learns the bytes per pixel of the image.
#include "AppTestSupport.h"
#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "ImageCommandsTestSupport.h"
#include "MCImage.h"
#include "NSTagImageSize.h"
#include "ViewerTestSupport.h"

#include <QTemporaryDir>

namespace
{
using imagetest::MakeImage;
using imagetest::OpenActive;

struct Launched : apptest::Shell
{
    Launched() { launch(); }
};
} // namespace

TEST(AppImageCommandsTest, ImageSizeHandsTheDialogTheImagesBytesPerPixelAndCancelChangesNothing)
{
    QTemporaryDir dir;
    const struct
    {
        QString path;
        double bytesPerPixel;
    } cases[] = {
        {MakeImage(dir, QStringLiteral("8.dcm"), {QStringLiteral("bits=8"), QStringLiteral("rows=4"), QStringLiteral("cols=6")}), 1},
        {MakeImage(dir, QStringLiteral("16.dcm"), {QStringLiteral("bits=16"), QStringLiteral("rows=4"), QStringLiteral("cols=6")}), 2},
        {MakeImage(dir, QStringLiteral("rgb.dcm"), {QStringLiteral("rgb=1"), QStringLiteral("rows=4"), QStringLiteral("cols=6")}), 3},
    };
    for (const auto& c : cases)
    {
        Launched shell;
        CDicomSeries* series = OpenActive(shell.delegate, c.path);
        ASSERT_NE(series, nullptr) << c.path.toStdString();
        double handed = -1;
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
