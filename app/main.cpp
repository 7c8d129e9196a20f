#include <QApplication>

#include "app/unitMain.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    kestrix::TfrmMain frmMain;
    frmMain.show();
    return application.exec();
}
