// The MIB tree.
#include "MibTreeView.h"

#include "MibIcons.h"

#include <QHeaderView>

TMibTreeModel::TMibTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// Everything is dropped inside a reset, so attached views let go of indexes, which carry raw item
// pointers, before the items go.
void TMibTreeModel::Clear()
{
    beginResetModel();
    FItems.clear();
    FTop.clear();
    FByOID.clear();
    endResetModel();
}

// One pass in collection order that skips null-type and deleted nodes. FItems is a deque, so
// emplace_back never moves existing items, and the pointers kept in Children, FTop and FByOID stay
// valid while the pass runs.
void TMibTreeModel::Rebuild(const TMibNodes& nodes)
{
    beginResetModel();
    FItems.clear();
    FTop.clear();
    FByOID.clear();
    FByOID.reserve(nodes.Count());
    static const QString none = QStringLiteral("none");
    for (int i = 0; i < nodes.Count(); ++i) {
        TMibNode* node = nodes.Nodes(i);
        if (node->NodeType == ntNull || node->Deleted)
            continue;
        TMibTreeItem* parent = nullptr;
        int icon = miFolder;
        // A node whose ParentID is the text "none" becomes a top-level item and keeps the folder
        // icon whatever its type. Only nodes under a parent get a type icon.
        if (node->ParentID != none) {
            // Keys are in OID-text order, so a parent's item always exists before its children come.
            parent = FByOID.value(node->ParentID, nullptr);
            // An orphan gets no entry in FByOID, so all of its descendants are skipped as well.
            if (!parent)
                continue;
            // An object type with sequence data gets the table icon and any other object type the
            // object icon. A trap gets the trap icon; everything else stays a folder.
            if (node->NodeType == ntObjectType)
                icon = node->DataType == dtSequence ? miTable : miObject;
            else if (node->NodeType == ntTrap)
                icon = miTrap;
        }
        FItems.emplace_back();
        TMibTreeItem* item = &FItems.back();
        item->Node = node;
        item->Parent = parent;
        item->Icon = icon;
        std::vector<TMibTreeItem*>& siblings = parent ? parent->Children : FTop;
        // Row is the position among the siblings, which index() and IndexOf pass to createIndex.
        item->Row = int(siblings.size());
        siblings.push_back(item);
        // If an OID repeats, the later item replaces the earlier one in the hash, so children that
        // come after it attach to the later item.
        FByOID.insert(node->OID, item);
    }
    endResetModel();
}

TMibTreeItem* TMibTreeModel::Item(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TMibTreeItem*>(index.internalPointer()) : nullptr;
}

QModelIndex TMibTreeModel::IndexOf(const TMibTreeItem* item) const
{
    return item ? createIndex(item->Row, 0, const_cast<TMibTreeItem*>(item)) : QModelIndex();
}

TMibTreeItem* TMibTreeModel::FindNodeByOID(const QString& oid) const
{
    return FByOID.value(oid, nullptr);
}

TMibTreeItem* TMibTreeModel::FindFirst(const std::function<bool(const TMibTreeItem&)>& match) const
{
    // Depth-first walk with an explicit stack. Children are pushed in reverse, so the first child
    // is popped next. With top items A and B, and A holding A1 and A2, the visiting order is A,
    // A1, A2, B.
    std::vector<TMibTreeItem*> stack(FTop.rbegin(), FTop.rend());
    while (!stack.empty()) {
        TMibTreeItem* item = stack.back();
        stack.pop_back();
        if (match(*item))
            return item;
        stack.insert(stack.end(), item->Children.rbegin(), item->Children.rend());
    }
    return nullptr;
}

QModelIndex TMibTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    // An invalid parent stands for the root, whose rows are the top-level items.
    const std::vector<TMibTreeItem*>& rows = parent.isValid() ? Item(parent)->Children : FTop;
    return row < int(rows.size()) ? createIndex(row, 0, rows[size_t(row)]) : QModelIndex();
}

QModelIndex TMibTreeModel::parent(const QModelIndex& child) const
{
    const TMibTreeItem* item = Item(child);
    return item ? IndexOf(item->Parent) : QModelIndex();
}

int TMibTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, as Qt models expect.
    if (parent.column() > 0)
        return 0;
    return int(parent.isValid() ? Item(parent)->Children.size() : FTop.size());
}

int TMibTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant TMibTreeModel::data(const QModelIndex& index, int role) const
{
    const TMibTreeItem* item = Item(index);
    if (!item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return item->Node->Name;
    case Qt::DecorationRole:
        return MibTreeIcon(item->Icon);
    case Qt::ToolTipRole:
        return item->Node->OID;
    default:
        return QVariant();
    }
}

Qt::ItemFlags TMibTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

TMibTreeView::TMibTreeView(QWidget* parent) : QTreeView(parent), FModel(new TMibTreeModel(this))
{
    setObjectName(QStringLiteral("tvMIB"));
    setModel(FModel);
    setHeaderHidden(true);
    setIndentation(19);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    header()->setStretchLastSection(true);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { emit SelectionChanged(); });
    // A reset empties the selection, so SelectionChanged is emitted for it as well.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { emit SelectionChanged(); });
    connect(this, &QTreeView::expanded, this, &TMibTreeView::ItemExpanded);
}

TMibTreeItem* TMibTreeView::SelectedItem() const
{
    return FModel->Item(selectionModel()->currentIndex());
}

void TMibTreeView::SelectItem(TMibTreeItem* item)
{
    if (!item)
        return;
    // Every collapsed ancestor is expanded, from the nearest one upward, so the item is visible
    // before scrollTo.
    for (TMibTreeItem* a = item->Parent; a; a = a->Parent)
        if (!isExpanded(FModel->IndexOf(a)))
            expand(FModel->IndexOf(a));
    const QModelIndex index = FModel->IndexOf(item);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void TMibTreeView::ExpandItem(TMibTreeItem* item)
{
    if (item)
        expand(FModel->IndexOf(item));
}

bool TMibTreeView::IsExpanded(TMibTreeItem* item) const
{
    return item && isExpanded(FModel->IndexOf(item));
}

void TMibTreeView::focusInEvent(QFocusEvent* event)
{
    // The base focusInEvent may make the first row current when nothing is. Its signals are
    // blocked so no SelectionChanged goes out, and the selection model is cleared again if there
    // was no current index before. Because the blocked signals also skip the view's own repaint,
    // the viewport is updated by hand.
    const bool hadCurrent = currentIndex().isValid();
    {
        const QSignalBlocker quiet(selectionModel());
        QTreeView::focusInEvent(event);
        if (!hadCurrent)
            selectionModel()->clear();
    }
    viewport()->update();
}

void TMibTreeView::ItemExpanded(const QModelIndex& index)
{
    const TMibTreeItem* item = FModel->Item(index);
    // Only a sequence item expands its children's whole subtrees. expandRecursively emits expanded
    // for each descendant, which comes back here and stops at the type check unless that
    // descendant is also a sequence.
    if (!item || item->Node->DataType != dtSequence)
        return;
    for (const TMibTreeItem* child : item->Children)
        expandRecursively(FModel->IndexOf(child));
}
