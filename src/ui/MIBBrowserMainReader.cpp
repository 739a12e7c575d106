// The main window's query commands on the "Reader" page: Get, Get next, Get bulk, Get table, and what is done
// with their result rows (clipboard, CSV file).
#include "MIBBrowserMainUI.h"

#include "MibTreeView.h"
#include "ReaderPage.h"
#include "UiDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

const QString NoName = QStringLiteral("<no name exists>");

QByteArray Bytes(const QString& text)
{
    // Converts one byte per character, matching the 8-bit text that the query functions take.
    return text.toLatin1();
}

// A CSV field: quoted, with each double quote inside written twice (RFC 4180), so a spreadsheet reads the same
// fields back.
QString CsvField(const QString& text)
{
    QString field = text;
    // For example, He said "hi" becomes "He said ""hi""".
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

} // namespace

template <class Query> void TfrmMIBBrowserMainUI::RunQuery(const QString& failureMessage, Query query)
{
    // An Exception thrown by the profile check or by the query is shown with CleanErrorMessage; a
    // query returning false shows failureMessage instead.
    try {
        const TSNMPProfile* profile = SelectedProfile();
        if (!profile)
            throw Exception(QStringLiteral("SNMP Profile must be assigned"));
        // Host and port are converted once here and handed to the query together with the selected
        // profile.
        if (!query(*profile, Bytes(tsReader->edtHost->text()), Bytes(tsReader->PortText())))
            ShowError(failureMessage);
    } catch (const Exception& e) {
        ShowError(CleanErrorMessage(e.Message()));
    }
}

void TfrmMIBBrowserMainUI::actGetExecute()
{
    // Each query command does nothing while no tree node is selected; otherwise it switches to
    // page 1, the Reader page.
    if (!tvMIB->SelectedItem())
        return;
    pcMain->setCurrentIndex(1);
    QString oid = tsReader->edtOIDToGet->text();
    // A bare object OID gets the instance suffix, for example 1.3.6.1.2.1.1.1 becomes
    // 1.3.6.1.2.1.1.1.0, while any other text is sent as typed.
    if (oid == BaseOID)
        oid += QStringLiteral(".0");
    RunQuery(QStringLiteral("Error occured during Get request"),
             [&](const TSNMPProfile& profile, const QByteArray& host, const QByteArray& port) {
                 QByteArray value;
                 if (!QueryGet(Bytes(oid), host, port, profile, value))
                     return false;
                 TGetReqResults rows;
                 TGetReqResult* row = rows.Add();
                 row->OID = oid;
                 row->Result = QString::fromLatin1(value);
                 AddResults(rows);
                 return true;
             });
    UpdateColumns();
}

void TfrmMIBBrowserMainUI::actGetNextExecute()
{
    if (!tvMIB->SelectedItem())
        return;
    pcMain->setCurrentIndex(1);
    QByteArray oid = Bytes(tsReader->edtOIDToGet->text());
    RunQuery(QStringLiteral("Error occured during Get request"),
             [&](const TSNMPProfile& profile, const QByteArray& host, const QByteArray& port) {
                 QByteArray value;
                 if (!QueryGetNext(oid, host, port, profile, value))
                     return false;
                 TGetReqResults rows;
                 TGetReqResult* row = rows.Add();
                 // The row records the OID held in oid after the query, and the field is set to
                 // it, so pressing Get next again starts from that OID.
                 row->OID = QString::fromLatin1(oid);
                 row->Result = QString::fromLatin1(value);
                 AddResults(rows);
                 tsReader->edtOIDToGet->setText(row->OID);
                 return true;
             });
    UpdateColumns();
}

void TfrmMIBBrowserMainUI::actGetBulkExecute()
{
    if (!tvMIB->SelectedItem())
        return;
    pcMain->setCurrentIndex(1);
    QByteArray oid = Bytes(tsReader->edtOIDToGet->text());
    // The window covers 10 more than NonRepeaters: with NonRepeaters at 20 the request uses 20 and
    // 30, and the next request uses 30 and 40.
    MaxRepetitions = NonRepeaters + 10;
    RunQuery(QStringLiteral("Error occured during Get bulk request"),
             [&](const TSNMPProfile& profile, const QByteArray& host, const QByteArray& port) {
                 TGetReqResults rows;
                 if (!QueryGetBulk(oid, host, port, profile, MaxRepetitions, NonRepeaters, rows))
                     return false;
                 AddResults(rows);
                 return true;
             });
    // Also after a failure: the next Get bulk goes on from where this one stopped. Changing the OID field resets
    // the window, so the advance comes after it.
    tsReader->edtOIDToGet->setText(QString::fromLatin1(oid));
    NonRepeaters += 10;
    UpdateColumns();
}

void TfrmMIBBrowserMainUI::actGetTableExecute()
{
    if (!tvMIB->SelectedItem())
        return;
    pcMain->setCurrentIndex(1);
    // Get table always starts from BaseOID, not from the OID field.
    const QByteArray oid = Bytes(BaseOID);
    RunQuery(QStringLiteral("Error occured during Get request"),
             [&](const TSNMPProfile& profile, const QByteArray& host, const QByteArray& port) {
                 TGetReqResults rows;
                 if (!QueryGetTable(oid, host, port, profile, rows))
                     return false;
                 AddResults(rows);
                 return true;
             });
    UpdateColumns();
}

void TfrmMIBBrowserMainUI::AddResults(const TGetReqResults& results)
{
    for (int i = 0; i < results.Count(); ++i) {
        // Each row is copied into Results, which owns it; AddResultItem keeps that copy's address
        // in the list row.
        TGetReqResult* result = Results.Add();
        result->Assign(*results.Items(i));
        // Only the last arc is dropped: an index of several arcs finds no node.
        AddResultItem(Nodes.GetNodeByOID(DropLastListItem(result->OID, QLatin1Char('.'))), *result);
    }
}

void TfrmMIBBrowserMainUI::AddResultItem(const TMibNode* node, const TGetReqResult& result)
{
    auto* row = new QTreeWidgetItem(tsReader->lvResults);
    row->setText(0, node ? node->Name : NoName);
    row->setText(1, result.OID);
    row->setText(2, result.Result);
    // The row holds the address of the entry in Results, so the list must be cleared whenever
    // Results is, as actClearResultsExecute does, before the address goes stale.
    row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<const void*>(&result)));
}

void TfrmMIBBrowserMainUI::UpdateColumns()
{
    // "Value" takes whatever width "Name" and "OID" leave.
    QHeaderView* header = tsReader->lvResults->header();
    header->setStretchLastSection(true);
    // The Value column is kept at least at the default section width.
    header->resizeSection(2, std::max(header->sectionSize(2), header->defaultSectionSize()));
}

const TGetReqResult* TfrmMIBBrowserMainUI::SelectedResult() const
{
    // With several rows selected, only the first one counts; with none selected, the copy commands
    // do nothing.
    const QList<QTreeWidgetItem*> rows = tsReader->lvResults->selectedItems();
    if (rows.isEmpty())
        return nullptr;
    return static_cast<const TGetReqResult*>(rows.first()->data(0, Qt::UserRole).value<const void*>());
}

void TfrmMIBBrowserMainUI::actClearResultsExecute()
{
    tsReader->lvResults->clear();
    Results.Clear();
    // The action states are refreshed once the list is empty.
    ActionList1Update();
}

void TfrmMIBBrowserMainUI::actCopyOIDExecute()
{
    if (const TGetReqResult* result = SelectedResult())
        QApplication::clipboard()->setText(result->OID);
}

void TfrmMIBBrowserMainUI::actCopyValueExecute()
{
    if (const TGetReqResult* result = SelectedResult())
        QApplication::clipboard()->setText(result->Result);
}

void TfrmMIBBrowserMainUI::actSaveResultsToFileExecute()
{
    QString fileName;
    if (!PromptSaveFileName(this, QStringLiteral("CSV files (*.csv)|*.csv|All files (*.*)|*.*"), QStringLiteral("csv"),
                            fileName))
        return;
    // One header line, then one line per result in the order they were added, each field quoted
    // and separated by a comma and a space, with lines ending in CR LF.
    QString text = QStringLiteral("OID, Value\r\n");
    for (int i = 0; i < Results.Count(); ++i) {
        const TGetReqResult* result = Results.Items(i);
        text += CsvField(result->OID) + QStringLiteral(", ") + CsvField(result->Result) + QStringLiteral("\r\n");
    }
    // SaveTextToFile writes one byte per character, so the file is 8-bit text.
    SaveTextToFile(text, fileName);
}
