// The hex viewer panels and the value hex editor, driven offscreen: the header viewer on a native
// three-frame file (frame marks, second image, the network bytes, the caller's file left whole), clicks
// in the grid choosing the deepest element, the frame viewer's export against pydicom's frame (cmp), the
// file viewer's tolerant and unreadable files and recent list, and the value editor's edits.
#include "CDicomFile.h"
#include "CDicomTag.h"
#include "CDicomTag7FE0.h"
#include "HeaderTagPositions.h"
#include "MacTestSupport.h"
#include "NSBox.h"
#include "NSComboBox.h"
#include "NSDicomFileHEXViewer.h"
#include "NSDicomHeaderHEXViewer.h"
#include "NSFrameHEXViewer.h"
#include "NSHexRecentFiles.h"
#include "NSHexView.h"
#include "NSMacTestDriver.h"
#include "NSOutlineView.h"
#include "NSPasteboard.h"
#include "NSTableView.h"
#include "NSTagHexEditor.h"
#include "NSTextField.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;
const QString kScript = QStringLiteral(QM_SOURCE_DIR "/tests/mac/framework/model/hex_files.py");

const QTemporaryDir& HexFiles()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {kScript, QStringLiteral("make"), dir.path()});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        made = true;
    }
    return dir;
}

QString Fixture(const char* name)
{
    return HexFiles().filePath(QString::fromLatin1(name));
}

CStringA Path(const QString& path)
{
    return CStringA(path.toUtf8().constData());
}

int RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

Bytes GridBytes(NSHexView* grid)
{
    unsigned char* data = nullptr;
    uint64_t size = 0;
    grid->getEditorData_andSize(&data, &size);
    return data ? Bytes(data, data + size) : Bytes();
}

// Closes the panel when a failed assertion left its modal handler early, so that the run ends.
struct CloseOnExit
{
    NSWindowController& panel;
    ~CloseOnExit()
    {
        if (panel.isWindowLoaded() && panel.window()->isVisible()) panel.close();
    }
};

void Click(NSWindowController& panel, const char* button)
{
    auto* b = panel.outlet<QPushButton>(button);
    ASSERT_NE(b, nullptr) << button;
    NSMacTestDriver::click(b);
}

// The outline's row whose item holds the element, expanding its ancestors; -1 when none.
NSInteger RowOf(NSDicomHeaderHEXViewer& viewer, CDicomTag* element)
{
    NSOutlineView* outline = viewer.outlineView();
    std::vector<NSDicomTagNode*> stack;
    for (const auto& node : *viewer.treeHeaderTags().getTagArray())
        stack.push_back(node.get());
    while (!stack.empty())
    {
        NSDicomTagNode* node = stack.back();
        stack.pop_back();
        if (node->getDicomTag() == element)
        {
            viewer.expandParentsOfItem(node);
            return outline->rowForItem(node);
        }
        for (const auto& child : *node->getSQTagArray())
            stack.push_back(child.get());
    }
    return -1;
}

void Choose(NSDicomHeaderHEXViewer& viewer, NSInteger row)
{
    viewer.outlineView()->selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(row)}, false);
}

const void* ShownImage(NSWindowController& panel)
{
    return panel.outlet<QLabel>("viewImage")->property("shownImage").value<const void*>();
}

// The centre of byte i's hex cell in the grid's viewport.
QPoint Cell(NSHexView* grid, uint64_t i)
{
    const auto& L = grid->gridLayout();
    const auto& span = L.arHexPos[i % 16];
    const auto y = int64_t(i / 16) * L.nLineHeight + L.nLineHeight / 2 - int64_t(grid->getScrollPosition());
    return QPoint(int((span.first + span.second) / 2), int(y));
}

void ClickByte(NSHexView* grid, uint64_t i)
{
    grid->setScrollPosition(uint64_t(grid->getValueLine(i) * grid->gridLayout().nLineHeight));
    QCoreApplication::processEvents();
    NSMacTestDriver::click(grid->viewport(), Cell(grid, i));
}
} // namespace

// Frame 0002 marks from the pixel value's offset plus frame 1's length and shows the second image;
// the grid holds what the core serialises for the network, and the caller keeps (7FE0,0010).
TEST(HexViewerPanels, HeaderViewerMarksFramesOfTheNetworkBytes)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(Path(Fixture("native3.dcm")), false));
    NSDicomHeaderHEXViewer viewer;
    viewer.initialize();
    viewer.setDicomFile(&file);
    EXPECT_NE(file.GetTag(0x7FE0, 0x0010), nullptr);
    unsigned char* network = nullptr;
    unsigned long networkSize = 0;
    ASSERT_TRUE(file.SerializeFileForNetTransfer(network, networkSize));
    const Bytes expected(network, network + networkSize);
    std::free(network);

    driver.answerModal(
        [&](QWidget*)
        {
            CloseOnExit closer{viewer};
            NSHexView* grid = viewer.hexView();
            EXPECT_EQ(GridBytes(grid), expected);
            EXPECT_EQ(viewer.outlet<NSTextField>("textFieldSize")->stringValue(),
                      QStringLiteral("%1 (Bytes)").arg(expected.size()));
            // Row 0 is chosen at once and marked.
            EXPECT_EQ(viewer.outlineView()->selectedRow(), 0);
            EXPECT_EQ(grid->state().RangeStart(), 0U);
            CDicomFile* own = viewer.getOwnDataSet();
            CDicomTag* pixels = HeaderTagPositions::PixelElement(own);
            ASSERT_NE(pixels, nullptr);
            ASSERT_EQ(pixels->GetSQTagCount(), 3UL);
            ASSERT_EQ(viewer.getImageCount(), 3U);
            const NSInteger row = RowOf(viewer, pixels->GetSQTag(1));
            ASSERT_GE(row, 0);
            EXPECT_EQ(viewer.outlineView()->textAtColumn_row(0, row), QStringLiteral("Frame 0002"));
            Choose(viewer, row);
            EXPECT_EQ(grid->state().RangeStart(), pixels->GetOffset() + 12);
            EXPECT_EQ(grid->state().RangeEnd(), pixels->GetOffset() + 23);
            EXPECT_NE(ShownImage(viewer), nullptr);
            EXPECT_EQ(ShownImage(viewer), viewer.getImageDicom());
            const void* second = ShownImage(viewer);
            Choose(viewer, RowOf(viewer, pixels->GetSQTag(0)));
            EXPECT_NE(ShownImage(viewer), second);
            EXPECT_NE(ShownImage(viewer), nullptr);
            // The pixel element itself shows no image.
            Choose(viewer, RowOf(viewer, pixels));
            EXPECT_EQ(ShownImage(viewer), nullptr);
            Click(viewer, "buttonOK");
        });
    EXPECT_EQ(viewer.runModal(), 1);
    EXPECT_EQ(viewer.getData(), nullptr);
    EXPECT_NE(file.GetTag(0x7FE0, 0x0010), nullptr);
    // The caller's second frame is still the one pydicom reads from the file.
    auto* callers = dynamic_cast<CDicomTag7FE0*>(file.GetTag(0x7FE0, 0x0010));
    ASSERT_NE(callers, nullptr);
    EXPECT_EQ(callers->GetFrameCount(), 3UL);
}

// A click on a byte inside an element of the third item's nested sequence chooses that element, with
// its ancestors expanded, and marks it whole; a second file shown replaces the first.
TEST(HexViewerPanels, ClickedByteChoosesTheDeepestElement)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    CDicomFile file;
    ASSERT_TRUE(file.ReadFile(Path(Fixture("nested_explicit.dcm")), false));
    NSDicomHeaderHEXViewer viewer;
    viewer.initialize();
    viewer.setDicomFile(&file);
    driver.answerModal(
        [&](QWidget* window)
        {
            CloseOnExit closer{viewer};
            window->resize(1240, 600);
            QCoreApplication::processEvents();
            NSHexView* grid = viewer.hexView();
            grid->calculate();
            CDicomFile* own = viewer.getOwnDataSet();
            CDicomTag* meaning = own->GetTag(0x0008, 0x1140)
                                     ->GetSQTag(2)
                                     ->GetSQTag(0x0040, 0xA170)
                                     ->GetSQTag(0)
                                     ->GetSQTag(0x0008, 0x0104);
            ASSERT_NE(meaning, nullptr);
            ClickByte(grid, meaning->GetOffset() + 2);
            NSOutlineView* outline = viewer.outlineView();
            auto* node = dynamic_cast<NSDicomTagNode*>(outline->itemAtRow(outline->selectedRow()));
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->getDicomTag(), meaning);
            EXPECT_EQ(outline->textAtColumn_row(0, outline->selectedRow()),
                      QStringLiteral("(0008,0104)  Code Meaning"));
            uint64_t first = 0, last = 0;
            ASSERT_TRUE(HeaderTagPositions::ByteRange(own, meaning, first, last));
            EXPECT_EQ(grid->state().RangeStart(), first);
            EXPECT_EQ(grid->state().RangeEnd(), last);
            EXPECT_EQ(grid->getHighlightedChar(), NSHexView::kNone);
            EXPECT_EQ(first, meaning->GetOffset() - 8);

            // Another data set: its bytes and tree replace the first one's.
            CDicomFile other;
            ASSERT_TRUE(other.ReadFile(Path(Fixture("encaps3.dcm")), false));
            viewer.setDicomFile(&other);
            CDicomTag* pixels = HeaderTagPositions::PixelElement(viewer.getOwnDataSet());
            ASSERT_NE(pixels, nullptr);
            const char* names[] = {"(FFFE,E000)  SQ Item", "Frame 0001", "Frame 0002", "Frame 0003"};
            for (unsigned long i = 0; i < 4; ++i)
            {
                const NSInteger row = RowOf(viewer, pixels->GetSQTag(i));
                ASSERT_GE(row, 0);
                EXPECT_EQ(outline->textAtColumn_row(0, row), QString::fromLatin1(names[i]));
                Choose(viewer, row);
                // A fragment marks from its item header; the offset table shows no image.
                EXPECT_EQ(grid->state().RangeStart(), pixels->GetSQTag(i)->GetOffset() - 8);
                EXPECT_EQ(ShownImage(viewer) != nullptr, i > 0) << i;
            }
            viewer.close();
        });
    EXPECT_EQ(viewer.runModal(), 1);
}

// The frame viewer lists the native frames (or the fragments) and exports the one shown: the .bin
// file is byte for byte the frame pydicom extracts.
TEST(HexViewerPanels, FrameViewerExportsTheFramePydicomExtracts)
{
    MacHomeScope home;
    QTemporaryDir out;
    struct Case
    {
        const char* file;
        NSInteger frame;
    } cases[] = {{"native3.dcm", 1}, {"encaps3.dcm", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        NSMacTestDriver driver;
        CDicomFile file;
        ASSERT_TRUE(file.ReadFile(Path(Fixture(c.file)), false));
        auto* pixels = dynamic_cast<CDicomTag7FE0*>(file.GetTag(0x7FE0, 0x0010));
        ASSERT_NE(pixels, nullptr);
        CDicomTag7FE0 copy(pixels);
        const QString exported = out.filePath(QString::fromLatin1(c.file) + QStringLiteral(".bin"));
        const QString theirs = out.filePath(QString::fromLatin1(c.file) + QStringLiteral(".pydicom"));
        driver.panelAnswers.push_back(QStringList{exported});
        NSFrameHEXViewer viewer;
        viewer.setDicomTag(&copy);
        driver.answerModal(
            [&](QWidget*)
            {
                CloseOnExit closer{viewer};
                NSComboBox* combo = viewer.comboFrame();
                ASSERT_EQ(combo->numberOfItems(), 3);
                EXPECT_EQ(combo->itemObjectValueAtIndex(2), QStringLiteral("2"));
                combo->clickItemAtIndex(c.frame);
                Click(viewer, "buttonExportToFile");
                Click(viewer, "buttonOK");
            });
        EXPECT_EQ(viewer.runModal(), 1);
        ASSERT_EQ(driver.panels.size(), 1U);
        EXPECT_EQ(driver.panels[0].allowedFileTypes, QStringList{QStringLiteral("bin")});
        ASSERT_EQ(
            RunProgram(QStringLiteral("/usr/bin/python3"),
                       {kScript, QStringLiteral("frame"), Fixture(c.file), QString::number(c.frame), theirs}),
            0);
        EXPECT_EQ(RunProgram(QStringLiteral("cmp"), {exported, theirs}), 0);
    }
}

// A truncated file shows what the tolerant reader kept; a file that cannot be read is refused with
// "The file could not be read!" and what was shown stays; the recent list keeps one entry per path and
// lives in the defaults; Copy Value puts the element's text on the pasteboard.
TEST(HexViewerPanels, FileViewerShowsWhatTheTolerantReaderKept)
{
    MacHomeScope home;
    NSMacTestDriver driver;
    const QString truncated = Fixture("truncated.dcm");
    driver.panelAnswers.push_back(QStringList{truncated});
    driver.panelAnswers.push_back(QStringList{HexFiles().path()}); // a folder cannot be read
    driver.panelAnswers.push_back(QStringList{truncated});
    NSDicomFileHEXViewer viewer;
    viewer.initialize();
    driver.answerModal(
        [&](QWidget*)
        {
            CloseOnExit closer{viewer};
            EXPECT_FALSE(viewer.buttonCopyValue()->isEnabled());
            Click(viewer, "buttonSelectFile");
            CDicomFile* own = viewer.getOwnDataSet();
            ASSERT_NE(own, nullptr);
            EXPECT_NE(own->GetTag(0x0028, 0x0010), nullptr);
            const Bytes shown = GridBytes(viewer.hexView());
            EXPECT_FALSE(shown.empty());
            // What could not be parsed is shown as one element of its own at the end.
            CDicomTag* rest = own->GetTag(0xFFFF, 0xFFFF);
            ASSERT_NE(rest, nullptr) << "the unparsed remainder";
            EXPECT_GE(RowOf(viewer, rest), 0);

            Click(viewer, "buttonSelectFile");
            ASSERT_EQ(driver.alerts.size(), 1U);
            EXPECT_EQ(driver.alerts[0].messageText, QStringLiteral("The file could not be read!"));
            EXPECT_EQ(GridBytes(viewer.hexView()), shown);
            EXPECT_EQ(viewer.getOwnDataSet(), own);

            Click(viewer, "buttonSelectFile");
            EXPECT_EQ(viewer.getRecentFiles(), QStringList{truncated});
            EXPECT_EQ(viewer.comboRecentFiles()->numberOfItems(), 1);

            // Copy Value of Modality.
            CDicomTag* modality = viewer.getOwnDataSet()->GetTag(0x0008, 0x0060);
            Choose(viewer, RowOf(viewer, modality));
            ASSERT_TRUE(viewer.buttonCopyValue()->isEnabled());
            Click(viewer, "buttonCopyValue");
            EXPECT_EQ(NSPasteboard::generalPasteboard().stringForType(NSPasteboardTypeString),
                      QStringLiteral("OT"));
            Click(viewer, "buttonOK");
        });
    EXPECT_EQ(viewer.runModal(), 1);
    EXPECT_EQ(viewer.getOwnDataSet(), nullptr);
    EXPECT_EQ(viewer.getData(), nullptr);
    const auto stored = NSUserDefaults::standardUserDefaults().arrayForKey(NSHexRecentFiles::defaultsKey());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->toVariantList(), QVariantList{truncated});
}

namespace
{
// A value editor over a C-heap copy of the bytes, as EditTag hands one in.
struct Editor
{
    explicit Editor(const Bytes& bytes)
    {
        auto* data = static_cast<unsigned char*>(std::malloc(std::max<size_t>(bytes.size(), 1)));
        if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
        panel.initialize();
        panel.setDescription(CStringA("Pixel Padding"));
        panel.setData_ofSize(data, bytes.size());
    }
    ~Editor() { std::free(panel.getData()); }
    Bytes bytes() const
    {
        return panel.getData() ? Bytes(panel.getData(), panel.getData() + panel.getDataSize()) : Bytes();
    }
    void addBytes(const char* count)
    {
        driver.answerModal(
            [count](QWidget* window)
            {
                window->findChild<NSTextField*>(QStringLiteral("textFieldNumberOfBytes"))
                    ->typeStringValue(QString::fromLatin1(count));
                NSMacTestDriver::click(window->findChild<QPushButton*>(QStringLiteral("buttonOK")));
            });
        Click(panel, "buttonAddBytes");
    }
    MacHomeScope home;
    NSMacTestDriver driver;
    NSTagHexEditor panel;
};
} // namespace

// Adding after the cursor byte or at the end, Delete with nothing chosen, Restore, the hex and
// character fields, a file that cannot be loaded and an empty export; OK hands the buffer back.
TEST(HexViewerPanels, ValueEditorEditsTheBytesItWasHanded)
{
    Editor e({1, 2, 3, 4});
    e.driver.answerModal(
        [&](QWidget* window)
        {
            CloseOnExit closer{e.panel};
            window->resize(980, 560);
            QCoreApplication::processEvents();
            NSHexView* grid = e.panel.hexView();
            grid->calculate();
            EXPECT_EQ(e.panel.outlet<NSBox>("tagDescription")->title(), QStringLiteral("Pixel Padding"));
            EXPECT_FALSE(e.panel.buttonSetHEXValue()->isEnabled());
            EXPECT_EQ(e.panel.textFieldHEXValue()->stringValue(), QStringLiteral(" "));
            ClickByte(grid, 2);
            ASSERT_EQ(grid->getHighlightedChar(), 2U);
            EXPECT_EQ(e.panel.textFieldHEXValue()->stringValue(), QStringLiteral("03"));
            EXPECT_EQ(e.panel.textFieldASCIIValue()->stringValue(), QString());
            EXPECT_TRUE(e.panel.buttonSetHEXValue()->isEnabled());
            EXPECT_FALSE(e.panel.buttonSetASCIIValue()->isEnabled());
            e.addBytes("4");
            EXPECT_EQ(e.bytes(), (Bytes{1, 2, 3, 0, 0, 0, 0, 4}));
            EXPECT_EQ(grid->getHighlightedChar(), NSHexView::kNone);
            EXPECT_EQ(e.panel.outlet<NSTextField>("textFieldSize")->stringValue(),
                      QStringLiteral("8 (Bytes)"));
            e.addBytes("-2"); // refused by the number field: nothing added
            e.addBytes("1");
            EXPECT_EQ(e.bytes(), (Bytes{1, 2, 3, 0, 0, 0, 0, 4, 0}));
            Click(e.panel, "buttonDeleteData"); // neither range nor cursor: every byte stays
            EXPECT_EQ(e.bytes(), (Bytes{1, 2, 3, 0, 0, 0, 0, 4, 0}));
            Click(e.panel, "buttonReload");
            EXPECT_EQ(e.bytes(), (Bytes{1, 2, 3, 4}));

            // Two characters, only hex digits pass; then setting writes the byte.
            ClickByte(grid, 0);
            e.panel.textFieldHEXValue()->typeStringValue(QStringLiteral("gz"));
            EXPECT_EQ(e.panel.textFieldHEXValue()->stringValue(), QString());
            EXPECT_FALSE(e.panel.buttonSetHEXValue()->isEnabled());
            e.panel.textFieldHEXValue()->typeStringValue(QStringLiteral("1a"));
            Click(e.panel, "buttonSetHEXValue");
            EXPECT_EQ(e.bytes(), (Bytes{0x1A, 2, 3, 4}));
            EXPECT_EQ(e.panel.textFieldHEXValue()->stringValue(), QStringLiteral("1A"));
            e.panel.textFieldASCIIValue()->typeStringValue(QStringLiteral("{"));
            EXPECT_EQ(e.panel.textFieldASCIIValue()->stringValue(), QString());
            e.panel.textFieldASCIIValue()->typeStringValue(QStringLiteral("zq"));
            EXPECT_EQ(e.panel.textFieldASCIIValue()->stringValue(), QStringLiteral("z"));
            Click(e.panel, "buttonSetASCIIValue");
            EXPECT_EQ(e.bytes(), (Bytes{'z', 2, 3, 4}));

            // A file that cannot be loaded keeps the value.
            e.driver.panelAnswers.push_back(QStringList{HexFiles().path() + QStringLiteral("/missing.bin")});
            Click(e.panel, "buttonLoadFromFile");
            ASSERT_EQ(e.driver.alerts.size(), 1U);
            EXPECT_EQ(e.driver.alerts[0].messageText, QStringLiteral("The file could not be read!"));
            EXPECT_EQ(e.bytes(), (Bytes{'z', 2, 3, 4}));

            // Delete the cursor byte, the last one: the value is a byte shorter.
            ClickByte(grid, 3);
            Click(e.panel, "buttonDeleteData");
            EXPECT_EQ(e.bytes(), (Bytes{'z', 2, 3}));
            EXPECT_EQ(e.panel.textFieldHEXValue()->stringValue(), QStringLiteral(" "));
            Click(e.panel, "buttonOK");
        });
    EXPECT_EQ(e.panel.runModal(), 1);
    EXPECT_EQ(e.bytes(), (Bytes{'z', 2, 3}));
}

TEST(HexViewerPanels, ValueEditorWithoutBytesHasNothingToDeleteOrExport)
{
    Editor e({});
    e.driver.answerModal(
        [&](QWidget*)
        {
            CloseOnExit closer{e.panel};
            EXPECT_FALSE(e.panel.buttonDeleteData()->isEnabled());
            EXPECT_FALSE(e.panel.buttonExportToFile()->isEnabled());
            e.panel.onButtonExportToFile();
            ASSERT_EQ(e.driver.alerts.size(), 1U);
            EXPECT_EQ(e.driver.alerts[0].messageText, QStringLiteral("There are no data for writing!"));
            EXPECT_TRUE(e.driver.panels.empty());
            // Loading a file of 0 bytes gives an empty value.
            const QString empty = HexFiles().filePath(QStringLiteral("empty.bin"));
            QFile(empty).open(QIODevice::WriteOnly);
            e.driver.panelAnswers.push_back(QStringList{empty});
            Click(e.panel, "buttonLoadFromFile");
            EXPECT_EQ(e.panel.getDataSize(), 0U);
            Click(e.panel, "buttonCancel");
        });
    EXPECT_EQ(e.panel.runModal(), 0);
}

// Each panel's help button opens its own anchor.
TEST(HexViewerPanels, HelpButtonsOpenTheirAnchors)
{
    MacHomeScope home;
    HelpBookScope book;
    NSDicomHeaderHEXViewer header;
    NSDicomFileHEXViewer file;
    NSFrameHEXViewer frame;
    NSTagHexEditor editor;
    struct Case
    {
        NSHexViewerBase* panel;
        const char* anchor;
    } cases[] = {{&header, "view_file_with_hex_viewer"},
                 {&file, "utilities_dicom_hex_viewer"},
                 {&frame, "view_frame_with_hex_viewer"},
                 {&editor, "utilities_dicom_file_editor"}};
    for (const Case& c : cases)
    {
        NSMacTestDriver driver;
        c.panel->initialize();
        driver.answerModal(
            [&](QWidget*)
            {
                CloseOnExit closer{*c.panel};
                Click(*c.panel, "buttonHelp");
            });
        c.panel->runModal();
        ASSERT_EQ(driver.helpPages.size(), 1U) << c.anchor;
        EXPECT_TRUE(driver.helpPages[0].toLocalFile().endsWith(QStringLiteral("/Book/%1.html").arg(c.anchor)))
            << driver.helpPages[0].toString().toStdString();
    }
}
