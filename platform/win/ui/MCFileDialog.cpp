#include "MCFileDialog.h"

#include "QtConvert.h"

#include <algorithm>

#include <QBoxLayout>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QSortFilterProxyModel>
#include <QToolButton>

namespace
{
constexpr int kPictureSide = 128;
constexpr UINT kPreviewButtonId = 1119;

// The layout that holds the widget, searched from the top layout down.
QBoxLayout* LayoutHolding(QLayout* layout, QWidget* widget)
{
    if (!layout || !widget) return nullptr;
    if (auto* box = qobject_cast<QBoxLayout*>(layout); box && box->indexOf(widget) >= 0) return box;
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* found = LayoutHolding(layout->itemAt(i)->layout(), widget)) return found;
    return nullptr;
}

// Shows the files of the chosen filter as the Windows patterns match them, "*." (no extension) among
// them, which the kit's own patterns cannot say: the kit is given "*" for it and this model sorts out.
class FilterPatternModel : public QSortFilterProxyModel
{
  public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetPatterns(QStringList patterns)
    {
        m_patterns = std::move(patterns);
        invalidateFilter();
    }

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!files || m_patterns.isEmpty()) return true;
        const QModelIndex index = files->index(row, 0, parent);
        return files->isDir(index) || MatchesFileFilter(m_patterns, files->fileName(index));
    }

  private:
    QStringList m_patterns;
};
} // namespace

MCFileDialog::MCFileDialog(BOOL bOpen, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                           CWnd* pParent)
    : CFileDialog(bOpen, defaultExt, fileName, flags, filter, pParent), m_btnPreview(*this)
{
}

MCFileDialog::~MCFileDialog()
{
    // The windows let go of their widgets before the dialog's widget takes them along.
    m_wndPreview.Detach();
    m_btnPreview.Detach();
    m_wndDialog.Detach();
    m_pDialog.reset();
}

BOOL MCFileDialog::Create()
{
    if (m_pDialog) return TRUE;
    m_pDialog = std::make_unique<QFileDialog>(m_pParent ? m_pParent->GetWidget() : nullptr);
    QFileDialog& dialog = *m_pDialog;
    // Only the toolkit's own dialog can take the button and the box.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_bOpenFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!m_strTitle.IsEmpty()) dialog.setWindowTitle(ToQString(m_strTitle));
    const std::vector<QStringList> patterns = FileFilterPatterns(m_strFilter);
    if (std::any_of(patterns.begin(), patterns.end(),
                    [](const QStringList& p) { return p.contains(QStringLiteral("*.")); }))
    {
        auto* model = new FilterPatternModel(&dialog);
        model->SetPatterns(patterns.front());
        dialog.setProxyModel(model);
        // The names say what each filter shows; the kit's patterns would name "*" for files without
        // extension.
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        QObject::connect(&dialog, &QFileDialog::filterSelected, model,
                         [&dialog, model, patterns](const QString& chosen)
                         {
                             const qsizetype n = dialog.nameFilters().indexOf(chosen);
                             if (n >= 0 && size_t(n) < patterns.size()) model->SetPatterns(patterns[size_t(n)]);
                         });
    }
    if (!m_strFilter.IsEmpty()) dialog.setNameFilters(QtFileFilter(m_strFilter).split(QStringLiteral(";;")));
    const CString proposed = GetPathName();
    if (!m_strInitialFolder.IsEmpty()) dialog.setDirectory(ToQString(m_strInitialFolder));
    if (!proposed.IsEmpty()) dialog.selectFile(ToQString(proposed));
    m_wndDialog.Attach(&dialog);

    m_btnPreview.Create(m_strPreviewText, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 60, 22),
                        &m_wndDialog, kPreviewButtonId);
    m_btnPreview.EnableWindow(FALSE);
    m_wndPreview.Create(CRect(0, 0, kPictureSide, kPictureSide), &m_wndDialog);
    if (QWidget* box = m_wndPreview.GetWidget()) box->setFixedSize(kPictureSide, kPictureSide);

    // The button joins the heading's row of tool buttons, the box the column right of the file list.
    QWidget* heading = dialog.findChild<QToolButton*>(QStringLiteral("detailModeButton"));
    if (QBoxLayout* row = LayoutHolding(dialog.layout(), heading))
        row->addWidget(m_btnPreview.GetWidget());
    else if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(m_btnPreview.GetWidget(), 0, grid->columnCount());
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(m_wndPreview.GetWidget(), 1, grid->columnCount(), Qt::AlignTop | Qt::AlignHCenter);

    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog,
                     [this](const QString& path) { OnSelectionChanged(FromQString(path)); });
    return TRUE;
}

INT_PTR MCFileDialog::DoModal()
{
    if (INT_PTR answer = IDCANCEL; AnswerByHook(answer)) return answer;
    Create();
    const int result = m_pDialog->exec();
    const QStringList chosen = m_pDialog->selectedFiles();
    OnSelectionChanged(CString());
    if (result != QDialog::Accepted || chosen.isEmpty()) return IDCANCEL;
    SetPathName(FromQString(chosen.front()));
    return IDOK;
}

void MCFileDialog::OnSelectionChanged(const CString& path)
{
    // The picture goes before the file that holds it.
    m_wndPreview.SetPicture(nullptr);
    m_pSelected.reset();
    if (!path.IsEmpty() && m_fnReadFile && QFileInfo(ToQString(path)).isFile())
        m_pSelected = m_fnReadFile(path);
    m_wndPreview.SetPicture(m_pSelected ? m_pSelected->GetPicture() : nullptr);
    m_btnPreview.EnableWindow(m_pSelected && m_pSelected->IsDicom());
}

void MCFileDialog::OnPreviewButtonUp()
{
    if (m_pSelected && m_pSelected->IsDicom()) m_pSelected->RunPreview(&m_wndDialog);
}

void MCFileDialog::CPreviewButton::OnLButtonUp(UINT flags, CPoint point)
{
    Default();
    m_owner.OnPreviewButtonUp();
}
