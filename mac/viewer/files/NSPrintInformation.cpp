/*
 * Collects the choices for a print: the scope, the images of a series, the images per page and the
 * company details. setSeries comes first, then runModal, whose window is filled in windowDidLoad
 * from the series and PaperPrintDefaults. From then on the handlers keep the members in step with
 * the controls. buttonOK writes the members and company texts back to the defaults, and
 * windowWillClose ends the modal loop with closeCode. The image range lives only in nImageFrom and
 * nImageTo and is not written with the rest.
 */
#include "NSPrintInformation.h"

#include "CDicomSeries.h"
#include "NSApplication.h"
#include "NSComboBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace
{
// The position in this list is the value of nPrintType: 0 series, 1 study, 2 patient.
const char* const kScopeRadios[] = {"radioPrintCurrentSeries", "radioPrintCurrentStudy",
                                    "radioPrintCurrentPatient"};
// The position here is the value of nImagesToPrint: 0 all images, 1 the current one, 2 the range.
const char* const kImageRadios[] = {"radioPrintAllImages", "radioPrintCurrentImage", "radioPrintImageRange"};
// Runs parallel to companyInfo, whose entries are matched to these names by index.
const char* const kCompanyFields[] = {"textFieldCompanyName", "textFieldAddress", "textFieldPhone",
                                      "textFieldWeb", "textFieldEmail"};
} // namespace

NSPrintInformation::NSPrintInformation(NSString nibName) : NSWindowController(std::move(nibName)) {}

void NSPrintInformation::setSeries(CDicomSeries* series)
{
    // Call this before the window loads, since windowDidLoad fills the From and To lists from
    // pSeries. The series must still exist at that point.
    pSeries = series;
    nImageFrom = 0;
    // The range is counted from 0 and starts as the whole series: 20 frames give 0 to 19. The cast
    // comes before the subtraction, so an empty series gives -1, which the next line raises to 0,
    // rather than a huge unsigned number.
    nImageTo = series ? NSInteger(series->GetFrameCount()) - 1 : 0;
    if (nImageTo < 0) nImageTo = 0;
}

// This lookup and those below search for the control by name on each call. The result can be null,
// so test it before use.
QLineEdit* NSPrintInformation::textFieldCompanyName() const
{
    return outlet<QLineEdit>("textFieldCompanyName");
}
QLineEdit* NSPrintInformation::textFieldAddress() const
{
    return outlet<QLineEdit>("textFieldAddress");
}
QLineEdit* NSPrintInformation::textFieldPhone() const
{
    return outlet<QLineEdit>("textFieldPhone");
}
QLineEdit* NSPrintInformation::textFieldWeb() const
{
    return outlet<QLineEdit>("textFieldWeb");
}
QLineEdit* NSPrintInformation::textFieldEmail() const
{
    return outlet<QLineEdit>("textFieldEmail");
}
QCheckBox* NSPrintInformation::checkBoxPrintCompanyInfo() const
{
    return outlet<QCheckBox>("checkBoxPrintCompanyInfo");
}
NSComboBox* NSPrintInformation::comboImagesPerPageBox() const
{
    return outlet<NSComboBox>("comboImagesPerPage");
}
QAbstractButton* NSPrintInformation::radioButton(const char* name) const
{
    return outlet<QAbstractButton>(name);
}
NSComboBox* NSPrintInformation::comboPrintImageFrom() const
{
    return outlet<NSComboBox>("comboPrintImageFrom");
}
NSComboBox* NSPrintInformation::comboPrintImageTo() const
{
    return outlet<NSComboBox>("comboPrintImageTo");
}
QLabel* NSPrintInformation::textFieldTo() const
{
    return outlet<QLabel>("textFieldTo");
}

void NSPrintInformation::windowDidLoad()
{
    closeCode = 0;
    NSComboBox* from = comboPrintImageFrom();
    NSComboBox* to = comboPrintImageTo();
    if (pSeries && from && to)
    {
        QStringList items;
        const unsigned long frames = pSeries->GetFrameCount();
        items.reserve(qsizetype(frames));
        // The entries count from 0, so the row number and the frame number are the same and
        // nImageFrom and nImageTo can serve as both.
        for (unsigned long i = 0; i < frames; ++i)
            items << QString::asprintf("%4zu", size_t(i));
        from->addItemsWithObjectValues(items);
        to->addItemsWithObjectValues(items);
    }
    // The list is filled only when empty, so entries that came with the window are kept and not
    // doubled.
    if (NSComboBox* perPage = comboImagesPerPageBox(); perPage && perPage->numberOfItems() == 0)
        perPage->addItemsWithObjectValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"),
                                           QStringLiteral("6"), QStringLiteral("8")});

    const auto connect = [this](const char* name, void (NSPrintInformation::*action)())
    {
        if (auto* button = outlet<QAbstractButton>(name))
        {
            // The window keeps its radios itself, as it enables and clears them by scope.
            button->setAutoExclusive(false);
            // With auto-exclusion off, clicking a checked radio turns it off before this handler
            // runs. ShowScope and ShowImageChoice therefore set the check marks of the whole group
            // again, including the one just clicked.
            QObject::connect(button, &QAbstractButton::clicked, this, [this, action] { (this->*action)(); });
        }
    };
    connect("checkBoxPrintCompanyInfo", &NSPrintInformation::checkPrintCompanyAndPatientInfo);
    connect("radioPrintCurrentSeries", &NSPrintInformation::radioPrintCurrentSeries);
    connect("radioPrintCurrentStudy", &NSPrintInformation::radioPrintCurrentStudy);
    connect("radioPrintCurrentPatient", &NSPrintInformation::radioPrintCurrentPatient);
    connect("radioPrintAllImages", &NSPrintInformation::radioAllImages);
    connect("radioPrintCurrentImage", &NSPrintInformation::radioCurrentImage);
    connect("radioPrintImageRange", &NSPrintInformation::radioFromTo);
    connect("buttonOK", &NSPrintInformation::buttonOK);
    connect("buttonCancel", &NSPrintInformation::buttonCancel);
    if (NSComboBox* perPage = comboImagesPerPageBox()) perPage->setAction([this] { comboImagesPerPage(); });
    if (from) from->setAction([this] { comboFrom(); });
    if (to) to->setAction([this] { comboTo(); });

    // The members must be set before a scope is shown, because ShowScope compares the image radios
    // with nImagesToPrint. The From and To lists must be filled by then too, as it selects rows in
    // them.
    const PaperPrintDefaults::PrintContent content = PaperPrintDefaults::readPrintContent();
    bPrintCompanyInfo = content.printCompanyInfo;
    nPrintType = content.printType;
    nImagesPerPage = content.imagesPerPage;
    nImagesToPrint = content.imagesToPrint;
    if (QCheckBox* check = checkBoxPrintCompanyInfo()) check->setChecked(bPrintCompanyInfo);
    // Goes through the same handlers as a click, so the enabled states match the scope from the
    // start. With any other stored value no scope is applied, and nPrintType keeps that value.
    if (nPrintType == 0)
        radioPrintCurrentSeries();
    else if (nPrintType == 1)
        radioPrintCurrentStudy();
    else if (nPrintType == 2)
        radioPrintCurrentPatient();
    // nImagesPerPage is a row, not a number of images: with the list filled above, row 3 stands
    // for 6 images.
    if (NSComboBox* perPage = comboImagesPerPageBox()) perPage->selectItemAtIndex(nImagesPerPage);

    companyInfo = PaperPrintDefaults::readCompanyInfo();
    for (size_t i = 0; i < companyInfo.size(); ++i)
        if (auto* field = outlet<QLineEdit>(kCompanyFields[i])) field->setText(companyInfo[i]);
}

void NSPrintInformation::checkPrintCompanyAndPatientInfo()
{
    QCheckBox* check = checkBoxPrintCompanyInfo();
    bPrintCompanyInfo = check && check->isChecked();
}

void NSPrintInformation::ShowScope(NSInteger scope)
{
    nPrintType = scope;
    for (NSInteger i = 0; i < 3; ++i)
        if (QAbstractButton* radio = radioButton(kScopeRadios[i])) radio->setChecked(i == scope);
    // Only the series scope chooses images; the choice made for it comes back with it.
    const bool series = scope == 0;
    for (NSInteger i = 0; i < 3; ++i)
        if (QAbstractButton* radio = radioButton(kImageRadios[i]))
        {
            // With scope 0 and nImagesToPrint 2, only the range radio is checked. With scope 1 or
            // 2 all three are cleared and disabled, but nImagesToPrint is not changed, so OK still
            // saves it.
            radio->setChecked(series && i == nImagesToPrint);
            radio->setEnabled(series);
        }
    NSComboBox* from = comboPrintImageFrom();
    NSComboBox* to = comboPrintImageTo();
    for (NSComboBox* combo : {from, to})
        if (combo) combo->setEnabled(series);
    if (QLabel* caption = textFieldTo()) caption->setEnabled(series);
    if (series)
    {
        // Brings back the range held in the members, which outlasts a visit to another scope.
        if (from) from->selectItemAtIndex(nImageFrom);
        if (to) to->selectItemAtIndex(nImageTo);
    }
    else
    {
        // Only the display is emptied; nImageFrom and nImageTo keep their values.
        if (from) from->deselectItemAtIndex(from->indexOfSelectedItem());
        if (to) to->deselectItemAtIndex(to->indexOfSelectedItem());
    }
}

void NSPrintInformation::radioPrintCurrentSeries()
{
    ShowScope(0);
}

void NSPrintInformation::radioPrintCurrentStudy()
{
    ShowScope(1);
}

void NSPrintInformation::radioPrintCurrentPatient()
{
    ShowScope(2);
}

void NSPrintInformation::comboImagesPerPage()
{
    if (NSComboBox* perPage = comboImagesPerPageBox()) nImagesPerPage = perPage->indexOfSelectedItem();
}

void NSPrintInformation::ShowImageChoice(NSInteger choice)
{
    // The From and To lists are not touched here: whether they are enabled depends on the scope
    // alone, not on this choice.
    nImagesToPrint = choice;
    for (NSInteger i = 0; i < 3; ++i)
        if (QAbstractButton* radio = radioButton(kImageRadios[i])) radio->setChecked(i == choice);
}

void NSPrintInformation::radioAllImages()
{
    ShowImageChoice(0);
}

void NSPrintInformation::radioCurrentImage()
{
    ShowImageChoice(1);
}

void NSPrintInformation::radioFromTo()
{
    ShowImageChoice(2);
}

void NSPrintInformation::comboFrom()
{
    NSComboBox* from = comboPrintImageFrom();
    // A negative index means no row is selected, as after ShowScope has cleared the lists. The
    // last valid start is then kept.
    if (!from || from->indexOfSelectedItem() < 0) return;
    nImageFrom = from->indexOfSelectedItem();
    // The range is never reversed: To follows From up.
    if (nImageTo < nImageFrom)
    {
        // With a range of 3 to 5, choosing 8 as From gives 8 to 8.
        nImageTo = nImageFrom;
        if (NSComboBox* to = comboPrintImageTo()) to->selectItemAtIndex(nImageTo);
    }
}

void NSPrintInformation::comboTo()
{
    NSComboBox* to = comboPrintImageTo();
    if (!to || to->indexOfSelectedItem() < 0) return;
    nImageTo = to->indexOfSelectedItem();
    if (nImageTo < nImageFrom)
    {
        // The mirror case: with a range of 3 to 5, choosing 1 as To pulls From down and gives 1 to
        // 1.
        nImageFrom = nImageTo;
        if (NSComboBox* from = comboPrintImageFrom()) from->selectItemAtIndex(nImageFrom);
    }
}

void NSPrintInformation::buttonOK()
{
    // The handlers have kept these members current, so the controls need not be read again here.
    PaperPrintDefaults::PrintContent content;
    content.printCompanyInfo = bPrintCompanyInfo;
    content.printType = nPrintType;
    content.imagesPerPage = nImagesPerPage;
    content.imagesToPrint = nImagesToPrint;
    PaperPrintDefaults::writePrintContent(content);
    // The company fields have no handler, so their texts are collected only now. If a field is not
    // found, the text loaded from the defaults is written back unchanged.
    for (size_t i = 0; i < companyInfo.size(); ++i)
        if (auto* field = outlet<QLineEdit>(kCompanyFields[i])) companyInfo[i] = field->text();
    PaperPrintDefaults::writeCompanyInfo(companyInfo);
    // windowWillClose passes this value on, so it has to be set before close().
    closeCode = 1;
    close();
}

void NSPrintInformation::buttonCancel()
{
    // Nothing is written to the defaults, but the members keep what was changed in the window. A
    // caller has to go by the result of runModal before using them.
    closeCode = 0;
    close();
}

void NSPrintInformation::windowWillClose()
{
    // Ends the loop only if it belongs to this window; the code becomes the result of runModal.
    if (NSApp->modalWindow() == window()) NSApp->stopModalWithCode(closeCode);
}

NSModalResponse NSPrintInformation::runModal()
{
    QWidget* w = window();
    // A window that cannot be had gives the same result as Cancel.
    if (!w) return 0;
    closeCode = 0;
    return NSApp->runModalForWindow(w);
}
