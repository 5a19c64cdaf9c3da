// Print operations cut a tall view into pages of the printable height and draw each page with the
// operation current; the pages are written as a PDF file and counted with poppler's pdfinfo.
#include "NSPrintOperation.h"
#include "NSView.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Draws nothing itself: each drawRect call adds one entry to both lists, the number of the current
// page and the strip asked for. The test can therefore compare the two lists index by index.
class StripView : public NSView, public NSPrintableView
{
  public:
    explicit StripView(double height) : m_height(height) {}
    bool isFlipped() override { return true; }
    double printedHeight() const override { return m_height; }
    void drawRect(const NSRect& strip) override
    {
        pages.push_back(NSPrintOperation::currentOperation()->currentPage());
        strips.push_back(strip);
    }
    std::vector<NSInteger> pages;
    std::vector<NSRect> strips;

  private:
    double m_height;
};

int PdfPages(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    // Gives -1 when the output holds no page count, also when pdfinfo did not run, so a failed
    // call cannot match an expected count.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
} // namespace

TEST(PrintOperation, CutsTheViewIntoPagesOfThePrintableHeight)
{
    QTemporaryDir dir;
    NSPrintInfo info; // A4, margins 72 and 90: 451.28 x 661.89 printable
    const double page = info.paperSize().height() - info.topMargin() - info.bottomMargin();
    const double width = info.paperSize().width() - info.leftMargin() - info.rightMargin();
    const struct
    {
        double height;
        int pages;
    } cases[] = {{3 * page, 3}, {2.5 * page, 3}, {page - 0.5, 1}, {0, 0}};
    for (const auto& c : cases)
    {
        // The empty case gets a name of its own, p0.pdf, so the file check at the end cannot meet
        // a file from an earlier case.
        const QString pdf = dir.filePath(QStringLiteral("p%1.pdf").arg(c.pages));
        info.setJobSavingPath(pdf);
        StripView view(c.height);
        auto operation = NSPrintOperation::printOperationWithView_printInfo(&view, info);
        EXPECT_EQ(operation->pageCount(), c.pages);
        EXPECT_EQ(operation->runOperation(), c.pages > 0);
        EXPECT_EQ(NSPrintOperation::currentOperation(), nullptr);
        ASSERT_EQ(view.pages.size(), size_t(c.pages));
        for (int k = 1; k <= c.pages; ++k)
        {
            EXPECT_EQ(view.pages[size_t(k - 1)], k);
            // Strips are always a full page high: for 2.5 pages the third starts at 2 * page and
            // reaches half a page past the view.
            EXPECT_EQ(view.strips[size_t(k - 1)], NSRect(0, (k - 1) * page, width, page));
        }
        EXPECT_EQ(c.pages ? PdfPages(pdf) : 0, c.pages);
        // A job without a page writes nothing.
        EXPECT_EQ(QFile::exists(pdf), c.pages > 0);
    }
}
