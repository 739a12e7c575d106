// The data-access layer over Qt SQL: a connection with a name=value parameter list, queries with ":name"
// parameters, and the driver-dependent SQL helpers the stores use.
#pragma once

#include "Exceptions.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

// A failed connection attempt or statement; the message is the driver's, behind "[Phys][<driver id>]".
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// One executed statement, as the connection's trace sees it.
struct TQorStatement {
    QString SQL;
    QStringList ParamNames;
    QVariantList ParamValues;
    qint64 RowsAffected = -1; // -1 for a statement that returns rows
};
using TQorStatementTrace = std::function<void(const TQorStatement&)>;

class TQorConnection {
public:
    TQorConnection();
    ~TQorConnection();
    TQorConnection(const TQorConnection&) = delete;
    TQorConnection& operator=(const TQorConnection&) = delete;

    // name=value items: DriverID, DataBase, User_Name, Password.
    QStringList Params;
    // The value of a name=value item of Params, the name compared without regard to ASCII case.
    QString ParamValue(const QString& name) const;

    // The DriverID parameter: "IB" for Firebird.
    QString DriverName() const { return ParamValue(QStringLiteral("DriverID")); }
    bool Connected() const;
    // Opens or closes the connection; opening raises EDatabaseError with the driver's message.
    void SetConnected(bool connected);

    // An explicit transaction: every query of the connection runs in it until Commit or Rollback. Without one,
    // each statement commits by itself.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return FInTransaction; }

    // Sees every statement that ran successfully; for tests and diagnostics.
    void SetStatementTrace(TQorStatementTrace trace) { FTrace = std::move(trace); }
    const TQorStatementTrace& StatementTrace() const { return FTrace; }

    QSqlDatabase& Database() { return FDatabase; }
    // Changes with every open, so that a query can tell its prepared statements belong to an earlier session.
    quint64 Session() const { return FSession; }
    // The "[Phys][<driver id>]" tag put in front of driver messages.
    QString ErrorTag() const;

private:
    QString FName;
    QSqlDatabase FDatabase;
    bool FInTransaction = false;
    quint64 FSession = 0;
    TQorStatementTrace FTrace;
};

// Runs the code between its creation and Commit in one transaction; rolls back when left without Commit.
class TQorTransaction {
public:
    explicit TQorTransaction(TQorConnection& connection);
    ~TQorTransaction();
    TQorTransaction(const TQorTransaction&) = delete;
    TQorTransaction& operator=(const TQorTransaction&) = delete;
    void Commit();

private:
    TQorConnection& FConnection;
    bool FDone = false;
};

// A parameter value: text, integer or NULL (the state before a value is set).
class TQorParam {
public:
    void SetAsString(const QString& value);
    void SetAsInteger(qint32 value);
    void Clear() { FValue = QVariant(); }
    const QVariant& Value() const { return FValue; }

private:
    QVariant FValue;
};

// A column of the current row; NULL reads as the empty text or 0.
class TQorField {
public:
    explicit TQorField(QVariant value) : FValue(std::move(value)) {}
    QString AsString() const;
    qint32 AsInteger() const;
    bool IsNull() const { return FValue.isNull(); }

private:
    QVariant FValue;
};

// An SQL command or result set on a connection. Parameters are written ":name" in the text. Statements are
// prepared once per distinct text and kept while the query lives, so a loop that alternates a few texts does
// not prepare them again on every turn.
class TQorQuery {
public:
    explicit TQorQuery(TQorConnection* connection = nullptr);
    ~TQorQuery();
    TQorQuery(const TQorQuery&) = delete;
    TQorQuery& operator=(const TQorQuery&) = delete;

    void SetConnection(TQorConnection* connection);
    TQorConnection* Connection() const { return FConnection; }

    // The statement text, line by line; clear it and add lines.
    QStringList SQL;

    // Raises EDatabaseError "Parameter [name] not found" when the text has no such parameter.
    TQorParam& ParamByName(const QString& name);
    // Runs a statement that returns no rows; the number of rows it changed.
    qint64 ExecSQL();
    // Runs a statement that returns rows and stands on the first one.
    void Open();
    bool Active() const { return FOpen != nullptr; }
    bool Eof() const { return FEof; }
    void Next();
    void Close();
    int FieldCount() const;
    TQorField FieldByName(const QString& name) const;
    // Position of a column of the open result, or -1; for loops that read many rows.
    int FieldIndex(const QString& name) const;
    TQorField Fields(int index) const;

private:
    // One statement text: its parameters and, once run, its prepared Qt query.
    struct TStatement {
        QString Text;
        QString Positional;            // the text with "?" for each parameter
        QStringList Names;             // distinct parameter names, first occurrence first
        std::vector<int> Slots;        // for each "?", its index in Names
        std::vector<TQorParam> Values; // one per name
        std::unique_ptr<QSqlQuery> Query;
    };
    TStatement& Current();
    // Runs the statement; the rows it changed, or -1 for one that returns rows.
    qint64 Run(bool returnsRows);
    [[noreturn]] void RaiseError(const QString& message) const;

    TQorConnection* FConnection;
    QStringList FLines; // SQL as last seen
    std::vector<std::unique_ptr<TStatement>> FStatements;
    TStatement* FStatement = nullptr; // the statement of FLines
    QSqlQuery* FOpen = nullptr;       // the result set, while Active
    quint64 FSession = 0;             // the connection session the prepared statements belong to
    bool FEof = true;
    QHash<QString, int> FFieldIndex; // by upper-case name, for the open result
};

// Expr becomes the current-time expression of the connection's SQL dialect; left as it is for an unknown driver.
void GetCurrentTimestampSQL(const TQorConnection& connection, QString& expr);
// Advances the generator by 1 and returns its new value; Firebird ("IB") only.
qint32 GetGeneratorValue(const QString& generatorName, TQorConnection& connection);
// The next value of "GEN_SNMPPROFILES_ID".
qint32 GetNewProfileID(TQorConnection& connection);
