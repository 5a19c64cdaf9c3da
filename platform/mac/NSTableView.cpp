/*
 * Shows a data source's rows in a QTableView through a private item model that stores no cell
 * values. Qt asks the model, the model asks the data source or delegate, and edits and check-box
 * clicks go back the same way. Row and column counts change only inside a model reset, so Qt and
 * the view agree on them in between. reloadData takes a new row count, puts the selection back by
 * row number and reports at most one selection change. The remaining code fits column widths to
 * titles and contents and scrolls by animating the two scroll bars.
 */
#include "NSTableView.h"

#include "NSNib.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>

namespace
{
// The comma expression calls registerClass during static initialisation and then yields true; the
// constant exists only to make that call happen.
const bool g_registered = (NSNib::registerClass(QStringLiteral("NSTableView"),
                                                [](QWidget* parent) { return new NSTableView(parent); }),
                           true);
} // namespace

// The view's rows and columns as Qt sees them; every answer comes from the data source, the row
// count from the last reload.
class NSTableView::Model : public QAbstractTableModel
{
  public:
    explicit Model(NSTableView* view) : m_view(view) {}

    // Counts may change only inside the callback: Qt's views drop their indexes around it. The
    // selection model also clears itself on a reset without emitting selectionChanged, which is
    // why reloadData restores the selection and compares it itself.
    void reset(const std::function<void()>& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }

    // Answers from the stored count, not the data source, so the number Qt sees cannot change
    // between two resets. A valid parent has no rows because a table has no child items.
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_view->m_rows);
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_view->m_columns.count());
    }

    // Text cells of the columns named by identifier in the view's "editableColumns" property are edited
    // in place; the data source decides what is kept.
    bool IsEditable(const NSTableColumn* column) const
    {
        return column && !column->hasCheckBoxCell() &&
               m_view->property("editableColumns").toStringList().contains(column->identifier());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        NSTableColumn* column = m_view->m_columns.at(index.column());
        if (!column || !m_view->m_dataSource || index.row() >= m_view->m_rows) return {};
        // The editor gets a string whatever type the source returned, because Qt picks the kind of
        // editor by the value's type; a number would open a spin box instead of a text field.
        if (role == Qt::EditRole && IsEditable(column))
            return m_view->m_dataSource->tableView_objectValueForTableColumn_row(m_view, column, index.row()).toString();
        if (NSItemCells::IsValueRole(role))
            return NSItemCells::ShownValue(
                *column, role,
                [&] {
                    return m_view->m_dataSource->tableView_objectValueForTableColumn_row(m_view, column,
                                                                                         index.row());
                });
        if (NSItemCells::IsColourRole(role) && m_view->m_delegate)
        {
            // The delegate starts from a fresh appearance at each colour query, so it may be
            // called several times while one cell is painted, and nothing it set for another cell
            // carries over.
            NSCellAppearance cell;
            m_view->m_delegate->tableView_willDisplayCell_forTableColumn_row(m_view, cell, column,
                                                                             index.row());
            return NSItemCells::Colour(cell, role);
        }
        return {};
    }

    // Handles two kinds of edit: text in an editable column and the state of a check box; anything
    // else returns false. No dataChanged signal is sent. Repainting the viewport makes Qt ask
    // data() again for the visible cells, including others that changed along with the edited one.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        NSTableColumn* column = m_view->m_columns.at(index.column());
        if (role == Qt::EditRole && IsEditable(column))
        {
            // The committed text goes to the data source as it is; the cell shows what it kept.
            if (m_view->m_dataSource)
                m_view->m_dataSource->tableView_setObjectValue_forTableColumn_row(m_view, value.toString(), column,
                                                                                  index.row());
            m_view->viewport()->update();
            return true;
        }
        if (role != Qt::CheckStateRole || !column || !column->hasCheckBoxCell()) return false;
        // The source gets the new state before the column's action is sent, so the action already
        // finds it stored.
        if (m_view->m_dataSource)
            m_view->m_dataSource->tableView_setObjectValue_forTableColumn_row(
                m_view, NSItemCells::CheckedNumber(value), column, index.row());
        // The action may reload the view, so the index is not used after it.
        column->sendAction();
        m_view->viewport()->update();
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        NSTableColumn* column = m_view->m_columns.at(index.column());
        Qt::ItemFlags f = NSItemCells::Flags(column);
        if (IsEditable(column)) f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return NSItemCells::HeaderTitle(m_view->m_columns.at(section), orientation, role);
    }

  private:
    NSTableView* m_view;
};

NSTableView::NSTableView(QWidget* parent) : NSItemViewBase(parent), m_model(std::make_unique<Model>(this))
{
    // setModel also creates the selection model, so the connection to selectionChanged at the end
    // of this constructor has to come after it.
    setModel(m_model.get());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Only cells of editable columns open an editor; a double click stays the double action's.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    verticalHeader()->hide();
    // Rows move by pixels, as the clip view of a table scrolls, so a row can stand in the middle.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setStretchLastSection(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SelectionChanged(); });
}

NSTableView::~NSTableView()
{
    // The model goes first: Qt's views still reach it while they tear down.
    setModel(nullptr);
}

void NSTableView::ResetModel(const std::function<void()>& change)
{
    m_model->reset(change);
}

void NSTableView::ColumnsChanged()
{
    // A width of 0 or less leaves the column at the width it has. The last column is skipped
    // because its section stretches over the remaining room.
    for (NSInteger i = 0; i < m_columns.count(); ++i)
        if (m_columns.at(i)->width() > 0 && i + 1 < m_columns.count())
            setColumnWidth(int(i), int(m_columns.at(i)->width()));
}

void NSTableView::sizeColumnsToFitTitles()
{
    QHeaderView* header = horizontalHeader();
    // The model sends no signal when a title's translation changes, so the header is told by hand.
    header->headerDataChanged(Qt::Horizontal, 0, int(m_columns.count()) - 1);
    for (int i = 0; i < int(m_columns.count()); ++i)
    {
        // The style measures the title with the header's own font and margins, so the result is
        // the full section width and not just the text's.
        QStyleOptionHeader option;
        option.initFrom(header);
        option.section = i;
        option.text = model()->headerData(i, Qt::Horizontal).toString();
        const int need = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
        if (header->sectionSize(i) < need) setColumnWidth(i, need);
    }
}

// Works in three steps: measure each column's title and need, find the largest cap at which the
// other columns leave the last one its need, then set the widths. Example with titles of 40, needs
// of 200, 100 and 120 and room for 300: the first two may take 180 together, the cap becomes 90,
// and the widths are 90, 90 and the remaining 120.
void NSTableView::sizeColumnsToFitContents()
{
    const int columns = int(m_columns.count());
    if (columns == 0) return;
    QHeaderView* header = horizontalHeader();
    header->headerDataChanged(Qt::Horizontal, 0, columns - 1);
    std::vector<int> title(static_cast<size_t>(columns)), need(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i)
    {
        QStyleOptionHeader option;
        option.initFrom(header);
        option.section = i;
        option.text = model()->headerData(i, Qt::Horizontal).toString();
        title[size_t(i)] = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
        // A need is never below the title's width, so a column with short or no values still shows
        // its title.
        need[size_t(i)] = std::max(title[size_t(i)], sizeHintForColumn(i));
    }
    const int room = viewport()->width();
    const int last = columns - 1;
    // The widest any column but the last may be: all of its need when there is room, else lowered until
    // the last column's need fits beside them.
    const auto othersAt = [&](int cap)
    {
        int sum = 0;
        for (int i = 0; i < last; ++i)
            sum += std::max(title[size_t(i)], std::min(need[size_t(i)], cap));
        return sum;
    };
    // At the widest need no column is limited, so this cap stands whenever everything fits.
    int cap = *std::max_element(need.begin(), need.end());
    const int spare = room - need[size_t(last)];
    if (othersAt(cap) > spare)
    {
        // Binary search for the largest cap that fits; it works because othersAt never falls as
        // the cap grows. If the titles alone are wider than the spare room, no cap fits, the
        // search ends at 0 and each of these columns gets its title's width.
        int low = 0, high = cap;
        while (low < high)
        {
            // Rounded up, because low = mid would otherwise repeat forever once high is low + 1.
            const int mid = (low + high + 1) / 2;
            if (othersAt(mid) <= spare)
                low = mid;
            else
                high = mid - 1;
        }
        cap = low;
    }
    for (int i = 0; i < last; ++i)
        setColumnWidth(i, std::max(title[size_t(i)], std::min(need[size_t(i)], cap)));
    // The last column stretches over the rest; shown alone it still needs its own width.
    if (last == 0 || !header->stretchLastSection()) setColumnWidth(last, need[size_t(last)]);
}

void NSTableView::setSizesColumnsToFitContents(bool sizes)
{
    // Switching this off leaves the columns at their present widths.
    m_sizesToContents = sizes;
    if (sizes) sizeColumnsToFitContents();
}

bool NSTableView::viewportEvent(QEvent* event)
{
    // The base class handles the event first, so the widths are worked out after Qt has dealt with
    // the new size. A change of height alone is ignored, since the fit depends only on the width.
    const bool handled = QTableView::viewportEvent(event);
    // The visible width changes with the window and when the vertical scroll bar comes or goes.
    if (m_sizesToContents && event->type() == QEvent::Resize)
    {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width()) sizeColumnsToFitContents();
    }
    return handled;
}

void NSTableView::reloadData()
{
    // The selection is read before the reset clears it. Until m_reloading is off again,
    // SelectionChanged stays silent, so neither the clearing nor the restoring is reported.
    // Example: with rows 2 and 7 selected and a new count of 5, only row 2 is kept, and the change
    // is reported once at the end.
    const NSIndexSet before = selectedRowIndexes();
    m_reloading = true;
    m_model->reset(
        [&]
        {
            // A missing data source or a negative count gives an empty table.
            const NSInteger rows = m_dataSource ? m_dataSource->numberOfRowsInTableView(this) : 0;
            m_rows = rows > 0 ? rows : 0;
        });
    NSIndexSet kept;
    for (NSUInteger r : before)
        if (NSInteger(r) < m_rows) kept.addIndex(r);
    selectRowIndexes_byExtendingSelection(kept, false);
    m_reloading = false;
    if (m_sizesToContents) sizeColumnsToFitContents();
    // Must come after m_reloading is cleared, or SelectionChanged would return without telling
    // anyone.
    if (!(kept == before)) SelectionChanged();
}

NSIndexSet NSTableView::selectedRowIndexes() const
{
    NSIndexSet out;
    // selectedRows lists only rows selected across all columns, one index for each, so no row
    // turns up twice.
    for (const QModelIndex& index : selectionModel()->selectedRows())
        out.addIndex(NSUInteger(index.row()));
    return out;
}

bool NSTableView::isRowSelected(NSInteger row) const
{
    return row >= 0 && row < m_rows && selectionModel()->isRowSelected(int(row), {});
}

void NSTableView::selectRowIndexes_byExtendingSelection(const NSIndexSet& rows, bool extend)
{
    // Rows past the end are dropped, and the cell in column 0 stands for its row.
    std::vector<QModelIndex> wanted;
    for (NSUInteger r : rows)
        if (NSInteger(r) < m_rows) wanted.push_back(m_model->index(int(r), 0));
    SelectRowCells(std::move(wanted), extend);
}

QModelIndex NSTableView::RowIndex(NSInteger row) const
{
    return row >= 0 && row < m_rows ? m_model->index(int(row), 0) : QModelIndex();
}

QItemSelectionModel::SelectionFlags NSTableView::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const
{
    if (event && event->type() == QEvent::FocusIn) return QItemSelectionModel::NoUpdate;
    return QTableView::selectionCommand(index, event);
}

QPoint NSTableView::boundsOrigin() const
{
    // The scroll bars' values are pixels only because the constructor set both scroll modes to
    // ScrollPerPixel; scrolling by item would make them row and column numbers.
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void NSTableView::animateBoundsOrigin(QPoint origin)
{
    if (!m_scrollAnimation)
    {
        m_scrollAnimation = std::make_unique<QVariantAnimation>();
        m_scrollAnimation->setDuration(150);
        m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(m_scrollAnimation.get(), &QVariantAnimation::valueChanged, this,
                         [this](const QVariant& value)
                         {
                             const QPoint p = value.toPoint();
                             horizontalScrollBar()->setValue(p.x());
                             verticalScrollBar()->setValue(p.y());
                         });
    }
    // start() does nothing on a running animation, so it is stopped before it gets new end points.
    m_scrollAnimation->stop();
    // A later call starts from where the last one had got to.
    m_scrollAnimation->setStartValue(boundsOrigin());
    m_scrollAnimation->setEndValue(origin);
    m_scrollAnimation->start();
}

bool NSTableView::isScrollAnimating() const
{
    return m_scrollAnimation && m_scrollAnimation->state() == QAbstractAnimation::Running;
}

void NSTableView::scrollRowToMiddle(NSInteger row)
{
    const QRect rect = rectOfRow(row);
    if (rect.isNull()) return;
    // rectOfRow is in the visible area's coordinates; the origin is in the rows' whole extent.
    const QPoint origin = boundsOrigin();
    // Example: a row 20 high at y 300 in a view 200 high, scrolled down by 100, gives 300 + 100 -
    // 90 = 310. The row then covers 400 to 420 of the extent, the middle of the visible 310 to
    // 510.
    const int y = rect.y() + origin.y() + (rect.height() - viewport()->height()) / 2;
    animateBoundsOrigin(QPoint(rect.x() + origin.x(), std::max(0, y)));
}

NSInteger NSTableView::rowAtPoint(QPoint point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void NSTableView::SelectionChanged()
{
    // Keeps the steps of a reload from the delegate and the action; reloadData calls again
    // afterwards if the selection really differs. The delegate is told before the action runs.
    if (m_reloading) return;
    if (m_delegate) m_delegate->tableViewSelectionDidChange(this);
    if (m_selectionAction) m_selectionAction();
}
