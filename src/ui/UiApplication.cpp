// The application object.
#include "UiApplication.h"

TAvezuroApplication::TAvezuroApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAvezuroApplication::notify(QObject* receiver, QEvent* event)
{
    // Commands run guarded already; this catches what escapes event handling anywhere else.
    try {
        return QApplication::notify(receiver, event);
    } catch (const Exception& e) {
        ShowException(e.Message());
    } catch (const std::exception& e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
