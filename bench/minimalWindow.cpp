// The floor for firstPaintBench: the least a Qt Widgets program does to put a window of the
// main window's size on the screen. minimalWindow WIDTH HEIGHT
#include <cstdlib>

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    if (argc == 3) {
        window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
    }
    window.show();
    return QApplication::exec();
}
