// The subcommands of avezuro-cli; each returns the process exit code.
#pragma once

#include <QStringList>

// Writes text to stdout or stderr as UTF-8 (raw bytes go through WriteOut).
void PrintOut(const QString& text);
void PrintErr(const QString& text);
void WriteOut(const QByteArray& bytes);

int RunMibCommand(const QStringList& args);
int RunSnmpGetCommand(const QStringList& args);
int RunSnmpNextCommand(const QStringList& args);
int RunSnmpBulkCommand(const QStringList& args);
int RunSnmpTableCommand(const QStringList& args);
int RunSecretCommand(const QStringList& args);
