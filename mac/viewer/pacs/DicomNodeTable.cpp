#include "DicomNodeTable.h"

#include "DicomNetSettings.h"
#include "MCNetNodeValidator.h"
#include "ServerListFile.h"

#include <QRegularExpression>
#include <algorithm>

namespace
{
CStringA Utf8(const NSString& text)
{
    return CStringA(text.toUtf8().constData());
}

// A typed port: decimal digits only, else 0 (which no node has).
long long PortOfText(const NSString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const NSString trimmed = text.trimmed();
    return digits.match(trimmed).hasMatch() ? trimmed.toLongLong() : 0;
}
} // namespace

void DicomNodeTable::attach(NSTableView* view, const std::vector<_SERVERLIST>& nodes, std::function<void()> editSelected)
{
    tableView = view;
    arNodeInfo.clear();
    for (const _SERVERLIST& node : nodes)
        arNodeInfo.push_back({QString::fromLocal8Bit(node.m_szAETitle), QString::fromLocal8Bit(node.m_szHost),
                              (long long)node.m_nPort, node.m_bTLS != 0});
    if (!tableView) return;
    tableView->setDataSource(this);
    tableView->reloadData();
    if (count() != 0) tableView->selectRowIndexes_byExtendingSelection(NSIndexSet{0}, false);
    tableView->setDoubleAction(std::move(editSelected));
}

std::vector<_SERVERLIST> DicomNodeTable::records() const
{
    std::vector<_SERVERLIST> list;
    for (const _SERVER_INFO& info : arNodeInfo)
        list.push_back(MakeServerRecord(info.strAETitle.toStdString(), info.strIPAddress.toStdString(),
                                        uint32_t(info.nPort), info.bTLS));
    return list;
}

NSUInteger DicomNodeTable::count() const
{
    const auto firstIncomplete = std::find_if(arNodeInfo.begin(), arNodeInfo.end(),
                                              [](const _SERVER_INFO& info) { return !info.isComplete(); });
    return NSUInteger(firstIncomplete - arNodeInfo.begin());
}

NSIndexSet DicomNodeTable::selectedRowIndexes() const
{
    return tableView ? tableView->selectedRowIndexes() : NSIndexSet();
}

NSInteger DicomNodeTable::FirstSelected() const
{
    const NSIndexSet rows = selectedRowIndexes();
    return rows.count() == 0 ? -1 : NSInteger(rows.firstIndex());
}

void DicomNodeTable::ReloadSelecting(NSInteger row)
{
    if (!tableView) return;
    tableView->reloadData();
    tableView->selectRowIndexes_byExtendingSelection(NSIndexSet{NSUInteger(row)}, false);
}

void DicomNodeTable::insertNode(const NSString& title, const NSString& address, NSInteger port)
{
    arNodeInfo.push_back({title, address, (long long)port});
    ReloadSelecting(NSInteger(arNodeInfo.size()) - 1);
}

void DicomNodeTable::updateNode(NSInteger index, const NSString& title, const NSString& address, NSInteger port)
{
    if (!IsIndex(index)) return;
    arNodeInfo[size_t(index)] = {title, address, (long long)port, arNodeInfo[size_t(index)].bTLS};
    if (tableView) tableView->reloadData();
}

bool DicomNodeTable::getNodeTLS(NSInteger index) const
{
    return IsIndex(index) && arNodeInfo[size_t(index)].bTLS;
}

void DicomNodeTable::setNodeTLS(NSInteger index, bool tls)
{
    if (!IsIndex(index)) return;
    arNodeInfo[size_t(index)].bTLS = tls;
    if (tableView) tableView->reloadData();
}

void DicomNodeTable::deleteNode(NSInteger index)
{
    if (!IsIndex(index)) return;
    arNodeInfo.erase(arNodeInfo.begin() + index);
    if (tableView) tableView->reloadData();
}

void DicomNodeTable::getNode(NSInteger index, NSString& title, NSString& address, NSInteger& port) const
{
    if (!IsIndex(index)) return;
    const _SERVER_INFO& info = arNodeInfo[size_t(index)];
    title = info.strAETitle;
    address = info.strIPAddress;
    port = NSInteger(info.nPort);
}

void DicomNodeTable::moveSelectionFirst()
{
    const NSInteger i = FirstSelected();
    if (!IsIndex(i)) return;
    std::rotate(arNodeInfo.begin(), arNodeInfo.begin() + i, arNodeInfo.begin() + i + 1);
    ReloadSelecting(0);
}

void DicomNodeTable::moveSelectionUp()
{
    const NSInteger i = FirstSelected();
    if (i <= 0 || !IsIndex(i)) return;
    std::swap(arNodeInfo[size_t(i - 1)], arNodeInfo[size_t(i)]);
    ReloadSelecting(i - 1);
}

void DicomNodeTable::moveSelectionDown()
{
    const NSInteger i = FirstSelected();
    if (i < 0 || !IsIndex(i + 1)) return;
    std::swap(arNodeInfo[size_t(i)], arNodeInfo[size_t(i + 1)]);
    ReloadSelecting(i + 1);
}

void DicomNodeTable::moveSelectionLast()
{
    const NSInteger i = FirstSelected();
    if (i < 0 || !IsIndex(i + 1)) return;
    // The move ends at the last shown row, before any incomplete entries; a selected row past them
    // (none is shown) stays where it is.
    const NSInteger last = NSInteger(count()) - 1;
    if (i >= last) return;
    std::rotate(arNodeInfo.begin() + i, arNodeInfo.begin() + i + 1, arNodeInfo.begin() + last + 1);
    ReloadSelecting(last);
}

NSInteger DicomNodeTable::numberOfRowsInTableView(NSTableView*)
{
    return NSInteger(count());
}

QVariant DicomNodeTable::tableView_objectValueForTableColumn_row(NSTableView*, NSTableColumn* column, NSInteger row)
{
    if (!column || !IsIndex(row)) return {};
    const _SERVER_INFO& info = arNodeInfo[size_t(row)];
    if (info.strAETitle.isEmpty() && info.strIPAddress.isEmpty() && info.nPort == 0) return {};
    const NSString& title = column->title();
    if (title == QStringLiteral("#")) return QString::asprintf("%ld", long(row + 1));
    if (title == QStringLiteral("AE Title")) return info.strAETitle;
    if (title == QStringLiteral("IP Address")) return info.strIPAddress;
    if (title == QStringLiteral("Port")) return QString::asprintf("%lld", info.nPort);
    if (title == QStringLiteral("TLS")) return info.bTLS ? QStringLiteral("Yes") : QString();
    return {};
}

QVariant DicomNodeTable::objectValueForTableColumn_row(NSTableColumn* column, NSInteger row)
{
    return tableView_objectValueForTableColumn_row(tableView, column, row);
}

void DicomNodeTable::tableView_setObjectValue_forTableColumn_row(NSTableView* view, const QVariant& value,
                                                                 NSTableColumn* column, NSInteger row)
{
    if (!column || !IsIndex(row)) return;
    _SERVER_INFO& info = arNodeInfo[size_t(row)];
    const NSString& title = column->title();
    const NSString text = value.toString();
    // An edit the node validator refuses is not stored, so no edit can leave a node that the services
    // could not call, that a file record could not hold, or that would hide the rows after it.
    if (title == QStringLiteral("AE Title") && MCNetNodeValidator::IsValidAETitle(Utf8(text)))
        info.strAETitle = text;
    else if (title == QStringLiteral("IP Address") && MCNetNodeValidator::IsValidHost(Utf8(text)))
        info.strIPAddress = text;
    else if (title == QStringLiteral("Port") && MCNetNodeValidator::IsValidPort(PortOfText(text)))
        info.nPort = PortOfText(text);
    else
        return;
    if (view) view->reloadData();
}
