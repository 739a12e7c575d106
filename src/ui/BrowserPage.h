// The "Browser" page: the fields of the node selected in the MIB tree.
#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class TMibNode;

class TBrowserPage : public QWidget {
    Q_OBJECT
public:
    explicit TBrowserPage(QWidget* parent = nullptr);

    // Shows the node's OID, name path, module, syntax, access, status and description.
    void ShowNode(const TMibNode& node);

    QLineEdit* edtOID;
    QLineEdit* edtMIBName;
    QLineEdit* edtModuleName;
    QLineEdit* edtSyntax;
    QLineEdit* edtAccess;
    QLineEdit* edtStatus;
    QPlainTextEdit* mDesc;
};
