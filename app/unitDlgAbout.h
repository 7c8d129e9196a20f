#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

namespace kestrix {

class TorvaneImage;

// The About box: name, version and build, a legal notice and a link to the product site.
class TDlgAbout final : public QDialog
{
    Q_OBJECT

public:
    // version, build: the texts of the version line (the program's own when not given).
    explicit TDlgAbout(QWidget* parent = nullptr);
    TDlgAbout(const QString& version, const QString& build, QWidget* parent = nullptr);

    // "Version: <version> (Build <build>)".
    [[nodiscard]] static QString VersionLine(const QString& version, const QString& build);

    QLabel* lCaption;
    TorvaneImage* imgIcon;
    QLabel* lVersion;
    QFrame* pnlMain;
    TorvaneImage* imNotice;
    QLabel* lNotice;
    TorvaneImage* bimSite;
    QLabel* lSite;
    QPushButton* btnOK;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lSiteClick();
};

// Shows the About box modally as a dialog of parent's window and frees it; answers its result
// (QDialog::Accepted for OK).
int ShowAboutBox(QWidget* parent);
// The About box ShowAboutBox is showing; null when none is.
[[nodiscard]] TDlgAbout* CurrentAboutBox();

}  // namespace kestrix
