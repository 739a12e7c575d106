// The general error class of the system: every failure that ends an operation carries a message text.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(const QString& message) : FMessage(message), FWhat(message.toUtf8()) {}
    ~Exception() override = default;

    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FWhat.constData(); }

private:
    QString FMessage;
    QByteArray FWhat;
};
