#include "app/unitMain.h"

namespace kestrix {

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Kestrix"));
}

TfrmMain::~TfrmMain() = default;

}  // namespace kestrix
