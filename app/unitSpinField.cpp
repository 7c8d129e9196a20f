#include "app/unitSpinField.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFocusEvent>

namespace kestrix {

TSpinField::TSpinField(QWidget* parent) : QSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State TSpinField::validate(QString& /*input*/, int& /*pos*/) const
{
    return QValidator::Acceptable;
}

int TSpinField::valueFromText(const QString& text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::clamp(0, minimum(), maximum());
    }
    bool ok = false;
    // Digits beyond an int's range are still a number, just far out of range.
    const qlonglong number = trimmed.toLongLong(&ok);
    if (!ok) {
        return minimum();
    }
    return static_cast<int>(std::clamp<qlonglong>(number, minimum(), maximum()));
}

void TSpinField::fixup(QString& input) const
{
    input = QString::number(valueFromText(input));
}

void TSpinField::focusInEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::PopupFocusReason) {
        QSpinBox::focusInEvent(event);
        return;
    }
    // Back from the menu: the text is still the one typed, not yet the value's.
    QCoreApplication::sendEvent(lineEdit(), event);
    QWidget::focusInEvent(event);
}

void TSpinField::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::PopupFocusReason) {
        QSpinBox::focusOutEvent(event);
        return;
    }
    // The line stops its caret but keeps its text, selection and undo history; the range is
    // applied when the focus really leaves after the menu has closed.
    QCoreApplication::sendEvent(lineEdit(), event);
    QWidget::focusOutEvent(event);
}

}  // namespace kestrix
