// The "Reader" page: host, port, profile and OID of a query, the query buttons and the result list.
#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class QTreeWidget;

class TReaderPage : public QWidget {
    Q_OBJECT
public:
    explicit TReaderPage(QWidget* parent = nullptr);

    // The port as decimal text, from the spin control's value.
    QString PortText() const;

    QLineEdit* edtHost;
    QSpinBox* edtPort; // the port edit with its spin buttons (udPort)
    QComboBox* cbxSNMPProfiles;
    QToolButton* sbBrowseActions;
    QLineEdit* edtOIDToGet;
    QPushButton* bGet;
    QPushButton* bGetNext;
    QPushButton* bGetBulk;
    QPushButton* bGetTable;
    QPushButton* bClearResults;
    QTreeWidget* lvResults;
};
