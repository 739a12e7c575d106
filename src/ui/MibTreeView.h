// The MIB tree: an item model built from the flat, OID-ordered node collection, and the tree view that shows
// it with its icons and opens a table's entry and columns in one go.
#pragma once

#include "ToolsMIB.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QTreeView>
#include <deque>
#include <functional>
#include <vector>

struct TMibTreeItem {
    TMibNode* Node = nullptr; // the model owns the node; items are made again by every rebuild
    TMibTreeItem* Parent = nullptr;
    std::vector<TMibTreeItem*> Children;
    int Row = 0;
    int Icon = 0;
};

class TMibTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TMibTreeModel(QObject* parent = nullptr);

    // Items for every live node whose parent has an item, in key order; nodes without a parent item, and so
    // their descendants, are left out.
    void Rebuild(const TMibNodes& nodes);
    void Clear();

    TMibTreeItem* Item(const QModelIndex& index) const;
    QModelIndex IndexOf(const TMibTreeItem* item) const;
    // The item whose node's OID is exactly oid, or none.
    TMibTreeItem* FindNodeByOID(const QString& oid) const;
    // The first item in tree order (depth first, an item before its children) that matches.
    TMibTreeItem* FindFirst(const std::function<bool(const TMibTreeItem&)>& match) const;
    int ItemCount() const { return int(FItems.size()); }
    const std::vector<TMibTreeItem*>& TopLevelItems() const { return FTop; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::deque<TMibTreeItem> FItems;
    std::vector<TMibTreeItem*> FTop;
    QHash<QString, TMibTreeItem*> FByOID;
};

// The tree view tvMIB.
class TMibTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TMibTreeView(QWidget* parent = nullptr);

    TMibTreeModel* Model() const { return FModel; }
    TMibTreeItem* SelectedItem() const;
    // Selects the item, opening its collapsed ancestors and scrolling it into view.
    void SelectItem(TMibTreeItem* item);
    void ExpandItem(TMibTreeItem* item);
    bool IsExpanded(TMibTreeItem* item) const;

signals:
    // The selection changed (also to none).
    void SelectionChanged();

protected:
    // Taking the focus does not select the first item: a tree without selection stays without one.
    void focusInEvent(QFocusEvent* event) override;

private:
    // Opening a table opens its row entry and the columns below it.
    void ItemExpanded(const QModelIndex& index);

    TMibTreeModel* FModel;
};
