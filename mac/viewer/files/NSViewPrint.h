// The view a paper print job draws: one tall view holding every page one below the other, header pages
// (a table of the reference file's elements) first, then image pages (a grid of annotated frames), each
// under a title block of company and patient lines. The print operation cuts it into pages of the
// printable height and draws each one; lengths are in points, y grows downwards.
#pragma once

#include "NSFont.h"
#include "NSPrintOperation.h"
#include "NSView.h"
#include "PaperPrintDefaults.h"

#include <vector>

class CDicomFile;
class CDicomSeries;
class DICOMSeries;
class NSImage;
class NSObject;
class NSPrintInfo;

class NSViewPrint : public NSView, public NSPrintableView
{
  public:
    // initWithFrame: takes the frame's size and the stored company lines.
    explicit NSViewPrint(const NSRect& frame);
    ~NSViewPrint() override;

    bool isFlipped() override { return true; }
    // The view does not report its page range: the print operation divides its height itself.
    bool knowsPageRange() const { return false; }
    double printedHeight() const override { return m_frame.height(); }
    NSRect printFrame() const { return m_frame; }

    // ---- print state shared by every view, set by the commands before they make one ----
    static void setForcePrintTitle(bool force);
    static void setImageFrom(NSInteger position);
    static void setImageTo(NSInteger position);
    static bool forcePrintTitle();
    static NSInteger imageFrom();
    static NSInteger imageTo();

    // ---- layout ----
    // 0 when no title block is printed.
    static float calculateTitleHeightOfSeries_printInfo(CDicomSeries* series, const NSPrintInfo& info);
    static float calculateTagHeight();
    static NSInteger calculatePagesForHeaderOfSeries_printInfo(CDicomSeries* series, const NSPrintInfo& info);
    static NSRect calculateFrameForHeaderOfSeries_printInfo(CDicomSeries* series, const NSPrintInfo& info);
    static NSRect calculateFrameForImagesOfSeries_printInfo(const std::vector<DICOMSeries*>& series,
                                                            const NSPrintInfo& info);
    static NSRect calculateFrameForHeaderOfSeries_andImagesOfSeries_printInfo(
        CDicomSeries* header, const std::vector<DICOMSeries*>& series, const NSPrintInfo& info);
    // The series model of the first series that gives the print frame list an entry: the reference
    // series whose file heads the title block and the header pages. Null when none does.
    static CDicomSeries* referenceSeriesOf(const std::vector<DICOMSeries*>& series);
    // Entries of the print frame list of the series: one per existing frame.
    static NSInteger frameListLengthOf(const std::vector<DICOMSeries*>& series);
    // Element rows on one header page below a title block of the height; never below 1.
    static NSInteger rowsPerPage(double pageHeight, float titleHeight);
    // The cells of an image page of n images, in filling order (left before right, top row first).
    static std::vector<NSRect> imageCells(NSInteger n, float width, float height, double base,
                                          double imageWidth, double imageHeight);

    // The fonts of the title block, shrunk together until the widest company or name line fits half the
    // page; they stop shrinking at kMinTitleSize, where a line still too wide is clipped.
    struct TitleFonts
    {
        NSFont regular, name, bold;
        double h14 = 0; // height of "W" in the name font
        double wN = 0;  // width of "W" in the name font
        double lineHeight = 0;
        double boldLineHeight = 0;
        float height = 0; // of the whole block
    };
    static constexpr double kMinTitleSize = 4;
    static TitleFonts titleFontsFor(const PaperPrintDefaults::CompanyInfo& lines, const NSString& patientName,
                                    float width);

    // The text cut to fit narrower than the limit with "..." after it; empty when not even "..." fits.
    static NSString shortened(const NSString& text, double limit, const NSFont& font);
    // The patient's name as the title block shows it: blanks for "^", trimmed, decoded with the file's
    // character set.
    static NSString patientNameOf(CDicomFile* file);
    // Dates print day first: "dd/mm/yyyy" of eight or ten characters, anything else unchanged.
    static NSString printedDate(const NSString& date);

    // ---- the job ----
    void setSeries(const std::vector<DICOMSeries*>& series);
    void setPrintHeader(bool flag) { bPrintHeader = flag; }
    void setPrintImages(bool flag) { bPrintImages = flag; }
    void setHeaderPages(NSInteger pages) { nHeaderPages = pages; }
    void getFramesForPrint();
    // A new picture of the frame with the chosen overlays burnt in; the caller owns it. Null without one.
    NSImage* getImageOfSeries_andFrame(DICOMSeries* series, int frame);
    // Runs the print operation over the shared settings; false when nothing was printed.
    bool print(NSObject* sender);

    void drawRect(const NSRect& dirtyRect) override;
    void printSeries();
    void printHeader();
    void printImages();
    void drawTitleOnPrinter();
    void drawHeaderOnPrinter();
    void drawImagesOnPrinter(NSInteger imagesPerPage);

    std::vector<DICOMSeries*> vcSeries;
    std::vector<DICOMSeries*> vcDicomSeries;
    std::vector<int> vcDicomFrameNumber;
    NSString sPatient;
    bool bPrintHeader = false;
    bool bPrintImages = false;
    PaperPrintDefaults::CompanyInfo companyLines;
    NSRect rectTitle;
    NSInteger nHeaderPages = 0;

  private:
    // What a page is drawn with: the page number, the printable width and height, the page top.
    struct Page
    {
        NSInteger number = 0;
        float width = 0;
        double height = 0;
        double top = 0;
    };
    static void FrameList(const std::vector<DICOMSeries*>& series, std::vector<DICOMSeries*>& entries,
                          std::vector<int>& frames);
    Page CurrentPage() const;
    CDicomSeries* ReferenceModel() const;
    CDicomFile* ReferenceFile() const;

    NSRect m_frame;
};
