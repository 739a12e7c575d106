// The application object: an exception that escapes a command is shown and the program goes on.
#pragma once

#include "Exceptions.h"
#include "UiDialogs.h"

#include <QApplication>
#include <exception>

class TAvezuroApplication : public QApplication {
public:
    TAvezuroApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs one command of the user interface; an exception it raises ends the command and is shown.
template <class Command> void RunCommand(Command command)
{
    try {
        command();
    } catch (const Exception& e) {
        ShowException(e.Message());
    } catch (const std::exception& e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    }
}
