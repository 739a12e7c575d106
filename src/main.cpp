// Vandrel DUD Avezuro: the program body.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vandrel DUD Avezuro 1.1"));
    window.resize(794, 433);
    window.show();
    return app.exec();
}
