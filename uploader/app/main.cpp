// Placeholder: an empty window.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Velmora Tavo"));
    window.resize(480, 320);
    window.show();
    return app.exec();
}
