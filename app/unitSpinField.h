#pragma once

#include <QLineEdit>
#include <QSpinBox>

namespace kestrix {

// An integer spin field that lets any text be typed and brings it into range only when the
// field loses the focus: an empty text reads as 0 and a text that is no number as the
// minimum, each then limited to the range.
class TSpinField final : public QSpinBox
{
    Q_OBJECT

public:
    explicit TSpinField(QWidget* parent = nullptr);

    // The text-entry part, for the editor context menu.
    [[nodiscard]] QLineEdit* Editor() const { return lineEdit(); }

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;
};

}  // namespace kestrix
