#pragma once

#include <QLineEdit>
#include <QSpinBox>

namespace kestrix {

// An integer spin field that lets any text be typed and brings it into range only when the
// field loses the focus: an empty text reads as 0 and a text that is no number as the
// minimum, each then limited to the range. A pop-up menu taking the focus is not the focus
// moving on: the text stays as typed, so the menu's commands act on it.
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
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace kestrix
