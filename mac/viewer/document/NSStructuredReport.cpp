#include "NSStructuredReport.h"

#include "CDicomFile.h"
#include "CDicomSeries.h"
#include "NSApplication.h"
#include "NSHelpManager.h"
#include "NSPasteboard.h"
#include "NSTextView.h"
#include "NSUtilities.h"
#include "NSViewFileHeader.h"
#include "SRContentTree.h"

#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

const char* const NSStructuredReport::kCutText = "[Content nested deeper than this is not shown]";

namespace
{
CStringA Narrow(const NSString& text)
{
    return CStringA(text.toUtf8().constData());
}

CStringA TextOf(const CDicomTag* element, const CStringA& charset)
{
    if (!element) return CStringA();
    CStringA text = element->DataToCStringFullSize(charset);
    text.Trim();
    return text;
}

// "a, b" when both are there, else whichever is.
CStringA Joined(const CStringA& a, const CStringA& b)
{
    if (!a.IsEmpty() && !b.IsEmpty()) return a + ", " + b;
    return a.IsEmpty() ? b : a;
}

CStringA Indented(const CStringA& indent, const CStringA& text)
{
    CStringA out;
    for (int k = 0; k < text.GetLength(); ++k)
    {
        out += text[k];
        if (text[k] == '\n') out += indent;
    }
    return out;
}
} // namespace

NSStructuredReport::NSStructuredReport(NSString nibName) : NSWindowController(std::move(nibName)) {}

NSTextView* NSStructuredReport::textViewSR() const
{
    return outlet<NSTextView>("textViewSR");
}

QPushButton* NSStructuredReport::buttonCopyToPasteboard() const
{
    return outlet<QPushButton>("buttonCopyToPasteboard");
}

QPushButton* NSStructuredReport::buttonViewFileHeader() const
{
    return outlet<QPushButton>("buttonViewFileHeader");
}

CStringA NSStructuredReport::formatDate(const CStringA& date)
{
    return Narrow(NSUtilities::formatDate(date));
}

CStringA NSStructuredReport::formatTime(const CStringA& time)
{
    return Narrow(NSUtilities::formatTime(time));
}

void NSStructuredReport::Append(const CStringA& text, Style style)
{
    if (text.IsEmpty()) return;
    m_pieces.push_back({text, style});
    NSTextView* view = textViewSR();
    if (!view) return;
    QTextCharFormat chars;
    chars.setFontFamilies({style == Style::Plain ? QStringLiteral("HelveticaNeue")
                                                 : QStringLiteral("HelveticaNeue-Bold")});
    chars.setFontWeight(style == Style::Plain ? QFont::Normal : QFont::Bold);
    chars.setFontPointSize(style == Style::BoldCentered ? 16 : 12);
    chars.setForeground(style == Style::BoldBlue       ? QColor(0, 0, 255)
                        : style == Style::BoldCentered ? QColor(128, 0, 128)
                                                       : QColor(0, 0, 0));
    QTextCursor cursor(view->document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat block = cursor.blockFormat();
    block.setAlignment(style == Style::BoldCentered ? Qt::AlignHCenter : Qt::AlignLeft);
    cursor.setBlockFormat(block);
    // "\r\n" ends a line; the text view keeps one paragraph break for it.
    NSString shown = QString::fromUtf8(text.GetString());
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    cursor.insertText(shown, chars);
}

void NSStructuredReport::insertText_andText(const CStringA& indent, const CStringA& text)
{
    replaceSel(Indented(indent, text));
}

void NSStructuredReport::insertBoldText_andText(const CStringA& indent, const CStringA& text)
{
    replaceBoldSel(Indented(indent, text));
}

void NSStructuredReport::insertBoldCenteredText_andText(const CStringA& indent, const CStringA& text)
{
    replaceBoldCenteredSel(Indented(indent, text));
}

void NSStructuredReport::windowDidLoad()
{
    closeCode = 0;
    m_pieces.clear();
    if (NSTextView* view = textViewSR())
    {
        view->setString(NSString());
        view->setEditable(false);
    }
    const std::pair<const char*, void (NSStructuredReport::*)()> buttons[] = {
        {"buttonCopyToPasteboard", &NSStructuredReport::onButtonCopyToPasteboard},
        {"buttonViewFileHeader", &NSStructuredReport::onButtonViewFileHeader},
        {"buttonHelp", &NSStructuredReport::onButtonHelp},
        {"buttonOK", &NSStructuredReport::onButtonOK},
    };
    for (const auto& [name, handler] : buttons)
        if (auto* button = outlet<QPushButton>(name))
            QObject::connect(button, &QPushButton::clicked, this,
                             [this, handler = handler] { (this->*handler)(); });
    CDicomFile* file = pSeries ? pSeries->GetDicomFile() : nullptr;
    CStringA modality = file ? file->GetModality() : CStringA();
    modality.Trim();
    const bool report = file && modality == "SR";
    if (report) BuildReport(*file);
    if (QPushButton* copy = buttonCopyToPasteboard()) copy->setEnabled(report);
    if (QPushButton* header = buttonViewFileHeader()) header->setEnabled(report);
}

void NSStructuredReport::BuildReport(CDicomFile& file)
{
    const auto line = [this](const char* label, const CStringA& value)
    {
        replaceBoldSel(label);
        replaceSel(value);
        replaceSel("\r\n");
    };
    const auto optional = [&](const char* label, const CStringA& value)
    {
        if (!value.IsEmpty()) line(label, value);
    };
    const auto dateAndTime = [](const CStringA& date, const CStringA& time)
    { return formatDate(date) + (time.IsEmpty() ? CStringA() : ", " + formatTime(time)); };

    replaceBoldBlueSel("PATIENT INFORMATION");
    replaceSel("\r\n");
    line("Patient Name: ", file.GetPatientName());
    optional("Patient ID: ", file.GetPatientID());
    const CStringA birth = file.GetPatientBirthDate();
    optional("Birth Date: ", birth.IsEmpty() ? birth : formatDate(birth));
    optional("Sex: ", file.GetPatientSex());

    replaceSel("\r\n");
    replaceBoldBlueSel("STUDY INFORMATION");
    replaceSel("\r\n");
    optional("Study Instance UID: ", file.GetStudyInstanceUID());
    optional("Study Description: ", file.GetStudyDescription());
    optional("Study ID: ", file.GetStudyID());
    optional("Accession Number: ", file.GetAccessionNumber());
    const CStringA studyDate = file.GetStudyDate();
    const CStringA createdDate = file.GetInstanceCreationDate();
    if (!studyDate.IsEmpty())
        line("Study Date: ", dateAndTime(studyDate, file.GetStudyTime()));
    else if (!createdDate.IsEmpty())
        line("Creation Date: ", dateAndTime(createdDate, file.GetInstanceCreationTime()));
    optional("Series Description: ", file.GetSeriesDescription());
    optional("Protocol: ", file.GetProtocolName());
    const CStringA model = file.GetModelName();
    const CStringA manufacturer = file.GetManufacturer();
    if (!model.IsEmpty() && !manufacturer.IsEmpty())
        line("Model / Manufacturer: ", model + " / " + manufacturer);
    else
    {
        optional("Model: ", model);
        optional("Manufacturer: ", manufacturer);
    }
    optional("Institution: ", file.GetInstitutionName());
    optional("Referring Physician: ", file.GetReferringPhysician());

    replaceSel("\r\n");
    replaceBoldBlueSel("STRUCTURED REPORT INFORMATION");
    replaceSel("\r\n");
    line("Completion Flag: ", file.GetCompletionFlag());
    line("Verification Flag: ", file.GetVerificationFlag());

    replaceSel("\r\n\r\n");
    replaceBoldCenteredSel(file.GetStructuredReportTitle());
    replaceBoldCenteredSel("\r\n");
    replaceSel("\r\n");

    for (const CDicomTag* item : GetSRItems(file.GetTag(0x0040, 0xA730)))
    {
        insertStructuredReportGroup_ofFile_andTag(CStringA(), &file, item);
        replaceSel("\r\n");
    }
}

void NSStructuredReport::insertStructuredReportGroup_ofFile_andTag(const CStringA& indent, CDicomFile* file,
                                                                   const CDicomTag* item)
{
    if (!file || !item) return;
    CStringA charset = file->GetCodePageString();
    charset.Trim();
    WalkSRContent(item,
                  [&](const SRContentStep& step)
                  {
                      CStringA here = indent;
                      for (int d = 0; d < step.depth; ++d)
                          here += '\t';
                      if (step.item)
                      {
                          InsertOwnLines(here, charset, *step.item);
                          return;
                      }
                      replaceSel(here);
                      replaceSel(kCutText);
                      replaceSel("\r\n");
                  });
}

void NSStructuredReport::InsertOwnLines(const CStringA& indent, const CStringA& charset, const CDicomTag& item)
{
    const std::vector<const CDicomTag*> names = GetSRItems(item.GetSQTag(0x0040, 0xA043));
    for (unsigned long i = 0; i < names.size(); ++i)
    {
        if (const CDicomTag* meaning = names[i]->GetSQTag(0x0008, 0x0104))
        {
            replaceSel(indent);
            replaceBoldSel(TextOf(meaning, charset));
        }
        const SRContentValue value = GetSRContentValue(item, i);
        const CStringA first = TextOf(value.first, charset);
        const CStringA second = TextOf(value.second, charset);
        CStringA shown;
        switch (value.kind)
        {
        case SRValueKind::Code:
            if (value.first) shown = ": " + first;
            break;
        case SRValueKind::Measurement:
            if (value.first) shown = ": " + first + (value.second ? " " + second : CStringA());
            break;
        case SRValueKind::Reference:
            if (value.first && value.second)
                shown = ": " + first + "  " + second;
            else if (value.second)
                shown = ": " + second;
            break;
        case SRValueKind::DateTime:
            shown = ": " + FormatSRDateTime(first, formatDate, formatTime);
            break;
        case SRValueKind::Date:
            shown = ": " + formatDate(first);
            break;
        case SRValueKind::Time:
            shown = ": " + formatTime(first);
            break;
        case SRValueKind::PersonName:
        case SRValueKind::UID:
            shown = ": " + first;
            break;
        case SRValueKind::Text:
            shown = ": " + Indented(indent, first);
            break;
        case SRValueKind::TemporalRange:
        case SRValueKind::Graphic:
            shown = ": (" + Joined(first, second) + ")";
            break;
        case SRValueKind::None:
            break;
        }
        replaceSel(shown + "\r\n");
    }
}

void NSStructuredReport::onButtonCopyToPasteboard()
{
    NSTextView* view = textViewSR();
    if (!view) return;
    NSPasteboard& pasteboard = NSPasteboard::generalPasteboard();
    pasteboard.clearContents();
    pasteboard.writeObjects({view->string()});
}

void NSStructuredReport::onButtonViewFileHeader()
{
    CDicomFile* file = pSeries ? pSeries->GetDicomFile() : nullptr;
    if (!file) return;
    NSViewFileHeader header;
    header.setDicomFile(file);
    header.runModal();
}

void NSStructuredReport::onButtonHelp()
{
    NSHelpManager::sharedHelpManager().openHelpAnchorInMainBook(QStringLiteral("view_file_header"));
}

void NSStructuredReport::onButtonOK()
{
    closeCode = 1;
    close();
}

void NSStructuredReport::windowWillClose()
{
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSStructuredReport::runModal()
{
    QWidget* w = window();
    if (!w) return 0;
    return NSApp->runModalForWindow(w);
}
