// The modal window that shows a structured report as read-only styled text: the patient, study and
// report facts, the centred title and the content tree one tab deeper per level, with copying the
// text and opening the report's header.
#pragma once

#include "CStringA.h"
#include "NSWindowController.h"

#include <vector>

class CDicomFile;
class CDicomSeries;
class CDicomTag;
class NSTextView;
class QPushButton;

class NSStructuredReport : public NSWindowController
{
  public:
    explicit NSStructuredReport(NSString nibName = QStringLiteral("NSStructuredReport"));

    // The series whose current data set is shown; sent before the window loads.
    void setDicomSeries(CDicomSeries* series) { pSeries = series; }
    // Shows the window modally: 1 after OK, 0 for the close box.
    NSModalResponse runModal();

    void onButtonCopyToPasteboard();
    void onButtonViewFileHeader();
    void onButtonHelp();
    void onButtonOK();

    // The four styles; each appends the narrow (UTF-8) text to the end of the report.
    enum class Style
    {
        Plain,        // regular 12, black
        Bold,         // bold 12, black
        BoldBlue,     // bold 12, blue: the block headings
        BoldCentered, // bold 16, purple, centred: the title
    };
    void replaceSel(const CStringA& text) { Append(text, Style::Plain); }
    void replaceBoldSel(const CStringA& text) { Append(text, Style::Bold); }
    void replaceBoldBlueSel(const CStringA& text) { Append(text, Style::BoldBlue); }
    void replaceBoldCenteredSel(const CStringA& text) { Append(text, Style::BoldCentered); }
    // The text with each "\n" followed by the indent, so continuation lines keep the item's place.
    void insertText_andText(const CStringA& indent, const CStringA& text);
    void insertBoldText_andText(const CStringA& indent, const CStringA& text);
    void insertBoldCenteredText_andText(const CStringA& indent, const CStringA& text);
    // One content item with its children, one tab deeper each; the walk stops at a fixed depth and
    // says so in a line of its own.
    void insertStructuredReportGroup_ofFile_andTag(const CStringA& indent, CDicomFile* file,
                                                   const CDicomTag* item);

    // A DICOM date (8 characters, or 10 with separators) as year/month/day; others unchanged.
    static CStringA formatDate(const CStringA& date);
    // A DICOM time (6 characters, or longer with "." at index 6) as "10:30:00" or "10:30:00.05";
    // others unchanged.
    static CStringA formatTime(const CStringA& time);

    // The line the walk writes where content lies deeper than it goes.
    static const char* const kCutText;

    struct Piece
    {
        CStringA text;
        Style style;
    };
    // What was appended, in order (the text view shows the same).
    const std::vector<Piece>& pieces() const { return m_pieces; }
    NSTextView* textViewSR() const;
    QPushButton* buttonCopyToPasteboard() const;
    QPushButton* buttonViewFileHeader() const;

    long long closeCode = 0;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    void Append(const CStringA& text, Style style);
    void BuildReport(CDicomFile& file);
    void InsertOwnLines(const CStringA& indent, const CStringA& charset, const CDicomTag& item);

    CDicomSeries* pSeries = nullptr;
    std::vector<Piece> m_pieces;
};
