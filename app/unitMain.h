#pragma once

#include <QMainWindow>

namespace kestrix {

class TfrmMain final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;
};

}  // namespace kestrix
