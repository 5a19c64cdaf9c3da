// The level/window tool window on real series made by pydicom: rescaled CT ranges, the disabled state,
// sliders applied on release, spins clamped at the limits, and the VOI LUT row.
#include "CDicomDoc.h"
#include "CDicomFile.h"
#include "CDicomFrame.h"
#include "CDicomSeries.h"
#include "CDlgLevelWindow.h"
#include "CWinTestDriver.h"
#include "FrontEndServices.h"
#include "GuiTestSupport.h"
#include "QtConvert.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{
std::string Files()
{
    return ScriptFiles("tests/windows/dialogs/make_level_window_files.py").toStdString();
}

// Hands back a file the caller owns, or null when ReadFile fails; the half-made file is deleted
// here, so a caller has nothing to free after a null.
CDicomFile* Read(const char* name)
{
    const std::string path = Files() + "/" + name + ".dcm";
    auto* file = new CDicomFile();
    if (!file->ReadFile(CStringA(path.c_str()), false))
    {
        delete file;
        return nullptr;
    }
    file->CreatePathStrings(CStringA(path.c_str()));
    return file;
}

// A document whose one open series is made of the named files.
std::unique_ptr<CDicomDoc> Doc(std::initializer_list<const char*> names)
{
    // A file that fails to read is left out, and the size comparison then reports it. EXPECT is
    // used because gtest's ASSERT macros return without a value and cannot stand in a function
    // that returns one.
    std::vector<CDicomFile*> files;
    for (const char* n : names)
        if (CDicomFile* f = Read(n)) files.push_back(f);
    EXPECT_EQ(files.size(), names.size());
    auto doc = std::make_unique<CDicomDoc>();
    doc->SetActiveSeries(doc->AddSeries(new CDicomSeries(files)), false);
    return doc;
}

// Counts the document's repaints.
class CountingView : public CDicomDocView
{
  public:
    Kind GetViewKind() const override { return Kind::Image; }
    void OnSeriesChanged(bool) override {}
    // The one override that counts. Series changes are ignored, so a test that sees repaints go
    // from 1 to 2 knows that one image refresh reached the view.
    void UpdateTileImageSizes(bool) override { ++repaints; }
    int GetTileCount() const override { return 1; }
    unsigned GetFirstVisible() const override { return 0; }
    void SetFirstVisible(unsigned) override {}
    int repaints = 0;
};

// Frame bitmaps that remember the VOI LUT they were made with.
struct Bitmap
{
    // Both values are copied from the fill call. The index counts from 0, so the combo entry "2"
    // shows up here as 1.
    bool useVOILUT;
    int index;
};
struct BitmapServices
{
    // The current table is saved before the body runs, and a copy of it is changed, so the
    // services not replaced here go on working. The two bitmap functions have to be replaced as a
    // pair: what one allocates as a Bitmap the other must delete as a Bitmap.
    BitmapServices() : saved(GetFrontEndServices())
    {
        FrontEndServices s = saved;
        s.fillUIImage = [](CDicomFile*, MCImage*, unsigned long, bool, int, bool, bool use,
                           int index) -> void* {
            return new Bitmap{use, index};
        };
        s.discardUIImage = [](void*& p)
        {
            // The cast back is needed because deleting through a void pointer is undefined. A null
            // pointer passes through harmlessly, and the caller's pointer is cleared so that it
            // cannot be used again.
            delete static_cast<Bitmap*>(p);
            p = nullptr;
        };
        SetFrontEndServices(s);
    }
    // Bitmaps made by the replacement must be gone before this runs, since afterwards the saved
    // discard function would receive them.
    ~BitmapServices() { SetFrontEndServices(saved); }
    FrontEndServices saved;
};

// Takes the id of an edit box: 7033 shows the centre and 7034 the width. Their sliders are 5804
// and 5805, their spins 6011 and 6000; in the VOI LUT row, 5013 is the list and 6533 the Enable
// button.
QString Text(CDlgLevelWindow& dlg, int id)
{
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id)->GetWidget())->text();
}

QSlider* Slider(CDlgLevelWindow& dlg, int id)
{
    return qobject_cast<QSlider*>(dlg.GetDlgItem(id)->GetWidget());
}

QStringList Items(CDlgLevelWindow& dlg)
{
    QStringList out;
    auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(5013)->GetWidget());
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Finds the arrow inside the spin's widget by its object name, "up" or "down". Qt's click() does
// nothing on a disabled button, so the same call also serves to show that a disabled dialog
// ignores its arrows.
void ClickArrow(CDlgLevelWindow& dlg, int spin, bool up)
{
    auto* arrow = dlg.GetDlgItem(spin)->GetWidget()->findChild<QToolButton*>(up ? "up" : "down");
    ASSERT_NE(arrow, nullptr);
    arrow->click();
}

// Every control of the window rows and the VOI LUT row.
const int kControls[] = {5804, 7033, 6011, 5805, 7034, 6000, 2024, 5013, 6533};

// The dialog bound to the document as the main frame binds it: every window applied refreshes it.
void Bind(CDlgLevelWindow& dlg, CDicomDoc& doc)
{
    // The callback holds references to both objects, so neither may be destroyed while a window
    // can still be applied. With it in place a change takes the full round: the dialog or a test
    // changes the window, the document calls back, and SetDocument reads the values into the
    // controls again.
    doc.m_fnWindowLevelChanged = [&dlg, &doc]() { dlg.SetDocument(&doc); };
    dlg.SetDocument(&doc);
}
} // namespace

TEST(CDlgLevelWindow, StartsHiddenAndDisabledAndStaysSoForColourImages)
{
    CWinTestDriver driver;
    CDlgLevelWindow dlg;
    ASSERT_TRUE(dlg.Create(1040));
    EXPECT_FALSE(dlg.IsWindowVisible());
    CString band;
    dlg.GetTitle(band);
    EXPECT_EQ(band, u"Level - Window");
    for (int id : kControls)
        EXPECT_FALSE(dlg.GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_EQ(Text(dlg, 7033), "0");
    EXPECT_EQ(Text(dlg, 7034), "0");
    EXPECT_EQ(dlg.GetDlgItem(6533)->GetWindowText(), u"Enable");

    // Grey CT: live. An RGB frame: everything off again, both rows at 0.
    auto ct = Doc({"lut3a"});
    dlg.SetDocument(ct.get());
    EXPECT_TRUE(dlg.GetDlgItem(5804)->IsWindowEnabled());
    auto rgb = Doc({"rgb"});
    // The same dialog goes from grey to RGB on purpose: controls left enabled, or slider ranges
    // left over from the CT, would show up in the checks that follow.
    dlg.SetDocument(rgb.get());
    for (int id : kControls)
        EXPECT_FALSE(dlg.GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_EQ(Text(dlg, 7033), "0");
    EXPECT_EQ(Text(dlg, 7034), "0");
    EXPECT_EQ(Slider(dlg, 5804)->maximum(), 0);
    EXPECT_EQ(Slider(dlg, 5805)->maximum(), 0);
    // Buttons of a disabled dialog change nothing and apply nothing.
    ClickArrow(dlg, 6011, true);
    EXPECT_EQ(Text(dlg, 7033), "0");
}

TEST(CDlgLevelWindow, RescaledCTShowsHounsfieldRangesAndAppliedWindows)
{
    CWinTestDriver driver;
    auto doc = Doc({"lut3a"});
    CDicomSeries* series = doc->GetActiveSeries();
    CDlgLevelWindow dlg;
    ASSERT_TRUE(dlg.Create(1040));
    Bind(dlg, *doc);
    // The header's window, in rescaled units, and the series' own limits.
    EXPECT_EQ(Text(dlg, 7033), "40");
    EXPECT_EQ(Text(dlg, 7034), "400");
    EXPECT_EQ(Slider(dlg, 5804)->minimum(), series->GetMinCenter());
    EXPECT_EQ(Slider(dlg, 5804)->maximum(), series->GetMaxCenter());
    EXPECT_EQ(Slider(dlg, 5805)->minimum(), series->GetMinWidth());
    EXPECT_EQ(Slider(dlg, 5805)->maximum(), series->GetMaxWidth());
    // Hounsfield units put water at 0 and air near -1000, so a centre range that suits CT has to
    // reach below zero.
    EXPECT_LT(series->GetMinCenter(), 0);
    EXPECT_EQ(dlg.m_nMinCenter, series->GetMinCenter());

    // A window applied from elsewhere (a preset) reads back unchanged.
    doc->ChangeWindowLevel(-500, 1500);
    // Nothing here calls SetDocument: the text can change only through the callback that Bind
    // installed. A negative centre also shows that the sign survives the way through edit and
    // slider.
    EXPECT_EQ(Text(dlg, 7033), "-500");
    EXPECT_EQ(Text(dlg, 7034), "1500");
    EXPECT_EQ(series->GetCurrentCenter(0), -500);
    EXPECT_EQ(Slider(dlg, 5804)->value(), -500);
    doc->ChangeWindowLevel(40, 400);
    EXPECT_EQ(Text(dlg, 7033), "40");
    EXPECT_EQ(Text(dlg, 7034), "400");
}

TEST(CDlgLevelWindow, SlidersApplyOnReleaseAndSpinsStopAtTheLimits)
{
    CWinTestDriver driver;
    auto doc = Doc({"lut3a"});
    CDicomSeries* series = doc->GetActiveSeries();
    CDlgLevelWindow dlg;
    ASSERT_TRUE(dlg.Create(1040));
    Bind(dlg, *doc);
    dlg.ShowWindow(SW_SHOW);

    // A keyboard-like move shows the value and applies nothing.
    QSlider* centre = Slider(dlg, 5804);
    // From the header's 40 the slider goes to 47. The edit follows at once, while the series keeps
    // 40 because no mouse button was released.
    centre->setSliderPosition(centre->value() + 7);
    EXPECT_EQ(Text(dlg, 7033), "47");
    EXPECT_EQ(series->GetCurrentCenter(0), 40);

    // Letting the mouse go applies what the slider shows.
    const QPoint inside(centre->width() - 2, centre->height() / 2);
    // Pressing two pixels from the right end moves the slider up. The exact value depends on the
    // slider's width and style, so the test asks for more than 47 and keeps what the edit shows
    // for the comparison after the release.
    QMouseEvent press(QEvent::MouseButtonPress, inside, centre->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(centre, &press);
    const int shown = Text(dlg, 7033).toInt();
    EXPECT_GT(shown, 47);
    EXPECT_EQ(series->GetCurrentCenter(0), 40);
    // For a release, Qt names the button let go in one argument and the buttons still held in the
    // next, hence LeftButton followed by NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, inside, centre->mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(centre, &release);
    EXPECT_EQ(series->GetCurrentCenter(0), shown);
    EXPECT_EQ(Text(dlg, 7033).toInt(), shown);

    // The upper arrow raises by one; at the upper limit it stays there and applies it again.
    ClickArrow(dlg, 6000, true);
    // An arrow needs no release: 400 becomes 401 in the edit, the series and the slider with one
    // click. The two clicks down that follow lead through 400 to 399.
    EXPECT_EQ(Text(dlg, 7034), "401");
    EXPECT_EQ(series->GetCurrentWidth(0), 401);
    EXPECT_EQ(Slider(dlg, 5805)->value(), 401);
    ClickArrow(dlg, 6000, false);
    ClickArrow(dlg, 6000, false);
    EXPECT_EQ(series->GetCurrentWidth(0), 399);
    doc->ChangeWindowLevel(dlg.m_nMaxCenter, 399);
    doc->ChangeWindowLevel(40, 399);
    // Moves only the dialog to its upper limit; the series stays at the 40 applied just before.
    // The series can therefore reach the maximum only if the click applies the value even though
    // it cannot raise it.
    dlg.SetCenterRange(dlg.m_nMinCenter, dlg.m_nMaxCenter, dlg.m_nMaxCenter);
    ClickArrow(dlg, 6011, true);
    EXPECT_EQ(Text(dlg, 7033).toInt(), dlg.m_nMaxCenter);
    EXPECT_EQ(series->GetCurrentCenter(0), dlg.m_nMaxCenter);
    // The lower limit likewise.
    dlg.SetCenterRange(dlg.m_nMinCenter, dlg.m_nMaxCenter, dlg.m_nMinCenter);
    // The series still holds the upper limit from the step before, so finding the lower one there
    // proves that this click applied it.
    ClickArrow(dlg, 6011, false);
    EXPECT_EQ(series->GetCurrentCenter(0), dlg.m_nMinCenter);
}

TEST(CDlgLevelWindow, VOILUTRowListsTheSmallestCountOrIsDisabled)
{
    CWinTestDriver driver;
    CDlgLevelWindow dlg;
    ASSERT_TRUE(dlg.Create(1040));
    struct Case
    {
        // The list offers only as many entries as the file with the fewest LUTs can serve. In the
        // second case the short file stands in the middle, so taking the count from the first or
        // the last file would give three entries instead of two; in the third, one file without a
        // LUT empties the row.
        std::initializer_list<const char*> files;
        QStringList items;
        bool enabled;
    };
    const Case cases[] = {{{"lut3a", "lut3b"}, {"1", "2", "3"}, true},
                          {{"lut3a", "lut2", "lut3b"}, {"1", "2"}, true},
                          {{"lut3a", "lut0"}, {}, false}};
    for (const Case& c : cases)
    {
        auto doc = Doc(c.files);
        dlg.SetDocument(doc.get());
        EXPECT_EQ(Items(dlg), c.items);
        for (int id : {2024, 5013, 6533})
            EXPECT_EQ(dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE, c.enabled) << id;
        // The window rows stay live either way.
        EXPECT_TRUE(dlg.GetDlgItem(5804)->IsWindowEnabled());
        // The document dies at the end of this pass while the dialog lives on into the next, so
        // the dialog has to let go of it first.
        dlg.SetDocument(nullptr);
    }
}

TEST(CDlgLevelWindow, ChosenVOILUTShowsAtOnceOnlyWhileEnabled)
{
    CWinTestDriver driver;
    // Declared before the document, and so destroyed after it: the replaced discard function is
    // still installed when the document goes.
    BitmapServices bitmaps;
    auto doc = Doc({"lut3a", "lut3b"});
    CountingView view;
    doc->AddView(&view);
    CDicomSeries* series = doc->GetActiveSeries();
    CDlgLevelWindow dlg;
    ASSERT_TRUE(dlg.Create(1040));
    Bind(dlg, *doc);
    auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(5013)->GetWidget());
    auto* check = qobject_cast<QPushButton*>(dlg.GetDlgItem(6533)->GetWidget());
    const auto choose = [combo](int index)
    {
        // Qt emits activated only when a user picks an entry, not when code sets the index, so the
        // signal is sent by hand after the index is in place.
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    };

    // Unchecked: a choice changes nothing.
    choose(2);
    EXPECT_EQ(series->GetFrame(0)->GetVOILUT(), 0);
    EXPECT_EQ(view.repaints, 0);

    // Puts the list back on "1" before the LUT is switched on, so that the first bitmaps are
    // expected with index 0 and the later change to 1 can be seen.
    choose(0);
    check->click();
    EXPECT_TRUE(check->isChecked());
    // The caption names what the next click will do, not the present state: "Disable" while the
    // LUT is on, "Enable" while it is off.
    EXPECT_EQ(dlg.GetDlgItem(6533)->GetWindowText(), u"Disable");
    EXPECT_TRUE(series->IsVOILUTEnabled());
    EXPECT_EQ(view.repaints, 1);
    for (unsigned long i = 0; i < series->GetFrameCount(); ++i)
    {
        auto* shown = static_cast<Bitmap*>(series->GetFrame(i)->GetUIImage(false));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->useVOILUT);
        EXPECT_EQ(shown->index, 0);
    }

    // "2" while enabled: every frame's bitmap is made again with the second LUT, and the views repaint.
    choose(1);
    EXPECT_EQ(view.repaints, 2);
    for (unsigned long i = 0; i < series->GetFrameCount(); ++i)
    {
        CDicomFrame* frame = series->GetFrame(i);
        // Has to be checked before GetUIImage asks for the new bitmap. The empty cache shows that
        // the choice dropped the old one.
        EXPECT_EQ(frame->GetCachedUIImage(), nullptr);
        EXPECT_EQ(static_cast<Bitmap*>(frame->GetUIImage(false))->index, 1);
    }

    check->click();
    EXPECT_FALSE(series->IsVOILUTEnabled());
    EXPECT_EQ(dlg.GetDlgItem(6533)->GetWindowText(), u"Enable");
    EXPECT_FALSE(static_cast<Bitmap*>(series->GetFrame(0)->GetUIImage(false))->useVOILUT);
    // The view is a local declared after the document and is destroyed first, so it must be taken
    // out of the document's list here.
    doc->RemoveView(&view);
    doc->CloseAllSeries();
}
