/*
 * Shows a data source's item tree in a Qt tree view and answers row questions about it. A reload
 * copies the tree into a flat node list; cell values are not copied but asked of the data source
 * whenever Qt wants them. Row numbers are not stored: they come from a fresh walk over the
 * expanded items, so they shift with each expand or collapse. Item lookups search the node list
 * and also find items hidden under collapsed parents. Selection changes end in one notifier, which
 * a reload silences until the old state is back.
 */
#include "NSOutlineView.h"

#include "NSNib.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QEvent>
#include <unordered_map>
#include <unordered_set>

namespace
{
// The comma expression runs the registration for its side effect and yields true, so initialising
// this constant is what makes the class known to the nib loader.
const bool g_registered = (NSNib::registerClass(QStringLiteral("NSOutlineView"),
                                                [](QWidget* parent) { return new NSOutlineView(parent); }),
                           true);

// A data source whose items contain themselves must not hang the view.
constexpr int kMaxDepth = 256;
} // namespace

// The tree as the data source answered it at the last reload; node 0 is the invisible top. Qt needs
// a parent for every index, which the data source's child-of-item answers do not give directly.
class NSOutlineView::Model : public QAbstractItemModel
{
  public:
    // Nodes refer to each other by position in the list, not by pointer, because the list may move
    // in memory as it grows.
    struct Node
    {
        NSObject* item = nullptr;
        size_t parent = 0;
        int row = 0;
        // The top stays at -1, so its children are level 0.
        int level = -1;
        bool expandable = false;
        std::vector<size_t> children;
    };

    // The top node exists from the start, so lookups that fall back to node 0 work before the
    // first reload.
    explicit Model(NSOutlineView* view) : m_view(view) { m_nodes.resize(1); }

    // Throws the old nodes away and asks the data source for everything again. Without a data
    // source only the top remains and the view is empty. The reset also makes the tree view forget
    // which items were open, so the caller must save that first.
    void rebuild()
    {
        beginResetModel();
        m_nodes.assign(1, Node{});
        if (m_view->m_dataSource) Fill(0, 0);
        endResetModel();
    }
    // Lets the view change something the model reads live, such as the columns behind columnCount,
    // inside a model reset. The nodes themselves stay as they are.
    void reset(const std::function<void()>& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }

    const Node& node(const QModelIndex& index) const
    {
        // An index kept across a reload (Qt's click handling holds one) may point past the new tree.
        const size_t i = index.isValid() ? size_t(index.internalId()) : 0;
        return m_nodes[i < m_nodes.size() ? i : 0];
    }
    size_t nodeCount() const { return m_nodes.size(); }
    const Node& nodeAt(size_t i) const { return m_nodes[i]; }
    // Node 0 has no index of its own: Qt stands for the invisible top with an invalid index. The
    // node's list position travels in the internal id, which is how node() finds it again.
    QModelIndex indexOfNode(size_t i, int column = 0) const
    {
        return i == 0 ? QModelIndex() : createIndex(m_nodes[i].row, column, quintptr(i));
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        const Node& p = node(parent);
        if (row < 0 || size_t(row) >= p.children.size() || column < 0 || column >= columnCount()) return {};
        return createIndex(row, column, quintptr(p.children[size_t(row)]));
    }
    // A top-level item has parent 0, which turns into the invalid index Qt expects there.
    QModelIndex parent(const QModelIndex& index) const override
    {
        if (!index.isValid()) return {};
        return indexOfNode(m_nodes[size_t(index.internalId())].parent);
    }
    // Children hang on column 0 only, as Qt's tree models do by convention; the other cells of a
    // row report none.
    int rowCount(const QModelIndex& parent = {}) const override
    {
        if (parent.isValid() && parent.column() != 0) return 0;
        return int(node(parent).children.size());
    }
    int columnCount(const QModelIndex& = {}) const override { return int(m_view->m_columns.count()); }

    // Values and check states come from the data source on each call, colours from the delegate.
    // Other roles, and colours without a delegate, get an empty answer.
    QVariant data(const QModelIndex& index, int role) const override
    {
        NSTableColumn* column = m_view->m_columns.at(index.column());
        if (!column || !m_view->m_dataSource || !index.isValid()) return {};
        NSObject* item = node(index).item;
        if (NSItemCells::IsValueRole(role))
            return NSItemCells::ShownValue(
                *column, role,
                [&] {
                    return m_view->m_dataSource->outlineView_objectValueForTableColumn_byItem(m_view, column,
                                                                                              item);
                });
        if (NSItemCells::IsColourRole(role) && m_view->m_delegate)
        {
            // A fresh appearance is filled for each query, so colours set for one cell do not leak
            // into the next.
            NSCellAppearance cell;
            m_view->m_delegate->outlineView_willDisplayCell_forTableColumn_item(m_view, cell, column, item);
            return NSItemCells::Colour(cell, role);
        }
        return {};
    }

    // Only check-box cells can be changed. The data source receives the new state before the
    // column's action is sent, so an action that reads the data source finds it informed.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        NSTableColumn* column = m_view->m_columns.at(index.column());
        if (role != Qt::CheckStateRole || !column || !column->hasCheckBoxCell() || !index.isValid())
            return false;
        if (m_view->m_dataSource)
            m_view->m_dataSource->outlineView_setObjectValue_forTableColumn_byItem(
                m_view, NSItemCells::CheckedNumber(value), column, node(index).item);
        // The action may reload the view, so the index is not used after it.
        column->sendAction();
        // No dataChanged signal is sent, so the repaint is asked for here; the cells then read
        // their values anew.
        m_view->viewport()->update();
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return NSItemCells::Flags(m_view->m_columns.at(index.column()));
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        return NSItemCells::HeaderTitle(m_view->m_columns.at(section), orientation, role);
    }

  private:
    // Appends the children of one node depth first, each followed by its own subtree. With A
    // holding B and C, and D beside A, the list becomes top, A, B, C, D at 0 to 4. Parents
    // therefore come before their descendants, which reloadData relies on.
    void Fill(size_t parent, int depth)
    {
        NSOutlineViewDataSource* ds = m_view->m_dataSource;
        // The item is copied out rather than reached through a reference to the node, since
        // push_back below may move the nodes.
        NSObject* item = m_nodes[parent].item;
        const NSInteger count = ds->outlineView_numberOfChildrenOfItem(m_view, item);
        for (NSInteger i = 0; i < count; ++i)
        {
            Node child;
            child.item = ds->outlineView_child_ofItem(m_view, i, item);
            child.parent = parent;
            child.row = int(i);
            child.level = depth;
            child.expandable = ds->outlineView_isItemExpandable(m_view, child.item);
            m_nodes.push_back(std::move(child));
            const size_t at = m_nodes.size() - 1;
            // The parent is looked up by position again because the push_back above may have moved
            // it.
            m_nodes[parent].children.push_back(at);
            // Items at levels 0 to 255 are stored. One at level 255 gives 255 + 1 < 256, which is
            // false, so it keeps its expandable mark but gets no children.
            if (m_nodes[at].expandable && depth + 1 < kMaxDepth) Fill(at, depth + 1);
        }
    }

    NSOutlineView* m_view;
    std::vector<Node> m_nodes;
};

// The order matters: setModel creates the selection model, so the connection to selectionChanged
// has to come after it.
NSOutlineView::NSOutlineView(QWidget* parent) : NSItemViewBase(parent), m_model(std::make_unique<Model>(this))
{
    setModel(m_model.get());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    header()->setStretchLastSection(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { SelectionChanged(); });
}

// The model is a member and is destroyed before the tree view base, so it is detached while both
// are still alive.
NSOutlineView::~NSOutlineView()
{
    setModel(nullptr);
}

// Falls back to the first column when no column has the stored identifier, the same choice
// ColumnsChanged makes for the triangles.
NSTableColumn* NSOutlineView::outlineTableColumn() const
{
    const NSInteger i = m_columns.indexWithIdentifier(m_outlineIdentifier);
    return m_columns.at(i >= 0 ? i : 0);
}

void NSOutlineView::setOutlineTableColumn(NSTableColumn* column)
{
    setOutlineColumn(column ? column->identifier() : QString());
}

// The identifier is kept even when no column matches it yet; ColumnsChanged looks it up again each
// time it runs.
void NSOutlineView::setOutlineColumn(const QString& identifier)
{
    m_outlineIdentifier = identifier;
    ColumnsChanged();
}

void NSOutlineView::ResetModel(const std::function<void()>& change)
{
    m_model->reset(change);
}

// Puts the triangles on the chosen column, or on column 0 when the identifier is not found, and
// narrows the check-box columns.
void NSOutlineView::ColumnsChanged()
{
    const NSInteger i = m_columns.indexWithIdentifier(m_outlineIdentifier);
    setTreePosition(int(i >= 0 ? i : 0));
    // The last column is left out because the header stretches it to fill the view.
    for (NSInteger c = 0; c + 1 < m_columns.count(); ++c)
        if (m_columns.at(c)->hasCheckBoxCell()) setColumnWidth(int(c), 28);
}

// Saves the selection and the open items, rebuilds, then puts both back. Open items are remembered
// by item pointer and so survive a move within the tree. Selection is remembered by row number, so
// after an insertion above it the same row may show another item.
void NSOutlineView::reloadData()
{
    const NSIndexSet selected = selectedRowIndexes();
    std::unordered_set<const NSObject*> expanded;
    for (size_t i = 1; i < m_model->nodeCount(); ++i)
        if (m_model->nodeAt(i).item && m_model->nodeAt(i).expandable && isExpanded(m_model->indexOfNode(i)))
            expanded.insert(m_model->nodeAt(i).item);
    // The rebuild, the expanding and the reselecting may each change the selection; the flag keeps
    // those steps from reaching the delegate and the action.
    m_reloading = true;
    m_model->rebuild();
    // Parents come before their children in the node list, so one pass opens nested items too.
    for (size_t i = 1; i < m_model->nodeCount(); ++i)
        if (m_model->nodeAt(i).expandable && expanded.count(m_model->nodeAt(i).item))
            expand(m_model->indexOfNode(i));
    // Items must be open again before this point, since the rows are counted over open items. With
    // rows 1 and 4 selected and three rows left, only row 1 is kept.
    NSIndexSet kept;
    const NSInteger rows = numberOfRows();
    for (NSUInteger r : selected)
        if (NSInteger(r) < rows) kept.addIndex(r);
    selectRowIndexes_byExtendingSelection(kept, false);
    m_reloading = false;
    // One notice replaces those held back, and only if the set of row numbers differs. It must
    // follow the clearing of the flag, or SelectionChanged would return at once.
    if (!(kept == selected)) SelectionChanged();
}

// Children are pushed last to first, so the first one is popped next. With A open over B and C,
// and D beside A, the stack starts as D, A; popping A pushes C, B; the result is A, B, C, D. The
// walk is repeated on each call, so callers fetch the list once and reuse it in their loops.
std::vector<QModelIndex> NSOutlineView::Rows() const
{
    std::vector<QModelIndex> rows;
    // Depth first over the shown items only.
    std::vector<QModelIndex> stack;
    for (int r = m_model->rowCount() - 1; r >= 0; --r)
        stack.push_back(m_model->index(r, 0));
    while (!stack.empty())
    {
        const QModelIndex index = stack.back();
        stack.pop_back();
        rows.push_back(index);
        if (isExpanded(index))
            for (int r = m_model->rowCount(index) - 1; r >= 0; --r)
                stack.push_back(m_model->index(r, 0, index));
    }
    return rows;
}

// Searches all nodes, shown or not. If the same item occurs more than once in the tree, the first
// in depth-first order is found. Null finds nothing, although a node's item may be null.
QModelIndex NSOutlineView::IndexOfItem(const NSObject* item) const
{
    if (!item) return {};
    for (size_t i = 1; i < m_model->nodeCount(); ++i)
        if (m_model->nodeAt(i).item == item) return m_model->indexOfNode(i);
    return {};
}

NSInteger NSOutlineView::numberOfRows() const
{
    return NSInteger(Rows().size());
}

NSObject* NSOutlineView::itemAtRow(NSInteger row) const
{
    const auto rows = Rows();
    if (row < 0 || size_t(row) >= rows.size()) return nullptr;
    return m_model->node(rows[size_t(row)]).item;
}

// An item under a collapsed parent has a valid index but is absent from the shown rows, so it ends
// at the final -1.
NSInteger NSOutlineView::rowForItem(const NSObject* item) const
{
    const QModelIndex target = IndexOfItem(item);
    if (!target.isValid()) return -1;
    const auto rows = Rows();
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r] == target) return NSInteger(r);
    return -1;
}

NSInteger NSOutlineView::levelForRow(NSInteger row) const
{
    const auto rows = Rows();
    if (row < 0 || size_t(row) >= rows.size()) return -1;
    return m_model->node(rows[size_t(row)]).level;
}

// Unlike levelForRow, this also answers for items hidden under a collapsed parent.
NSInteger NSOutlineView::levelForItem(const NSObject* item) const
{
    const QModelIndex index = IndexOfItem(item);
    return index.isValid() ? m_model->node(index).level : -1;
}

// Null has two meanings here: the item is unknown, or it sits at the top level, where the parent
// is node 0 with its null item.
NSObject* NSOutlineView::parentForItem(const NSObject* item) const
{
    const QModelIndex index = IndexOfItem(item);
    return index.isValid() ? m_model->node(index.parent()).item : nullptr;
}

bool NSOutlineView::isExpandable(const NSObject* item) const
{
    const QModelIndex index = IndexOfItem(item);
    return index.isValid() && m_model->node(index).expandable;
}

bool NSOutlineView::isItemExpanded(const NSObject* item) const
{
    const QModelIndex index = IndexOfItem(item);
    return index.isValid() && m_model->node(index).expandable && isExpanded(index);
}

// Works on nodes rather than rows, so nested items open even if their parents were closed. Null
// with expandChildren starts at node 0 and opens the whole tree; null without it opens only the
// top level; an unknown item does nothing.
void NSOutlineView::expandItem(const NSObject* item, bool expandChildren)
{
    // Only items the data source calls expandable open, as in the outline views of the Mac.
    auto open = [this](size_t node)
    {
        if (m_model->nodeAt(node).expandable) expand(m_model->indexOfNode(node));
    };
    size_t start = 0;
    if (item)
    {
        const QModelIndex index = IndexOfItem(item);
        if (!index.isValid()) return;
        start = size_t(index.internalId());
        open(start);
    }
    else if (!expandChildren)
    {
        for (size_t child : m_model->nodeAt(0).children)
            open(child);
        return;
    }
    if (!expandChildren) return;
    // This copy of the child list serves as the work stack. The order of opening does not matter,
    // because each node is opened on its own.
    std::vector<size_t> stack(m_model->nodeAt(start).children);
    while (!stack.empty())
    {
        const size_t node = stack.back();
        stack.pop_back();
        open(node);
        for (size_t child : m_model->nodeAt(node).children)
            stack.push_back(child);
    }
}

// Without collapseChildren, nested items keep their expanded state and reappear open when the
// parent is opened again.
void NSOutlineView::collapseItem(const NSObject* item, bool collapseChildren)
{
    if (!item)
    {
        if (collapseChildren)
            collapseAll();
        else
            for (int r = 0; r < m_model->rowCount(); ++r)
                collapse(m_model->index(r, 0));
        return;
    }
    const QModelIndex index = IndexOfItem(item);
    if (!index.isValid()) return;
    collapse(index);
    // Collapsing leaves the model alone, so the index stays valid for the comparisons below. Each
    // walk starts at a node's parent and ends at the top, node 0, so the item does not count as
    // its own descendant.
    if (collapseChildren)
        for (size_t i = 1; i < m_model->nodeCount(); ++i)
        {
            // Every descendant: walk up from each node to see whether it lies under the item.
            for (size_t p = m_model->nodeAt(i).parent; p != 0; p = m_model->nodeAt(p).parent)
                if (m_model->indexOfNode(p) == index)
                {
                    collapse(m_model->indexOfNode(i));
                    break;
                }
        }
}

// The cell in column 0 stands for its row, since the selection behaviour selects whole rows.
NSIndexSet NSOutlineView::selectedRowIndexes() const
{
    NSIndexSet out;
    const auto rows = Rows();
    for (size_t r = 0; r < rows.size(); ++r)
        if (selectionModel()->isSelected(rows[r])) out.addIndex(r);
    return out;
}

bool NSOutlineView::isRowSelected(NSInteger row) const
{
    const auto rows = Rows();
    return row >= 0 && size_t(row) < rows.size() && selectionModel()->isSelected(rows[size_t(row)]);
}

// Row numbers are turned into indexes against one list of rows; numbers past the last row are
// dropped silently.
void NSOutlineView::selectRowIndexes_byExtendingSelection(const NSIndexSet& indexes, bool extend)
{
    const auto rows = Rows();
    std::vector<QModelIndex> wanted;
    for (NSUInteger r : indexes)
        if (r < rows.size()) wanted.push_back(rows[r]);
    SelectRowCells(std::move(wanted), extend);
}

QModelIndex NSOutlineView::RowIndex(NSInteger row) const
{
    const auto rows = Rows();
    return row >= 0 && size_t(row) < rows.size() ? rows[size_t(row)] : QModelIndex();
}

// The point may hit a cell in any column, while Rows lists column 0, so the hit is moved there
// before comparing.
NSInteger NSOutlineView::rowAtPoint(QPoint point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return -1;
    const QModelIndex first = index.siblingAtColumn(0);
    const auto rows = Rows();
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r] == first) return NSInteger(r);
    return -1;
}

// Answers -1 for a missing cell and for one without a check state; a state other than fully
// checked counts as 0.
int NSOutlineView::checkStateAtColumn_row(NSInteger column, NSInteger row) const
{
    const QModelIndex cell = CellIndex(column, row);
    if (!cell.isValid()) return -1;
    const QVariant v = m_model->data(cell, Qt::CheckStateRole);
    if (!v.isValid()) return -1;
    return v.toInt() == Qt::Checked ? 1 : 0;
}

// Takes the one property this class adds and leaves the others to the base class.
void NSOutlineView::PropertyChanged(const QByteArray& name, const QVariant& value)
{
    if (name == "outlineColumn")
        setOutlineColumn(value.toString());
    else
        NSItemViewBase::PropertyChanged(name, value);
}

// The delegate hears of the change before the selection action runs; during a reload neither does.
void NSOutlineView::SelectionChanged()
{
    if (m_reloading) return;
    if (m_delegate) m_delegate->outlineViewSelectionDidChange(this);
    if (m_selectionAction) m_selectionAction();
}
