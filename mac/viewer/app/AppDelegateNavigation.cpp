// The main window's controls follow the active series and its active frame; the view switch.
#include "AppDelegate.h"

#include "CDicomSeries.h"
#include "DICOMSeries.h"
#include "NSColor.h"
#include "NSPopUpButton.h"
#include "NSSegmentedControl.h"
#include "NSSlider.h"
#include "NSViewFrames.h"
#include "NSViewMPR.h"
#include "NSViewPane.h"
#include "NSViewSeries.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace
{
void SetLabelColor(QLabel* label, double red, double green, double blue)
{
    if (!label) return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText,
                     NSColor::colorWithCalibratedRed_green_blue_alpha(red, green, blue, 1).toQColor());
    label->setPalette(palette);
}

void SetText(QLabel* label, const QString& text)
{
    if (label) label->setText(text);
}
} // namespace

NSViewFrames* AppDelegate::visibleView() const
{
    if (viewFrames && !viewFrames->isHidden()) return viewFrames;
    if (viewSeries && !viewSeries->isHidden()) return viewSeries;
    if (viewMPR && !viewMPR->isHidden()) return viewMPR;
    return nullptr;
}

void AppDelegate::onSeriesChanged(bool reset)
{
    onFrameChanged();
    if (viewMPR) viewMPR->onSeriesChanged(reset);
    if (viewSeries) viewSeries->onSeriesChanged(reset);
    if (viewFrames) viewFrames->onSeriesChanged(reset);
    redrawPane();

    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    if (buttonEnableLUT)
    {
        buttonEnableLUT->setEnabled(series && series->HasVOILUT());
        buttonEnableLUT->setChecked(series && series->HasVOILUT() && series->IsVOILUTEnabled());
    }
    if (active && series)
    {
        const bool hasFrames = active->getFrameCount() != 0;
        if (hasFrames)
        {
            SetText(textFieldStudyFrames, QStringLiteral("Study Frames: %1").arg(theDoc->getStudyFrames()));
            SetText(textFieldSeriesFrames, QStringLiteral("Series Frames: %1").arg(series->GetFrameCount()));
            SetLabelColor(textFieldSlider, 0.125, 0.125, 0.8);
        }
        else
        {
            SetText(textFieldStudyFrames, QStringLiteral("Study Frames:"));
            SetText(textFieldSeriesFrames, QStringLiteral("Series Frames:"));
            SetLabelColor(textFieldSlider, 0.66, 0.66, 0.66);
        }
        if (sliderFrame)
        {
            sliderFrame->setEnabled(hasFrames);
            if (viewMPR && !viewMPR->isHidden())
            {
                sliderFrame->setMinValue(series->GetVolumeStartFrame());
                sliderFrame->setMaxValue(series->GetVolumeEndFrame());
            }
            else
            {
                sliderFrame->setMinValue(0);
                sliderFrame->setMaxValue(double(active->getFrameCount()) - 1);
            }
            sliderFrame->setIntValue(active->getActiveFrame());
        }
        if (buttonActiveFrame)
        {
            buttonActiveFrame->setEnabled(hasFrames);
            buttonActiveFrame->setText(QStringLiteral("Active Frame: %1").arg(active->getActiveFrame()));
        }
        if (menuPalettes) menuPalettes->setEnabled(true);
    }
    else
    {
        if (sliderFrame)
        {
            sliderFrame->setEnabled(false);
            sliderFrame->setIntValue(0);
        }
        SetLabelColor(textFieldSlider, 0.66, 0.66, 0.66);
        if (buttonActiveFrame)
        {
            buttonActiveFrame->setEnabled(false);
            buttonActiveFrame->setText(QStringLiteral("Active Frame:"));
        }
        SetText(textFieldStudyFrames, QStringLiteral("Study Frames:"));
        SetText(textFieldSeriesFrames, QStringLiteral("Series Frames:"));
        if (menuPalettes)
        {
            menuPalettes->setEnabled(false);
            menuPalettes->selectItemWithTag(5150);
        }
    }
}

void AppDelegate::onFrameChanged()
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    if (!series) return;
    if (viewFrames)
    {
        // Keeps the active frame inside the frames view's tiles (unsigned comparisons).
        const unsigned long a = (unsigned long)series->GetActiveFrame();
        const unsigned long n = (unsigned long)viewFrames->getTilesCount();
        const unsigned long f = viewFrames->getFirstVisibleFrame();
        const unsigned long c = (unsigned long)series->GetFrameCount();
        if (a == 0)
            viewFrames->setFirstVisibleFrame(0);
        else if (a == c - 1)
        {
            if (a >= n - 1) viewFrames->setFirstVisibleFrame(a - n + 1);
        }
        else if (a > f + n - 1)
            viewFrames->setFirstVisibleFrame(a - n + 1);
        else if (a < f)
            viewFrames->setFirstVisibleFrame(a);
    }
    redrawViews();
}

void AppDelegate::updateFrameSlider()
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    if (!active || !series) return;
    if (active->getFrameCount() != 0)
    {
        SetText(textFieldStudyFrames, QStringLiteral("Study Frames: %1").arg(theDoc->getStudyFrames()));
        SetText(textFieldSeriesFrames, QStringLiteral("Series Frames: %1").arg(series->GetFrameCount()));
    }
    else
    {
        SetText(textFieldStudyFrames, QStringLiteral("Study Frames:"));
        SetText(textFieldSeriesFrames, QStringLiteral("Series Frames:"));
    }
    if (sliderFrame) sliderFrame->setIntValue(active->getActiveFrame());
    if (buttonActiveFrame) buttonActiveFrame->setText(QStringLiteral("Active Frame: %1").arg(active->getActiveFrame()));
}

void AppDelegate::redrawPane()
{
    if (viewPane) viewPane->update();
}

void AppDelegate::redrawViews()
{
    if (NSViewFrames* view = visibleView()) view->update();
    redrawPane();
}

void AppDelegate::calculateTileSizesAndScales(int fit)
{
    if (viewFrames) viewFrames->calculateTileSizesAndScales(fit != 0);
    if (viewSeries) viewSeries->calculateTileSizesAndScales(fit != 0);
    if (viewMPR) viewMPR->calculateTileSizesAndScales(fit != 0);
}

void AppDelegate::sliderFrameValueChanged(QObject* sender)
{
    onSliderChanged(sender);
}

void AppDelegate::onSliderChanged(QObject*)
{
    if (!sliderFrame) return;
    setActiveFrame(sliderFrame->intValue());
}

void AppDelegate::setActiveFrame(int frame)
{
    DICOMSeries* active = theDoc ? theDoc->getSeries() : nullptr;
    CDicomSeries* series = active ? active->getDICOMSeries() : nullptr;
    if (!series) return;
    series->SetActiveFrame(frame);
    if (sliderFrame) sliderFrame->setIntValue(active->getActiveFrame());
    if (buttonActiveFrame) buttonActiveFrame->setText(QStringLiteral("Active Frame: %1").arg(active->getActiveFrame()));
    onFrameChanged();
}

void AppDelegate::onTabClick(QObject* sender)
{
    auto* control = dynamic_cast<NSSegmentedControl*>(sender);
    if (!control) return;
    selectedTab = control->selectedSegment();
    NSViewFrames* views[3] = {viewSeries, viewFrames, viewMPR};
    if (selectedTab >= 0 && selectedTab <= 2)
    {
        for (int i = 0; i < 3; ++i)
            if (views[i] && i != selectedTab) views[i]->hide();
        if (NSViewFrames* shown = views[selectedTab])
        {
            shown->show();
            shown->update();
        }
        if (selectedTab == 2 && theDoc && theDoc->setActiveSeries(theDoc->getActiveSeries()) && viewMPR)
            viewMPR->onSeriesChanged(true);
    }
    onSeriesChanged(false);
}
