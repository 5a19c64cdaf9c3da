// The page settings a print job uses (paper, orientation and margins in points, kept as a QPageLayout)
// and where the job goes: to the printer the print panel chooses, or saved as a PDF file without a panel.
#pragma once

#include "MacTypes.h"

#include <QPageLayout>

class NSPrintInfo
{
  public:
    // A4 portrait with margins of 72 points left and right and 90 at the top and bottom.
    NSPrintInfo();

    // The settings every later print starts from; Page Setup changes them for the rest of the run.
    static NSPrintInfo& sharedPrintInfo();
    static void setSharedPrintInfo(const NSPrintInfo& info);

    // Of the paper as it is turned (a landscape page is wider than high).
    NSSize paperSize() const;
    double leftMargin() const;
    double rightMargin() const;
    double topMargin() const;
    double bottomMargin() const;
    // Pages print at their own size.
    double scalingFactor() const { return 1.0; }

    const QPageLayout& pageLayout() const { return m_layout; }
    void setPageLayout(const QPageLayout& layout);

    // A saving job writes a PDF file at the path, at 72 dots per inch, and shows no print panel; an
    // empty path sends the job to a printer.
    const QString& jobSavingPath() const { return m_savingPath; }
    void setJobSavingPath(const QString& path) { m_savingPath = path; }

  private:
    QPageLayout m_layout;
    QString m_savingPath;
};
