// Opens part of one series of a DICOMDIR: a range of its files with a step, consecutive blocks of K
// files (every S-th of each) as series of their own, every n-th file, or all of them. Beside the
// choices: a picture of the series' first file, the machine's memory and, on request, an estimate of
// what the chosen files need. The window stays open after each open; the shell's opening delegate
// reads the files.
//
// The cut records are scratch copies in trees of their own, kept by the core's application object like
// every tree: the DICOMDIR shown is never changed, so the series opened from it before (and the loader
// jobs that point at its records) stay valid, and each cut series reverts to its own files.
#pragma once

#include "NSWindowController.h"
#include "TreeDICOMDIR.h"

#include <memory>

class CDicomDir;
class CDicomDirSeries;
class NSImage;
class OpeningDelegate;

class NSOpenRange : public NSWindowController
{
  public:
    explicit NSOpenRange(NSString nibName = QStringLiteral("NSOpenRange"));
    ~NSOpenRange() override;

    // Before the window loads; the directory stays the caller's and must outlive the window.
    void setDICOMDIR(CDicomDir* dir) { pDicomdir = dir; }
    // Who opens the cut series; the application's delegate when not set.
    void setOpener(OpeningDelegate* opener) { m_opener = opener; }
    // Runs the window modally until it closes; always 0.
    NSModalResponse runModal();

    void treeSelectionChanged();
    void onRadioOpenRange();
    void onRadioOpenSubSeries();
    void onRadioOpenSubset();
    void onRadioOpenAll();
    void onCheckBoxImageEnabled();
    void onCheckBoxCalculateMemory();
    // Keeps only digits, "+", "-" and backspace of what the field holds.
    void controlTextDidChange(const char* field);
    void onButtonOpen();
    void onButtonDone();
    void onButtonHelp();

    void enableControls();
    // 0 range, 1 sub-series, 2 subset, 3 all files, -1 without a series.
    int choice() const;
    void calculateMemRequired(int choice);

    // Removes files so that those at indexes 0, k, 2k, ... remain (k >= 1).
    static void thinSeries(CDicomDirSeries& series, long k);
    // Keeps the files from index `from` to index `to` (clamped to the last), every `step`-th of them.
    static void cutToRange(CDicomDirSeries& series, long from, long to, long step);
    // Keeps block t of K files, every S-th of it.
    static void cutToBlock(CDicomDirSeries& series, unsigned long t, long k, long s);

    TreeDICOMDIR* treeDICOMDIR() { return &m_tree; }

    long closeCode = 0;
    CDicomDir* pDicomdir = nullptr;
    std::shared_ptr<NSSeriesNode> selectedSeries;
    CDicomDirSeries* pSeries = nullptr;
    NSImage* imageDicom = nullptr; // owned
    // The program's pictures for nothing to show and for the picture switched off (not owned).
    NSImage* imageStop = nullptr;
    NSImage* imageDenied = nullptr;

  protected:
    void windowDidLoad() override;
    void windowWillClose() override;

  private:
    // The series node of the outline's selected row and its record; false when the row is no series.
    bool SelectedSeries(std::shared_ptr<NSSeriesNode>& node, CDicomDirSeries*& record) const;
    // A new tree of the application's holding a copy of the selected series alone, with the
    // DICOMDIR's folder and password; null when it cannot be made.
    CDicomDir* ScratchTree(const NSTreeContent& where) const;
    // Turns the radio of the choice on and the other three off, then refreshes.
    void SetChoice(int choice);
    int FieldValue(const char* name) const;
    void SetFieldValue(const char* name, long value);
    // `kind` names what is shown ("file", "stop", "denied") for the layout and tests.
    void ShowPicture(const NSImage* image, const char* kind);
    void ShowMemoryAvailable();
    OpeningDelegate* Opener() const;

    TreeDICOMDIR m_tree;
    OpeningDelegate* m_opener = nullptr;
};
