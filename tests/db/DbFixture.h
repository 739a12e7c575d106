// A test fixture with a fresh temporary database and an open connection to it, plus helpers that read the
// tables directly.
#pragma once

#include "DbManager.h"
#include "DbTools.h"
#include "TempDatabase.h"

#include <gtest/gtest.h>

#include <QStringList>

class DbFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Db.Valid()) << Db.Error().toStdString();
        Manager.ApplyConnectionString(Db.ConnectionString(), Conn);
        Conn.SetConnected(true);
        Conn.SetStatementTrace([this](const TQorStatement& s) { Trace.push_back(s); });
    }

    // Runs a statement outside any store routine, without tracing it.
    qint64 Exec(const QString& sql, TQorConnection* connection = nullptr)
    {
        TQorConnection& c = connection ? *connection : Conn;
        const TQorStatementTrace saved = c.StatementTrace();
        c.SetStatementTrace(nullptr);
        TQorQuery q(&c);
        q.SQL << sql;
        const qint64 rows = q.ExecSQL();
        c.SetStatementTrace(saved);
        return rows;
    }

    // Every row of a query, columns joined by "|", NULL shown as "<null>".
    QStringList Rows(const QString& sql)
    {
        const TQorStatementTrace saved = Conn.StatementTrace();
        Conn.SetStatementTrace(nullptr);
        QStringList rows;
        TQorQuery q(&Conn);
        q.SQL << sql;
        q.Open();
        while (!q.Eof()) {
            QStringList cells;
            for (int i = 0; i < q.FieldCount(); ++i)
                cells << (q.Fields(i).IsNull() ? QStringLiteral("<null>") : q.Fields(i).AsString());
            rows << cells.join(QLatin1Char('|'));
            q.Next();
        }
        q.Close();
        Conn.SetStatementTrace(saved);
        return rows;
    }

    qint32 Count(const QString& table)
    {
        return Rows(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt();
    }

    // The traced statements, each as its text.
    QStringList TracedSQL() const
    {
        QStringList texts;
        for (const TQorStatement& s : Trace)
            texts << s.SQL;
        return texts;
    }

    TTempDatabase Db;
    TQorDatabaseManager Manager;
    TQorConnection Conn;
    std::vector<TQorStatement> Trace;
};
